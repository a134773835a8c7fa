/*
 * Decides whether adult categories are visible, and checks, loads and replaces the PIN that opens
 * them. chooseCategory asks through a PinPrompt and then unlocks or relocks; isHiddenCategory and
 * filterHidden read the resulting flag. PIN checks go through isPinCorrect, which uses the
 * configured default when m_stored is empty and matchesRecord otherwise. Every change of m_stored
 * passes through setStored, so that the cached default check is dropped with it.
 */
#include "settings/ParentalLock.h"

#include "base/Config.h"
#include "base/Logging.h"
#include "catalog/AdultCategoryNames.h"
#include "settings/PinPrompt.h"
#include "storage/PreferencesStore.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QPasswordDigestor>
#include <QPointer>
#include <QQmlEngine>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

// Used for new records only; a check takes the round count from the record itself, so changing
// this keeps older records valid.
constexpr int digestRounds = 20000;
constexpr int saltBytes = 16;
constexpr int digestBytes = 32;
const QString recordScheme = u"pbkdf2-sha256"_s;

QByteArray derive(const QString &pin, const QByteArray &salt, int rounds)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt, rounds, digestBytes);
}

bool isPlainDigits(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

struct Record
{
    int rounds = 0;
    QByteArray salt;
    QByteArray digest;
};

// A well-formed digest record, or none.
std::optional<Record> parseRecord(const QString &record)
{
    // Base64 has no $, so a record made by digestRecord splits into exactly four parts: scheme,
    // rounds, salt and digest.
    const QStringList parts = record.split(u'$');
    if (parts.size() != 4 || parts.at(0) != recordScheme)
        return std::nullopt;
    bool ok = false;
    const int rounds = parts.at(1).toInt(&ok);
    // The upper bound limits how long a single PIN check can take with a stored value.
    if (!ok || rounds <= 0 || rounds > 10'000'000)
        return std::nullopt;
    auto salt = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    auto digest = QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The digest must be exactly 32 bytes, because matchesRecord indexes that many without
    // checking the size.
    if (!salt || !digest || salt.decoded.isEmpty() || digest.decoded.size() != digestBytes)
        return std::nullopt;
    return Record{rounds, std::move(salt.decoded), std::move(digest.decoded)};
}

// What the PIN dialog can ever match: a digest record, or four digits stored in clear by older versions.
bool isUsableStoredPin(const QString &stored)
{
    return (stored.size() == 4 && isPlainDigits(stored)) || parseRecord(stored).has_value();
}

} // namespace

ParentalLock &ParentalLock::instance()
{
    static ParentalLock lock;
    return lock;
}

ParentalLock *ParentalLock::create(QQmlEngine *, QJSEngine *)
{
    // The singleton is a function-local static, so the QML engine must not delete it.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

bool ParentalLock::isAdultName(const QString &name)
{
    return isAdultCategoryName(name);
}

bool ParentalLock::isHiddenCategory(const Catalog &catalog, const QString &categoryId) const
{
    return !m_unlocked && catalog.isAdultCategory(categoryId);
}

QList<CatalogItem> ParentalLock::filterHidden(const Catalog &catalog, const QList<CatalogItem> &items) const
{
    if (m_unlocked || catalog.isNull() || catalog.adultCategoryIds().isEmpty())
        return items;
    const QSet<QString> &adult = catalog.adultCategoryIds();
    QList<CatalogItem> kept;
    kept.reserve(items.size());
    for (const CatalogItem &item : items) {
        if (!adult.contains(item.categoryId()))
            kept.append(item);
    }
    return kept;
}

void ParentalLock::unlock()
{
    m_unlocked = true;
    Q_EMIT changed();
}

void ParentalLock::relock()
{
    m_unlocked = false;
    Q_EMIT changed();
}

QCoro::Task<bool> ParentalLock::chooseCategory(PinPrompt *prompt, QString categoryName, bool alreadySelected)
{
    QPointer<PinPrompt> guard(prompt);
    const bool adult = isAdultName(categoryName);
    // Choosing the open adult category again leaves the lock as it is, but moving to a different
    // adult category asks again even while unlocked.
    if (adult && (!m_unlocked || !alreadySelected)) {
        bool correct = false;
        if (prompt) {
            auto asking = prompt->ask();
            correct = co_await std::move(asking);
        }
        // The guard turns null if the prompt is destroyed during the wait; with no prompt at all,
        // correct is still false here.
        if (!correct || !guard)
            co_return false;
        unlock();
    } else if (!adult && m_unlocked) {
        relock();
    }
    co_return true;
}

QString ParentalLock::digestRecord(const QString &pin)
{
    QByteArray salt(saltBytes, Qt::Uninitialized);
    // The generator fills whole 32-bit words, so saltBytes has to stay a multiple of 4; 16 bytes
    // make four words.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(salt.data()),
                                         reinterpret_cast<quint32 *>(salt.data() + salt.size()));
    // The 16 salt bytes and 32 digest bytes become 24 and 44 Base64 characters, so with scheme,
    // rounds and separators a record has 13 + 1 + 5 + 1 + 24 + 1 + 44 = 89 characters.
    return recordScheme + u'$' + QString::number(digestRounds) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$'
        + QString::fromLatin1(derive(pin, salt, digestRounds).toBase64());
}

