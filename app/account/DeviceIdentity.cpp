/*
 * Finds or makes a device key and formats it as a MAC address. deviceKey prefers the stored key,
 * then the machine id file, then random digits, and writes a new key back for later calls.
 * deviceMac passes that key through macFromKey, which works on the text alone.
 */
#include "account/DeviceIdentity.h"

#include "storage/PreferencesStore.h"

#include <QFile>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace DeviceIdentity {

namespace {

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

QString hexDigitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (isHexDigit(c))
            digits += c;
    }
    return digits;
}

} // namespace

QString deviceKey(PreferencesStore &store, const QString &machineIdPath)
{
    if (const auto stored = store.readText(preferencesKey.toString()); stored && !stored->isEmpty())
        return *stored;
    QString key;
    QFile file(machineIdPath);
    if (file.open(QIODevice::ReadOnly))
        key = QString::fromUtf8(file.readAll()).trimmed();
    // A file that cannot be opened leaves the key empty, so that case also lands here, with zero
    // digits.
    if (hexDigitsOf(key).size() < 12) {
        static constexpr char16_t hex[] = u"0123456789abcdef";
        key.clear();
        for (int i = 0; i < 12; ++i)
            key += QChar(hex[QRandomGenerator::system()->bounded(16)]);
    }
    store.writeText(preferencesKey.toString(), key);
    return key;
}

QString macFromKey(const QString &key)
{
    QString digits = hexDigitsOf(key);
    // For example "ab12" grows to "ab1200000000" and comes out as AB:12:00:00:00:00.
    while (digits.size() < 12)
        digits += u'0';
    digits.truncate(12);
    QStringList pairs;
    for (int i = 0; i < 12; i += 2)
        pairs << digits.mid(i, 2);
    return pairs.join(u':').toUpper();
}

QString deviceMac(PreferencesStore &store, const QString &machineIdPath)
{
    return macFromKey(deviceKey(store, machineIdPath));
}

} // namespace DeviceIdentity
