/*
 * Backs the settings page: it turns the stores, the account client and the speed test into
 * properties and models the page binds to. Setting the first scope starts the page, which reads
 * the progress entries and queries the account; after that, each user action goes to a store or a
 * coroutine, and the fields and menu value lines are refreshed from its outcome. Network work and
 * saving the server address run as coroutines that hold the controller through a QPointer and stop
 * when it is gone. Clearing history takes two calls in order, first clearPrompt() and then
 * confirmClear() for the same kind.
 */
#include "settings/SettingsController.h"

#include "account/CredentialsStore.h"
#include "account/DeviceIdentity.h"
#include "base/Logging.h"
#include "catalog/PlayerApiClient.h"
#include "settings/ParentalLock.h"
#include "settings/SkipIntroSetting.h"
#include "storage/PreferencesStore.h"

#include <QCoroTask>
#include <QDebug>

using namespace Qt::StringLiterals;

namespace {

// Console prefix; the lines also mark steps for the end-to-end scripts.

QString skipLabel(int seconds)
{
    // Zero means the skip is off and gets a word; other values get the unit, so 45 becomes "45s".
    return seconds == 0 ? u"Desativado"_s : QString::number(seconds) + u's';
}

} // namespace

SettingsController::SettingsController(QObject *parent)
    : QObject(parent)
    , m_sections(new SettingsSectionModel(this))
    , m_skipChoices(new ChoiceChipModel(this))
    , m_serverChoices(new ChoiceChipModel(this))
    , m_historyTiles(new HistoryTileModel(this))
{
    // Both singletons can change without this page's methods being called, so the chips and the
    // menu line follow their signals.
    connect(&SkipIntroSetting::instance(), &SkipIntroSetting::secondsChanged, this, &SettingsController::updateSkipChoices);
    connect(&ParentalLock::instance(), &ParentalLock::pinChanged, this, &SettingsController::updatePinLine);
    // The signals report just later changes, so the first texts are filled in here. The account
    // line waits for setScope(), and the history counts stay at zero until start() reads the
    // entries.
    updateSkipChoices();
    updatePinLine();
    updateNetworkLine();
    updateHistory();
}

void SettingsController::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    m_sections->setValue(Conta, username());
    updateServerChoices();
    Q_EMIT scopeChanged();
    start();
}

void SettingsController::start()
{
    if (!m_scope)
        return;
    // Runs once per controller, even when another scope arrives later.
    if (!m_started) {
        m_started = true;
        m_macText = DeviceIdentity::deviceMac(PreferencesStore::instance());
        Q_EMIT macTextChanged();
        readProgress();
        qCInfo(lcSettings).noquote() << u"page ready"_s;
    }
    if (!m_accountInfo && !m_accountInfoFailed)
        queryAccount();
}

void SettingsController::queryAccount()
{
    PlayerApiClient *client = m_scope->client();
    // Without a client neither the information nor the failure flag is set, so the next start()
    // asks again.
    if (!client)
        return;
    // Information the client already holds is shown at once, and its presence becomes the
    // `refresh` argument below. With nothing held, the page shows "…" until the answer comes.
    m_accountInfo = client->heldAccountInfo();
    Q_EMIT accountChanged();
    // The values are passed as parameters, not captures: parameters are copied into the coroutine
    // frame, while captures would die with this temporary lambda at the first suspension.
    [](QPointer<SettingsController> self, QPointer<PlayerApiClient> client, bool refresh) -> QCoro::Task<void> {
        std::optional<AccountInfo> info;
        try {
            info = co_await client->accountInfo(refresh);
        } catch (const std::exception &error) {
            qCInfo(lcSettings).noquote() << u"account status unavailable:"_s << QString::fromUtf8(error.what());
        }
        // The page may have been closed during the wait; nothing of it may be touched before this
        // check.
        if (!self)
            co_return;
        // A failed refresh leaves the held information in place. The getters look at the
        // information first, so the failure text appears just when there was none.
        if (info)
            self->m_accountInfo = std::move(info);
        else
            self->m_accountInfoFailed = true;
        Q_EMIT self->accountChanged();
    }(this, client, m_accountInfo.has_value());
}

void SettingsController::setPageVisible(bool visible)
{
    if (m_pageVisible == visible)
        return;
    m_pageVisible = visible;
    // Coming back starts a new visit: the "limpo!" title goes, and the entries are read again
    // because playback may have changed them. Before start() there is nothing to refresh.
    if (visible && m_started) {
        m_justCleared.reset();
        readProgress();
    }
    Q_EMIT pageVisibleChanged();
}

void SettingsController::setSection(int section)
{
    // Relies on Conta and Historico being the first and last enumerators; the value is also the
    // row in the section model.
    if (section < Conta || section > Historico)
        return;
    // The messages are cleared before the comparison with the current section, so choosing the
    // section already shown also clears them.
    if (m_justCleared) {
        m_justCleared.reset();
        updateHistory();
    }
    clearPinMessage();
    if (m_section == section)
        return;
    m_section = section;
    qCInfo(lcSettings).noquote() << u"section"_s << sectionKey();
    Q_EMIT sectionChanged();
}

