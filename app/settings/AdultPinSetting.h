#pragma once

#include <QString>
#include <QStringView>

/// The stored adult-content PIN as read at start-up: a salted digest, or plain digits. Empty means
/// the configured default PIN is in force. The parental lock reads and replaces it.
namespace AdultPinSetting {

inline constexpr QStringView preferencesKey = u"pin_adulto";

QString storedPin();
/// Takes the trimmed text when it is not blank; a blank text leaves the current value.
void applyStored(const QString &text);
void setStoredPin(const QString &pin);

} // namespace AdultPinSetting
