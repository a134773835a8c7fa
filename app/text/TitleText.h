#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <string>

/// Pure text rules for catalog titles: search folding, match keys that tie outside titles to catalog
/// entries, and the cleaned forms shown on screen. None of them fails; empty in gives empty out.

/// Lower-cases (full Unicode mapping), folds the Portuguese accents of the accent table one UTF-16 code
/// unit at a time, and trims. Punctuation, digits and inner spaces stay.
QString searchFold(QStringView text);

/// The key that matches a title across sources: bracket groups and one trailing quality or language
/// tag removed, lower-cased, accents folded, every run outside a-z/0-9 made one space, trimmed.
QString matchKey(QStringView title);

/// The title without a bracketed year (1900-2099) at its very end, trimmed; case and accents kept.
QString stripYearSuffix(QStringView title);

/// The first "19xx" or "20xx" anywhere in the title, as a number.
std::optional<int> yearInTitle(QStringView title);

/// An episode title without separators at its ends and without a leading "S01E02"-style marker;
/// "Episódio n" when nothing is left.
QString cleanEpisodeTitle(QStringView title, int episodeNumber);

/// True when an image value ends in none, null, undefined or false (any letter case): no image.
bool isPlaceholderImage(QStringView image);

namespace TitleText {

/// The accent table as two parallel strings: a code unit found at position k of the first becomes
/// position k of the second.
inline constexpr QStringView accentedLetters = u"áàâãäéèêëíìîïóòôõöúùûüçñ";
inline constexpr QStringView plainLetters = u"aaaaaeeeeiiiiooooouuuucn";

/// The plain letter for one code unit, or the unit itself when it is not in the table.
constexpr char16_t foldAccent(char16_t c)
{
    if (c < 0xE0 || c > 0xFC)
        return c;
    for (qsizetype k = 0; k < accentedLetters.size(); ++k) {
        if (accentedLetters[k].unicode() == c)
            return plainLetters[k].unicode();
    }
    return c;
}

/// The match key of a UTF-8 name (as matchKey of its decoded text; keys are ASCII) into `key`, which is
/// cleared first; `work` is scratch space reused across calls. For indexes over many names.
void matchKeyOfUtf8(QByteArrayView utf8, std::u16string &work, std::string &key);

} // namespace TitleText