// ---- Account ----

QString SettingsController::username() const
{
    return m_scope ? m_scope->username() : QString();
}

QString SettingsController::statusText() const
{
    // No information has two meanings: the query failed, or its answer is still awaited.
    if (!m_accountInfo)
        return m_accountInfoFailed ? u"Não foi possível consultar"_s : u"…"_s;
    return m_accountInfo->statusLabel();
}

SettingsController::Tone SettingsController::statusTone() const
{
    if (!m_accountInfo)
        return Tone::Plain;
    return m_accountInfo->isActive() ? Tone::Good : Tone::Bad;
}

QString SettingsController::expiryText() const
{
    return m_accountInfo ? m_accountInfo->expiryLabel() : u"…"_s;
}

QString SettingsController::screensText() const
{
    return m_accountInfo ? m_accountInfo->maxConnections.trimmed() : QString();
}

QString SettingsController::connectionLabel() const
{
    return m_scope ? m_scope->credentials().currentLabel() : QString();
}

// ---- Intro skip ----

void SettingsController::chooseSkipIntro(int seconds)
{
    if (!SkipIntroSetting::isAllowed(seconds))
        return;
    // A new value makes apply() emit secondsChanged, which already rebuilds the chips. Choosing
    // the value in force emits nothing, and the call at the end still brings the chips into line.
    SkipIntroSetting::instance().apply(seconds);
    PreferencesStore::instance().writeInt(SkipIntroSetting::preferencesKey.toString(), seconds);
    updateSkipChoices();
}

void SettingsController::updateSkipChoices()
{
    const int current = SkipIntroSetting::instance().seconds();
    QList<ChoiceChipModel::Choice> choices;
    for (int seconds : SkipIntroSetting::allowedValues)
        choices.append({skipLabel(seconds), seconds, seconds == current});
    // The same refresh feeds the chips and the menu line, so the two agree.
    m_skipChoices->setChoices(std::move(choices));
    m_sections->setValue(Reproducao, skipLabel(current));
}

// ---- PIN ----

void SettingsController::setPinOutcome(const QString &message, bool isError)
{
    // Typing calls this through clearPinMessage() again and again; an unchanged state sends no
    // signal.
    if (m_pinMessage == message && m_pinMessageIsError == isError)
        return;
    m_pinMessage = message;
    m_pinMessageIsError = isError;
    if (!message.isEmpty())
        qCInfo(lcSettings).noquote() << u"pin:"_s << message;
    Q_EMIT pinMessageChanged();
}

void SettingsController::changePin(const QString &current, const QString &newPin, const QString &confirm)
{
    const auto outcome = ParentalLock::instance().changePin(current, newPin, confirm, PreferencesStore::instance());
    // Emptying the fields counts as typing, which clears the message: empty them first.
    if (outcome.succeeded())
        Q_EMIT pinFieldsCleared();
    setPinOutcome(outcome.message, !outcome.succeeded());
}

void SettingsController::resetPin(const QString &current)
{
    const auto outcome = ParentalLock::instance().resetPin(current, PreferencesStore::instance());
    // Same order as in changePin(): the emptied fields clear the message, so the outcome is set
    // last.
    if (outcome.succeeded())
        Q_EMIT pinFieldsCleared();
    setPinOutcome(outcome.message, !outcome.succeeded());
}

void SettingsController::clearPinMessage()
{
    setPinOutcome({}, false);
}

void SettingsController::updatePinLine()
{
    m_sections->setValue(Adulto, ParentalLock::instance().isDefaultPin() ? u"PIN padrão"_s : u"PIN próprio"_s);
}

// ---- Connection test ----

QString SettingsController::downloadText() const
{
    // The previous result is kept during a new run but hidden behind the dash.
    if (m_measuring || !m_speedResult)
        return u"—"_s;
    // One decimal always, like 87.0 for a whole number.
    return QString::number(m_speedResult->download, 'f', 1);
}

QString SettingsController::latencyText() const
{
    if (m_measuring || !m_speedResult)
        return u"—"_s;
    return QString::number(m_speedResult->latency);
}

void SettingsController::updateNetworkLine()
{
    // Shows the last successful result, for example "87.0 Mbps", also while a new run is measuring
    // or after one has failed.
    m_sections->setValue(Rede, m_speedResult ? QString::number(m_speedResult->download, 'f', 1) + u" Mbps"_s
                                             : u"Teste e servidor"_s);
}

