/*
 * Rewrites ECMAScript patterns into PCRE2 syntax and compiles the result. The translation is one
 * left-to-right pass whose only state is whether it stands inside a character class, since
 * whitespace escapes, letters and "$" are treated differently there. Case folding is written into
 * the pattern text itself, so the compiled expression carries no case-insensitive option.
 */
#include "text/JsRegex.h"
#include "base/Logging.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace JsRegex {

namespace {

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

QChar asciiLower(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') ? QChar(char16_t(u + 32)) : c;
}

QChar asciiUpper(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
}

} // namespace

QString whitespaceClassBody()
{
    return u"\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}"_s;
}

QString translate(QStringView pattern, bool ignoreCase)
{
    const QString ws = whitespaceClassBody();
    QString out;
    out.reserve(pattern.size() * 2);
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\\' && i + 1 < pattern.size()) {
            // Taking the escaped character here keeps it from the branches below: "\$" stays a
            // literal dollar, and "\d" is not expanded as the letter d.
            const QChar escaped = pattern[++i];
            if (escaped == u's') {
                // Within a class only the bare body is spliced in, so "[\s,]" stays a single
                // class.
                out += inClass ? ws : u'[' + ws + u']';
            } else if (escaped == u'S' && !inClass) {
                out += u"[^"_s + ws + u']';
            } else {
                out += c;
                out += escaped;
            }
            continue;
        }
        if (inClass) {
            if (c == u']')
                inClass = false;
            else if (ignoreCase && isAsciiLetter(c)) {
                out += asciiLower(c);
                out += asciiUpper(c);
                continue;
            }
            out += c;
            continue;
        }
        if (c == u'[') {
            inClass = true;
            out += c;
            if (i + 1 < pattern.size() && pattern[i + 1] == u'^')
                out += pattern[++i];
            continue;
        }
        if (c == u'$') {
            out += u"\\z"_s;
            continue;
        }
        if (ignoreCase && isAsciiLetter(c)) {
            // The brackets keep a following quantifier on the whole letter: "k+" becomes "[kK]+".
            out += u'[';
            out += asciiLower(c);
            out += asciiUpper(c);
            out += u']';
            continue;
        }
        out += c;
    }
    return out;
}

QRegularExpression compile(QStringView pattern, bool ignoreCase)
{
    QRegularExpression expression(translate(pattern, ignoreCase));
    // An invalid pattern is only logged; the caller still receives the expression, which matches
    // nothing.
    if (!expression.isValid())
        qCWarning(lcText).noquote() << u"invalid expression"_s << pattern << expression.errorString();
    expression.optimize();
    return expression;
}

} // namespace JsRegex
