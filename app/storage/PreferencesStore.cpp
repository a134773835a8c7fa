#include "storage/PreferencesStore.h"

#include "base/JsonText.h"
#include "base/Logging.h"
#include "storage/AppDataDir.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

namespace {

std::unique_ptr<PreferencesStore> g_instance;

std::string prefixed(const QString &key)
{
    return std::string(PreferencesStore::keyPrefix) + key.toStdString();
}

constexpr auto ownerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr auto ownerOnlyDir = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

} // namespace

PreferencesStore &PreferencesStore::instance()
{
    if (!g_instance) {
        const QString dir = AppDataDir::path();
        g_instance = std::make_unique<PreferencesStore>(dir.isEmpty() ? QString() : dir + u'/' + fileName.toString());
    }
    return *g_instance;
}

void PreferencesStore::resetInstanceForTests()
{
    g_instance.reset();
    AppDataDir::resetForTests();
}

PreferencesStore::PreferencesStore(QString filePath)
    : m_filePath(std::move(filePath))
{
    load();
}

PreferencesStore::ReadResult PreferencesStore::readFile() const
{
    ReadResult result;
    QFile file(m_filePath);
    if (!file.exists()) {
        result.outcome = ReadResult::Missing;
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    result.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    result.outcome = ReadResult::Read;
    return result;
}

void PreferencesStore::load()
{
    if (m_filePath.isEmpty())
        return;
    ReadResult read;
    for (int attempt = 1; attempt <= readAttempts; ++attempt) {
        read = readFile();
        if (read.outcome != ReadResult::Failed)
            break;
        if (attempt < readAttempts)
            QThread::msleep(readRetryPauseMs); // a busy or remote disk may answer a moment later
    }
    if (read.outcome == ReadResult::Failed) {
        // Taking the file as empty would let the next write replace the account, PIN, favourites
        // and progress it holds.
        m_unreadable = true;
        qCWarning(lcPreferences).noquote() << u"Unable to read preferences from %1 (%2): running with values in memory only; "
                                "the file is not written until it can be read"_s.arg(m_filePath, read.error);
        return;
    }
    if (read.outcome == ReadResult::Read)
        takeFileContent(read.bytes);
}

void PreferencesStore::takeFileContent(const QByteArray &bytes)
{
    if (bytes.trimmed().isEmpty())
        return;
    json parsed = JsonText::parse(bytes);
    if (parsed.is_discarded()) {
        setAside("is not valid JSON");
        return;
    }
    if (!parsed.is_object()) {
        setAside("does not hold a JSON object");
        return;
    }
    m_content = std::move(parsed);
}

bool PreferencesStore::readAgain()
{
    const ReadResult read = readFile();
    if (read.outcome == ReadResult::Failed)
        return false;
    // The changes made meanwhile go over what the file holds, in the order they were made.
    const std::vector<Change> changes = std::move(m_pendingChanges);
    m_pendingChanges.clear();
    m_content = json::object();
    if (read.outcome == ReadResult::Read)
        takeFileContent(read.bytes);
    for (const Change &change : changes) {
        if (change.value)
            m_content[change.key] = *change.value;
        else
            m_content.erase(change.key);
    }
    m_unreadable = false;
    qCInfo(lcPreferences).noquote() << u"Preferences file %1 can be read again"_s.arg(m_filePath);
    return true;
}

// A damaged file is moved out of the way rather than overwritten by the next write, so whatever the
// user had can still be recovered by hand.
void PreferencesStore::setAside(const char *reason)
{
    const QString aside = m_filePath + u".corrompido-"_s + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss"_s);
    if (QFile::rename(m_filePath, aside)) {
        qCWarning(lcPreferences).noquote() << u"Preferences file %1 %2; kept aside as %3"_s.arg(m_filePath, QString::fromLatin1(reason), aside);
    } else {
        qCWarning(lcPreferences).noquote() << u"Preferences file %1 %2 and could not be kept aside"_s.arg(m_filePath, QString::fromLatin1(reason));
    }
}

const json *PreferencesStore::find(const QString &key) const
{
    const auto it = m_content.find(prefixed(key));
    return it == m_content.end() ? nullptr : &*it;
}

std::optional<QString> PreferencesStore::readText(const QString &key) const
{
    const json *value = find(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get_ref<const std::string &>());
}

std::optional<qint64> PreferencesStore::readInt(const QString &key) const
{
    const json *value = find(key);
    if (!value || !value->is_number_integer())
        return std::nullopt;
    return value->get<qint64>();
}

bool PreferencesStore::writeText(const QString &key, const QString &value)
{
    return change(prefixed(key), json(value.toStdString()));
}

bool PreferencesStore::writeInt(const QString &key, qint64 value)
{
    return change(prefixed(key), json(value));
}

bool PreferencesStore::removeKey(const QString &key)
{
    return change(prefixed(key), std::nullopt);
}

bool PreferencesStore::change(const std::string &key, std::optional<json> value)
{
    if (value)
        m_content[key] = *value;
    else
        m_content.erase(key);
    if (m_unreadable) {
        m_pendingChanges.push_back(Change{key, std::move(value)});
        if (!readAgain()) {
            qCWarning(lcPreferences).noquote() << u"Preferences kept in memory only: %1 still cannot be read"_s.arg(m_filePath);
            return false;
        }
    }
    return save();
}

bool PreferencesStore::save()
{
    if (m_filePath.isEmpty()) {
        qCWarning(lcPreferences).noquote() << u"Unable to determine where to write preferences."_s;
        return false;
    }
    const QString dir = QFileInfo(m_filePath).absolutePath();
    if (!QDir(dir).exists()) {
        if (!QDir().mkpath(dir)) {
            qCWarning(lcPreferences).noquote() << u"Error saving preferences to disk: cannot create %1"_s.arg(dir);
            return false;
        }
        QFile::setPermissions(dir, ownerOnlyDir);
    }

    // Replacement is atomic: the old file stays whole until the new one is complete on disk.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcPreferences).noquote() << u"Error saving preferences to disk: "_s + file.errorString();
        return false;
    }
    file.setPermissions(ownerOnlyFile);
    const std::string text = m_content.dump(-1, ' ', false, json::error_handler_t::replace);
    file.write(text.data(), qint64(text.size()));
    if (m_interruptBeforeCommit)
        return false; // QSaveFile discards the unfinished file when it goes out of scope
    if (!file.commit()) {
        qCWarning(lcPreferences).noquote() << u"Error saving preferences to disk: "_s + file.errorString();
        return false;
    }
    QFile::setPermissions(m_filePath, ownerOnlyFile);
    return true;
}