void SettingsController::startSpeedTest()
{
    if (m_measuring)
        return;
    // Set before the coroutine starts, so a second tap returns at the check above. The settings
    // are copied into the coroutine; changing them meanwhile affects just the next run.
    m_measuring = true;
    m_speedFailed = false;
    Q_EMIT speedChanged();
    [](QPointer<SettingsController> self, SpeedTestSettings settings) -> QCoro::Task<void> {
        std::optional<SpeedResult> result;
        try {
            result = co_await runSpeedTest(std::move(settings));
        } catch (...) {
            // runSpeedTest wrote the reason to the console; the page only shows that it failed.
        }
        // A page closed meanwhile drops the result.
        if (!self)
            co_return;
        if (result) {
            self->m_speedResult = result;
            qCInfo(lcSettings).noquote() << u"speed:"_s << QString::number(result->download, 'f', 1) << u"Mbps,"_s
                              << result->latency << u"ms"_s;
        } else {
            self->m_speedFailed = true;
            qCInfo(lcSettings).noquote() << u"speed test failed"_s;
        }
        // The flag must drop before speedChanged is emitted, because the text getters answer with
        // a dash while it is set.
        self->m_measuring = false;
        self->updateNetworkLine();
        Q_EMIT self->speedChanged();
    }(this, m_speedSettings);
}

// ---- Server ----

void SettingsController::updateServerChoices()
{
    QList<ChoiceChipModel::Choice> choices;
    if (m_scope) {
        const ServerCredentials &credentials = m_scope->credentials();
        const qsizetype count = credentials.addresses().size();
        const int inUse = credentials.currentIndex();
        // The chip's value is the position in the address list, the same index chooseServer()
        // takes back.
        for (qsizetype i = 0; i < count; ++i)
            choices.append({ServerCredentials::labelOf(i), int(i), i == inUse});
    }
    m_serverChoices->setChoices(std::move(choices));
}

void SettingsController::chooseServer(int index)
{
    if (!m_scope || m_switchingServer)
        return;
    // Copies, because the scope may be replaced or destroyed while the save is suspended.
    const ServerCredentials credentials = m_scope->credentials();
    const QList<ServerAddress> addresses = credentials.addresses();
    if (index < 0 || index >= addresses.size() || index == credentials.currentIndex())
        return;
    // Blocks a second choice until the save has answered; the coroutine lifts it whether or not
    // the address was saved.
    m_switchingServer = true;
    [](QPointer<SettingsController> self, ServerCredentials credentials, ServerAddress address) -> QCoro::Task<void> {
        const std::optional<ServerCredentials> changed =
            co_await CredentialsStore::saveWithAddress(credentials, address, PreferencesStore::instance());
        if (!self)
            co_return;
        self->m_switchingServer = false;
        if (!changed) {
            // The address saved before stays in use; nothing changes on screen.
            qCWarning(lcSettings).noquote() << u"the new server address could not be saved"_s;
            co_return;
        }
        qCInfo(lcSettings).noquote() << u"server in use:"_s << changed->currentLabel();
        // The controller just announces the credentials. The chips go on marking the former
        // address until setScope() receives another scope.
        Q_EMIT self->credentialsChosen(*changed);
    }(this, credentials, addresses.at(index));
}

// ---- History ----

void SettingsController::readProgress()
{
    m_inProgress = ProgressStore::instance().progressMap().entries();
    updateHistory();
}

QList<ProgressEntry> SettingsController::entriesOf(HistoryTileModel::Action kind) const
{
    QList<ProgressEntry> entries;
    for (const ProgressEntry &entry : m_inProgress) {
        // An entry with a series id is an episode; one without counts as a movie.
        const bool episode = entry.seriesId.has_value();
        // Refresh matches none of these cases, so it yields an empty list and clearPrompt()
        // returns no text for it.
        if (kind == HistoryTileModel::ClearAll || (kind == HistoryTileModel::ClearMovies && !episode)
            || (kind == HistoryTileModel::ClearSeries && episode))
            entries.append(entry);
    }
    return entries;
}

void SettingsController::updateHistory()
{
    const qsizetype episodes = entriesOf(HistoryTileModel::ClearSeries).size();
    // Movies are what remains after the episodes: 7 entries with 3 episodes give 4 movies.
    m_historyTiles->update(m_inProgress.size() - episodes, episodes, m_justCleared);
    m_sections->setValue(Historico, QString::number(m_inProgress.size()) + u" em andamento"_s);
    Q_EMIT historyChanged();
}

QString SettingsController::clearPrompt(HistoryTileModel::Action kind)
{
    m_pendingKind = kind;
    // The entries are fixed when the question is asked, so confirming removes the ones counted in
    // the text even if the progress was read again in between.
    m_pendingEntries = entriesOf(kind);
    if (m_pendingEntries.isEmpty())
        return {};
    return u"Deseja remover "_s + QString::number(m_pendingEntries.size())
           + u" em andamento? Esta ação não pode ser desfeita."_s;
}

void SettingsController::confirmClear(HistoryTileModel::Action kind)
{
    // A confirmation for another kind, or a repeated one after the list was emptied, does nothing.
    if (kind != m_pendingKind || m_pendingEntries.isEmpty())
        return;
    ProgressStore::instance().removeProgress(m_pendingEntries);
    m_pendingEntries.clear();
    // Set before readProgress(), whose updateHistory() passes it to the tiles for the "limpo!"
    // title.
    m_justCleared = kind;
    readProgress();
    qCInfo(lcSettings).noquote() << u"history cleared:"_s << HistoryTileModel::actionName(kind) << u"-"_s << m_inProgress.size() << u"left"_s;
}
