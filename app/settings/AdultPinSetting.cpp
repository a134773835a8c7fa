/*
 * Keeps the PIN text in one process-wide string; applyStored ignores blank text, while
 * setStoredPin replaces the value unconditionally.
 */
#include "settings/AdultPinSetting.h"

namespace AdultPinSetting {
namespace {
QString g_storedPin;
}

QString storedPin()
{
    return g_storedPin;
}

void applyStored(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        g_storedPin = trimmed;
}

void setStoredPin(const QString &pin)
{
    g_storedPin = pin;
}

} // namespace AdultPinSetting