bool ParentalLock::matchesRecord(const QString &entry, const QString &record)
{
    // A value of digits alone cannot be a digest record, which holds letters and $, so it is
    // compared as it stands.
    if (isPlainDigits(record))
        return entry == record;
    const std::optional<Record> parsed = parseRecord(record);
    if (!parsed)
        return false;
    const QByteArray actual = derive(entry, parsed->salt, parsed->rounds);
    // constant-time comparison
    unsigned char diff = 0;
    for (int i = 0; i < digestBytes; ++i)
        diff |= static_cast<unsigned char>(actual.at(i) ^ parsed->digest.at(i));
    return diff == 0;
}

bool ParentalLock::isPinCorrect(const QString &entry) const
{
    if (m_stored.isEmpty())
        return entry == Config::instance().defaultAdultPin;
    return matchesRecord(entry, m_stored);
}

bool ParentalLock::isDefaultPin() const
{
    // A check against a digest record runs the full key derivation, so the answer is kept until
    // setStored clears it.
    if (!m_isDefaultCache)
        m_isDefaultCache = isPinCorrect(Config::instance().defaultAdultPin);
    return *m_isDefaultCache;
}

void ParentalLock::setStored(const QString &stored)
{
    m_stored = stored;
    m_isDefaultCache.reset();
    Q_EMIT pinChanged();
}

void ParentalLock::loadPin(const QString &stored)
{
    const QString trimmed = stored.trimmed();
    if (trimmed.isEmpty())
        return;
    // A value no entry could ever match would lock the user out for good (changing and resetting the
    // PIN both need the current one), so it counts as no PIN of the user's own.
    if (!isUsableStoredPin(trimmed)) {
        qCWarning(lcPin).noquote() << u"the stored \"pin_adulto\" is neither a digest record nor four digits;"
                                u" the default PIN applies until a new one is saved"_s;
        setStored(QString());
        return;
    }
    setStored(trimmed);
}

ParentalLock::Outcome ParentalLock::changePin(const QString &current, const QString &newPin, const QString &confirm,
                                              PreferencesStore &store)
{
    if (!isPinCorrect(current))
        return {u"PIN atual incorreto"_s, MessageKind::Error};
    if (newPin.size() < 4)
        return {u"O PIN precisa ter 4 dígitos."_s, MessageKind::Error};
    if (newPin != confirm)
        return {u"Os PINs não conferem."_s, MessageKind::Error};
    if (!takePin(newPin, store))
        return {u"Não foi possível salvar"_s, MessageKind::Error};
    return {u"PIN atualizado."_s, MessageKind::Success};
}

ParentalLock::Outcome ParentalLock::resetPin(const QString &current, PreferencesStore &store)
{
    if (!isPinCorrect(current))
        return {u"PIN atual incorreto"_s, MessageKind::Error};
    // Writes a digest of the default instead of clearing the key, so m_stored is not empty
    // afterwards and isDefaultPin finds the match by deriving.
    if (!takePin(Config::instance().defaultAdultPin, store))
        return {u"Não foi possível salvar"_s, MessageKind::Error};
    return {u"Restaurado pro padrão."_s, MessageKind::Success};
}

bool ParentalLock::takePin(const QString &pin, PreferencesStore &store)
{
    const QString record = digestRecord(pin);
    if (!store.writeText(preferencesKey.toString(), record)) {
        // A PIN that holds only until the program ends would be a surprise at the next start: the old
        // one stays, in memory too, so no later write of another key saves this one.
        store.discardChange(preferencesKey.toString());
        qCWarning(lcPin).noquote() << u"the new PIN could not be saved; the old one stays"_s;
        return false;
    }
    // Memory follows only after the write succeeded. Relocking means that opening adult content
    // takes the new PIN from here on.
    setStored(record);
    relock();
    return true;
}

void ParentalLock::resetForTests()
{
    m_unlocked = false;
    setStored(QString());
}
