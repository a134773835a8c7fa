#pragma once

#include "account/AppScope.h"
#include "catalog/AccountInfo.h"
#include "library/ProgressStore.h"
#include "settings/SettingsModels.h"
#include "settings/SpeedTest.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// The "Configurações" page: account data, intro skip, PIN change, connection test and server
/// address, and the clearing of the watch history. Owns no storage of its own; the page draws it.
/// One per settings page, UI thread.
class SettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    /// Whether the page is the visible section of the shell.
    Q_PROPERTY(bool pageVisible READ pageVisible WRITE setPageVisible NOTIFY pageVisibleChanged)

    Q_PROPERTY(int section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(QString sectionKey READ sectionKey NOTIFY sectionChanged)
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY sectionChanged)
    Q_PROPERTY(QString sectionKicker READ sectionKicker NOTIFY sectionChanged)
    Q_PROPERTY(SettingsSectionModel *sections READ sections CONSTANT)

    // "Dados da conta"
    Q_PROPERTY(QString username READ username NOTIFY scopeChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY accountChanged)
    Q_PROPERTY(Tone statusTone READ statusTone NOTIFY accountChanged)
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY accountChanged)
    /// Empty when the account information has no number of screens.
    Q_PROPERTY(QString screensText READ screensText NOTIFY accountChanged)
    Q_PROPERTY(QString connectionLabel READ connectionLabel NOTIFY scopeChanged)
    Q_PROPERTY(QString macText READ macText NOTIFY macTextChanged)

    Q_PROPERTY(ChoiceChipModel *skipChoices READ skipChoices CONSTANT)

    Q_PROPERTY(QString pinMessage READ pinMessage NOTIFY pinMessageChanged)
    Q_PROPERTY(bool pinMessageIsError READ pinMessageIsError NOTIFY pinMessageChanged)

    Q_PROPERTY(bool measuring READ measuring NOTIFY speedChanged)
    Q_PROPERTY(bool speedFailed READ speedFailed NOTIFY speedChanged)
    /// "—" while measuring or without a result.
    Q_PROPERTY(QString downloadText READ downloadText NOTIFY speedChanged)
    Q_PROPERTY(QString latencyText READ latencyText NOTIFY speedChanged)
    Q_PROPERTY(ChoiceChipModel *serverChoices READ serverChoices CONSTANT)

    Q_PROPERTY(HistoryTileModel *historyTiles READ historyTiles CONSTANT)

public:
    enum Section { Conta, Reproducao, Adulto, Rede, Historico };
    Q_ENUM(Section)
    enum class Tone { Plain, Good, Bad };
    Q_ENUM(Tone)

    explicit SettingsController(QObject *parent = nullptr);

    AppScope *scope() const { return m_scope; }
    /// The first scope starts the page: the device address, the progress entries and the account query.
    void setScope(AppScope *scope);
    bool pageVisible() const { return m_pageVisible; }
    void setPageVisible(bool visible);

    int section() const { return m_section; }
    /// Shows a section; clears justCleared and the PIN message.
    void setSection(int section);
    QString sectionKey() const { return m_sections->at(m_section).key; }
    QString sectionTitle() const { return m_sections->at(m_section).title; }
    QString sectionKicker() const { return m_sections->at(m_section).kicker; }
    SettingsSectionModel *sections() const { return m_sections; }

    QString username() const;
    QString statusText() const;
    Tone statusTone() const;
    QString expiryText() const;
    QString screensText() const;
    QString connectionLabel() const;
    QString macText() const { return m_macText; }

    ChoiceChipModel *skipChoices() const { return m_skipChoices; }
    /// Puts the intro skip in force for the player and stores it.
    Q_INVOKABLE void chooseSkipIntro(int seconds);

    QString pinMessage() const { return m_pinMessage; }
    bool pinMessageIsError() const { return m_pinMessageIsError; }
    Q_INVOKABLE void changePin(const QString &current, const QString &newPin, const QString &confirm);
    Q_INVOKABLE void resetPin(const QString &current);
    /// Any typing in a PIN field.
    Q_INVOKABLE void clearPinMessage();

    bool measuring() const { return m_measuring; }
    bool speedFailed() const { return m_speedFailed; }
    QString downloadText() const;
    QString latencyText() const;
    const std::optional<SpeedResult> &speedResult() const { return m_speedResult; }
    /// Runs the connection test; ignored while one runs.
    Q_INVOKABLE void startSpeedTest();
    /// Where the connection test runs (tests point it at the demo server).
    void setSpeedTestSettings(SpeedTestSettings settings) { m_speedSettings = std::move(settings); }

    ChoiceChipModel *serverChoices() const { return m_serverChoices; }
    /// Saves the credentials with the address at `index` and asks for them to be put in force;
    /// the address in use does nothing.
    Q_INVOKABLE void chooseServer(int index);

    HistoryTileModel *historyTiles() const { return m_historyTiles; }
    /// The clearing done last on this visit of the section, if any.
    std::optional<HistoryTileModel::Action> justCleared() const { return m_justCleared; }
    /// The confirmation text for a clearing of the history, remembering its entries; empty when there
    /// is nothing to clear (no dialog then).
    Q_INVOKABLE QString clearPrompt(HistoryTileModel::Action kind);
    /// Removes the entries remembered by clearPrompt for `kind`.
    Q_INVOKABLE void confirmClear(HistoryTileModel::Action kind);
    /// The progress entries as last read.
    const QList<ProgressEntry> &inProgress() const { return m_inProgress; }

Q_SIGNALS:
    void scopeChanged();
    void pageVisibleChanged();
    void sectionChanged();
    void accountChanged();
    void macTextChanged();
    void pinMessageChanged();
    /// A PIN operation succeeded: the three fields are emptied.
    void pinFieldsCleared();
    void speedChanged();
    void historyChanged();
    /// New credentials with another address were saved; whoever owns the account puts them in force.
    void credentialsChosen(const ServerCredentials &credentials);

private:
    void start();
    void queryAccount();
    void readProgress();
    void setPinOutcome(const QString &message, bool isError);
    void updateSkipChoices();
    void updateServerChoices();
    void updatePinLine();
    void updateNetworkLine();
    void updateHistory();
    QList<ProgressEntry> entriesOf(HistoryTileModel::Action kind) const;

    QPointer<AppScope> m_scope;
    bool m_started = false;
    bool m_pageVisible = false;
    int m_section = Conta;
    SettingsSectionModel *m_sections;
    ChoiceChipModel *m_skipChoices;
    ChoiceChipModel *m_serverChoices;
    HistoryTileModel *m_historyTiles;

    QString m_macText;
    std::optional<AccountInfo> m_accountInfo;
    bool m_accountInfoFailed = false;

    QString m_pinMessage;
    bool m_pinMessageIsError = false;

    bool m_measuring = false;
    bool m_speedFailed = false;
    std::optional<SpeedResult> m_speedResult;
    SpeedTestSettings m_speedSettings = SpeedTestSettings::fromConfig();

    bool m_switchingServer = false;

    QList<ProgressEntry> m_inProgress;
    std::optional<HistoryTileModel::Action> m_justCleared;
    std::optional<HistoryTileModel::Action> m_pendingKind;
    QList<ProgressEntry> m_pendingEntries;
};
