#pragma once

#include <QRegularExpression>
#include <QStringView>

/// Regular expressions written the way provider-facing rules are written: ECMAScript syntax without
/// the unicode flag.
///
/// PCRE2 (behind QRegularExpression) differs from that dialect in three ways that matter for titles,
/// and jsRegex() rewrites the pattern to close the gaps:
/// - "\s" matches the ECMAScript whitespace set (no-break space, the U+2000 block, U+3000, U+FEFF...),
///   not only ASCII whitespace;
/// - "$" matches only at the very end, never before a final line feed;
/// - with `ignoreCase`, ASCII letters match their other ASCII case only: PCRE2 would also let "k"
///   match the Kelvin sign and "s" the long s, which ECMAScript's non-unicode mode does not.
/// "\d", "\w" and "\b" are already ASCII-only in PCRE2 without UCP, as in ECMAScript.
/// Letter ranges inside character classes are not supported together with `ignoreCase`.
namespace JsRegex {

/// The ECMAScript whitespace set as the body of a PCRE2 character class.
QString whitespaceClassBody();

/// The PCRE2 form of an ECMAScript pattern (exposed for tests).
QString translate(QStringView pattern, bool ignoreCase);

/// A compiled expression; callers keep it in a function-local static.
QRegularExpression compile(QStringView pattern, bool ignoreCase = false);

/// ECMAScript's \s for one UTF-16 code unit.
constexpr bool isWhitespace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
        || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

} // namespace JsRegex
