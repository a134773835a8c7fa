#include "text/TitleText.h"

#include "text/JsRegex.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

using TitleText::foldAccent;

constexpr bool isAsciiAlnumLower(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

constexpr char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

/// Case-insensitive for ASCII letters only, as the tag and placeholder rules want.
bool endsWithAsciiCaseless(QStringView text, qsizetype end, QStringView suffixLower)
{
    if (end < suffixLower.size())
        return false;
    const qsizetype start = end - suffixLower.size();
    for (qsizetype k = 0; k < suffixLower.size(); ++k) {
        if (asciiLower(text[start + k].unicode()) != suffixLower[k].unicode())
            return false;
    }
    return true;
}

/// Step 1 of the match key: every "[\[(][^\])]*[\])]" becomes one space. An opener without any closer
/// after it ends the replacing, since no later opener can have one either.
QString replaceBracketGroups(QStringView title)
{
    QString out;
    out.reserve(title.size());
    qsizetype i = 0;
    const qsizetype n = title.size();
    while (i < n) {
        const char16_t c = title[i].unicode();
        if (c == u'[' || c == u'(') {
            qsizetype close = i + 1;
            while (close < n && title[close] != u']' && title[close] != u')')
                ++close;
            if (close == n) {
                out += title.mid(i);
                break;
            }
            out += u' ';
            i = close + 1;
            continue;
        }
        out += title[i];
        ++i;
    }
    return out;
}

/// Step 2 of the match key: the leftmost match of
/// "\s+(?:4k|fhd|uhd|hd|sd|h265|hevc|leg(?:endado)?|dub(?:lado)?|nacional)\s*$" (case-insensitive)
/// becomes one space. Tags hold no whitespace, so at most one tag can sit right after whitespace at the
/// end, and the match starts where the whitespace run before it starts.
void replaceTrailingTag(QString &text)
{
    static constexpr std::array<QStringView, 12> tags = {
        u"4k", u"fhd", u"uhd", u"hd", u"sd", u"h265", u"hevc", u"leg", u"legendado", u"dub", u"dublado", u"nacional",
    };
    qsizetype end = text.size();
    while (end > 0 && JsRegex::isWhitespace(text[end - 1].unicode()))
        --end;
    for (const QStringView tag : tags) {
        if (!endsWithAsciiCaseless(text, end, tag))
            continue;
        qsizetype start = end - tag.size();
        if (start == 0 || !JsRegex::isWhitespace(text[start - 1].unicode()))
            continue;
        while (start > 0 && JsRegex::isWhitespace(text[start - 1].unicode()))
            --start;
        text.replace(start, text.size() - start, u" "_s);
        return;
    }
}

} // namespace

QString searchFold(QStringView text)
{
    if (text.isEmpty())
        return {};
    QString lowered = text.toString().toLower();
    char16_t *data = reinterpret_cast<char16_t *>(lowered.data());
    for (qsizetype i = 0, n = lowered.size(); i < n; ++i)
        data[i] = foldAccent(data[i]);
    return std::move(lowered).trimmed();
}

QString matchKey(QStringView title)
{
    if (title.isEmpty())
        return {};
    QString text = replaceBracketGroups(title);
    replaceTrailingTag(text);
    text = std::move(text).toLower();

    QString key;
    key.reserve(text.size());
    bool pendingSpace = false;
    for (const QChar ch : std::as_const(text)) {
        const char16_t c = foldAccent(ch.unicode());
        if (isAsciiAlnumLower(c)) {
            if (pendingSpace && !key.isEmpty())
                key += u' ';
            pendingSpace = false;
            key += QChar(c);
        } else {
            pendingSpace = true;
        }
    }
    return key;
}

QString stripYearSuffix(QStringView title)
{
    static const QRegularExpression yearGroup = JsRegex::compile(u"\\s*[(\\[]\\s*(?:19|20)\\d{2}\\s*[)\\]]\\s*$");
    QString text = title.toString();
    text.remove(yearGroup);
    return std::move(text).trimmed();
}

std::optional<int> yearInTitle(QStringView title)
{
    const qsizetype n = title.size();
    for (qsizetype i = 0; i + 3 < n; ++i) {
        const char16_t a = title[i].unicode();
        const char16_t b = title[i + 1].unicode();
        if (!((a == u'1' && b == u'9') || (a == u'2' && b == u'0')))
            continue;
        const char16_t c = title[i + 2].unicode();
        const char16_t d = title[i + 3].unicode();
        if (c >= u'0' && c <= u'9' && d >= u'0' && d <= u'9')
            return (a - u'0') * 1000 + (b - u'0') * 100 + (c - u'0') * 10 + (d - u'0');
    }
    return std::nullopt;
}

QString cleanEpisodeTitle(QStringView title, int episodeNumber)
{
    static const QRegularExpression separators =
        JsRegex::compile(u"^[-\u2013\u2014|:\u00B7.\\s]+|[-\u2013\u2014|:\u00B7.\\s]+$");
    static const QRegularExpression marker =
        JsRegex::compile(u"^s?0*\\d{1,2}\\s*[ex]\\s*0*\\d{1,3}\\s*[-\u2013\u2014:.]*\\s*", /*ignoreCase=*/true);

    QString text = title.toString();
    text.remove(separators);
    const QRegularExpressionMatch found = marker.match(text);
    if (found.hasMatch())
        text.remove(found.capturedStart(), found.capturedLength());
    text.remove(separators);
    if (text.isEmpty())
        return u"Episódio "_s + QString::number(episodeNumber);
    return text;
}

bool isPlaceholderImage(QStringView image)
{
    for (const QStringView word : {u"none", u"null", u"undefined", u"false"}) {
        if (endsWithAsciiCaseless(image, image.size(), QStringView(word)))
            return true;
    }
    return false;
}
