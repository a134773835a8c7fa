#pragma once

#include <QString>
#include <QStringView>

/// QString::toLower without its quadratic case. Qt lower-cases "İ" (U+0130), the one character whose
/// lower case is two units ("i" and the combining dot above, U+0307), by moving the whole rest of the
/// string for each one, so a text made of them takes seconds to minutes. Expanding it first leaves Qt
/// only one-to-one mappings; the result is the same.
inline QString lowerCased(QStringView text)
{
    constexpr char16_t dottedCapitalI = 0x0130;
    if (!text.contains(QChar(dottedCapitalI)))
        return text.toString().toLower();
    QString expanded;
    expanded.reserve(text.size() + text.count(QChar(dottedCapitalI)));
    for (const QChar c : text) {
        if (c.unicode() == dottedCapitalI)
            expanded.append(u'i').append(QChar(0x0307));
        else
            expanded.append(c);
    }
    return std::move(expanded).toLower();
}
