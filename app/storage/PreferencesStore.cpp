#include "storage/PreferencesStore.h"

#include "base/JsonText.h"
#include "base/Logging.h"
#include "storage/AppDataDir.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

/// An exclusive lock on a file next to the preferences, held while it lives. The kernel lets go of it
/// when the process dies, so a copy killed mid-write never blocks the others.
class WriteLock
{
public:
    WriteLock(const QString &path, int waitMs)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        QElapsedTimer waited;
        waited.start();
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() >= waitMs) {
                m_error = errno == EWOULDBLOCK ? u"another copy of the program holds the lock"_s
                                               : QString::fromLocal8Bit(std::strerror(errno));
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            QThread::msleep(5); // another copy is between its read and its rename: milliseconds
        }
    }
    ~WriteLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing releases the lock
    }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    bool held() const { return m_fd >= 0; }
    QString error() const { return m_error; }

private:
    int m_fd = -1;
    QString m_error;
};

QString lockFilePath(const QString &filePath)
{
    const QFileInfo info(filePath);
    return info.absolutePath() + u"/."_s + info.fileName() + u".lock"_s;
}

void apply(json &content, const std::string &key, const std::optional<json> &value)
{
    if (value)
        content[key] = *value;
    else
        content.erase(key);
}

} // namespace

PreferencesStore &PreferencesStore::instance()
{
    if (!g_instance) {
        const QString dir = AppDataDir::path();
        g_instance = std::make_unique<PreferencesStore>(dir.isEmpty() ? QString() : dir + u'/' + fileName.toString());
        // Coalesced changes are written before the program ends: when it quits, and once more when
        // the application object goes (after the windows, whose pages save as they close).
        if (QCoreApplication *app = QCoreApplication::instance()) {
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
                if (g_instance)
                    g_instance->flush();
            });
            qAddPostRoutine([] {
                if (g_instance)
                    g_instance->flush();
            });
        }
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

PreferencesStore::~PreferencesStore()
{
    if (hasPendingWrites())
        save();
    // After the application object is gone the timer can no longer be stopped cleanly; it is not
    // running anyway once nothing is pending.
    if (m_flushTimer && !QCoreApplication::instance())
        (void)m_flushTimer.release();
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
        m_stored = parseFileContent(read.bytes).value_or(json::object());
    m_content = m_stored;
}

std::optional<json> PreferencesStore::parseFileContent(const QByteArray &bytes)
{
    if (bytes.trimmed().isEmpty())
        return json::object();
    json parsed = JsonText::parse(bytes);
    if (parsed.is_discarded()) {
        setAside("is not valid JSON");
        return std::nullopt;
    }
    if (!parsed.is_object()) {
        setAside("does not hold a JSON object");
        return std::nullopt;
    }
    return parsed;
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
    change(prefixed(key), json(value.toStdString()));
    return save();
}

bool PreferencesStore::writeInt(const QString &key, qint64 value)
{
    change(prefixed(key), json(value));
    return save();
}

bool PreferencesStore::removeKey(const QString &key)
{
    change(prefixed(key), std::nullopt);
    return save();
}

void PreferencesStore::writeTextSoon(const QString &key, const QString &value)
{
    change(prefixed(key), json(value.toStdString()));
    scheduleFlush();
}

bool PreferencesStore::flush()
{
    if (m_flushTimer)
        m_flushTimer->stop();
    return !hasPendingWrites() || save();
}

void PreferencesStore::discardChange(const QString &key)
{
    const std::string name = prefixed(key);
    std::erase_if(m_changes, [&](const Change &change) { return change.key == name; });
    const auto stored = m_stored.find(name);
    if (stored != m_stored.end())
        m_content[name] = *stored;
    else
        m_content.erase(name);
}

void PreferencesStore::change(const std::string &key, std::optional<json> value)
{
    apply(m_content, key, value);
    const auto it = std::find_if(m_changes.begin(), m_changes.end(), [&](const Change &c) { return c.key == key; });
    if (it != m_changes.end())
        it->value = std::move(value);
    else
        m_changes.push_back(Change{key, std::move(value)});
}

void PreferencesStore::scheduleFlush()
{
    if (!QCoreApplication::instance()) {
        save(); // no event loop to write it later
        return;
    }
    if (!m_flushTimer) {
        m_flushTimer = std::make_unique<QTimer>();
        m_flushTimer->setSingleShot(true);
        m_flushTimer->setInterval(coalesceWindowMs);
        QObject::connect(m_flushTimer.get(), &QTimer::timeout, m_flushTimer.get(), [this] { flush(); });
    }
    if (!m_flushTimer->isActive())
        m_flushTimer->start();
}

bool PreferencesStore::save()
{
    if (m_flushTimer)
        m_flushTimer->stop(); // everything pending goes with this write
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

    // Another copy of the program may have written since our last read: read the file again under
    // the lock and lay over it only what this copy changed.
    const WriteLock lock(lockFilePath(m_filePath), lockWaitMs);
    if (!lock.held()) {
        qCWarning(lcPreferences).noquote() << u"Error saving preferences to disk: cannot lock %1 (%2)"_s.arg(m_filePath, lock.error());
        return false;
    }
    const ReadResult read = readFile();
    if (read.outcome == ReadResult::Failed) {
        m_unreadable = true;
        qCWarning(lcPreferences).noquote() << u"Preferences kept in memory only: %1 still cannot be read (%2)"_s.arg(m_filePath, read.error);
        return false;
    }
    if (m_unreadable) {
        m_unreadable = false;
        qCInfo(lcPreferences).noquote() << u"Preferences file %1 can be read again"_s.arg(m_filePath);
    }
    if (read.outcome == ReadResult::Read) {
        // A file damaged since our last read is set aside; what we read before is the best base left.
        if (std::optional<json> onDisk = parseFileContent(read.bytes))
            m_stored = std::move(*onDisk);
    } else {
        m_stored = json::object();
    }
    json content = m_stored;
    for (const Change &change : m_changes)
        apply(content, change.key, change.value);
    m_content = content;
    if (!writeFile(content))
        return false;
    m_stored = std::move(content);
    m_changes.clear();
    return true;
}

bool PreferencesStore::writeFile(const json &content)
{
    // Replacement is atomic: the old file stays whole until the new one is complete on disk.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcPreferences).noquote() << u"Error saving preferences to disk: "_s + file.errorString();
        return false;
    }
    file.setPermissions(ownerOnlyFile);
    const std::string text = content.dump(-1, ' ', false, json::error_handler_t::replace);
    file.write(text.data(), qint64(text.size()));
    if (m_interruptBeforeCommit)
        return false; // QSaveFile discards the unfinished file when it goes out of scope
    if (!file.commit()) {
        qCWarning(lcPreferences).noquote() << u"Error saving preferences to disk: "_s + file.errorString();
        return false;
    }
    QFile::setPermissions(m_filePath, ownerOnlyFile);
    ++m_fileWrites;
    return true;
}
