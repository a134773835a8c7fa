#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "core/AppRoot.h"
#include "settings/SettingsController.h"

/// The main screen's state: which of the five sections shows, when their contents are rebuilt, and
/// the catalog refresh. One per main screen; the QML draws it.
class ShellController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(int currentSection READ currentSection NOTIFY currentSectionChanged)
    /// Grows when every section must be built anew.
    Q_PROPERTY(int contentsGeneration READ contentsGeneration NOTIFY contentsGenerationChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    /// The message of the last refresh when a catalog could not be loaded again; empty otherwise.
    Q_PROPERTY(QString refreshError READ refreshError NOTIFY refreshErrorChanged)
    /// Grows on every section change and contents rebuild.
    Q_PROPERTY(int changeCounter READ changeCounter NOTIFY changeCounterChanged)
    /// A new value asks the home section to reload from scratch.
    Q_PROPERTY(int homeKey READ homeKey NOTIFY homeKeyChanged)
    /// The main screen has been drawn once: the sections not shown may be built now.
    Q_PROPERTY(bool mainScreenShown READ mainScreenShown NOTIFY mainScreenShownChanged)

public:
    enum Section { Home = 0, Live = 1, Movies = 2, Series = 3, Settings = 4 };
    Q_ENUM(Section)

    explicit ShellController(QObject *parent = nullptr);

    AppScope *scope() const { return m_scope; }
    void setScope(AppScope *scope);
    int currentSection() const { return m_section; }
    int contentsGeneration() const { return m_generation; }
    bool refreshing() const { return m_refreshing; }
    QString refreshError() const { return m_refreshError; }
    int changeCounter() const { return m_changes; }
    int homeKey() const { return m_homeKey; }
    bool mainScreenShown() const { return m_mainScreenShown; }

    /// Closes adult content and every pushed page, then shows the section.
    Q_INVOKABLE void selectSection(int index);
    /// Loads all three catalogs again from the provider, then rebuilds the sections (and, with
    /// `thenHome`, shows the home section). A catalog that fails keeps its previous version (and cache
    /// file) and sets `refreshError`. Ignored while a refresh runs.
    Q_INVOKABLE void refreshCatalogs(bool thenHome = false);
    Q_INVOKABLE void dismissRefreshError();

    static constexpr QStringView refreshFailedMessage = u"Não foi possível baixar a lista do provedor.";
    Q_INVOKABLE void rebuildSections();
    /// Puts the addresses chosen in the settings in force: new credentials, then rebuilt sections.
    Q_INVOKABLE void adoptSettings(SettingsController *settings);

    /// Runs once when the main screen first opens: the account status query (its answer is kept by
    /// the client for the panels), the account's title details file and the stored favourites.
    Q_INVOKABLE void startMainScreen();

Q_SIGNALS:
    void scopeChanged();
    void currentSectionChanged();
    void contentsGenerationChanged();
    void refreshingChanged();
    void refreshErrorChanged();
    void changeCounterChanged();
    void homeKeyChanged();
    void mainScreenShownChanged();
    /// The nested page stack must go back to its first page (the sections).
    void closePagesRequested();
    /// The home section should reload its continue-watching row.
    void homeProgressReloadRequested();
    /// A refresh ended (its catalogs loaded or failed).
    void refreshFinished();

private:
    void setRefreshError(const QString &message);

    QPointer<AppScope> m_scope;
    int m_section = Home;
    int m_generation = 0;
    bool m_refreshing = false;
    QString m_refreshError;
    int m_changes = 0;
    int m_homeKey = 0;
    bool m_started = false;
    bool m_mainScreenShown = false;
};
