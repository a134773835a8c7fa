#include "text/TitleText.h"

#include "base/TextCase.h"
#include "text/JsRegex.h"

#include <algorithm>
#include <array>
#include <string>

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

/// Lower-casing of a code unit below 0x100: one unit to one unit there, exactly the full mapping.
constexpr char16_t latin1Lower(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return char16_t(c + 32);
    return c;
}

/// Step 1 of the match key: every "[\[(][^\])]*[\])]" becomes one space. An opener without any closer
/// after it ends the replacing, since no later opener can have one either.
template<typename Unit>
void replaceBracketGroups(const Unit *title, qsizetype n, std::u16string &out)
{
    out.clear();
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = char16_t(title[i]);
        if (c == u'[' || c == u'(') {
            qsizetype close = i + 1;
            while (close < n && char16_t(title[close]) != u']' && char16_t(title[close]) != u')')
                ++close;
            if (close == n) {
                for (; i < n; ++i)
                    out.push_back(char16_t(title[i]));
                break;
            }
            out.push_back(u' ');
            i = close + 1;
            continue;
        }
        out.push_back(c);
        ++i;
    }
}

/// Step 2 of the match key: the leftmost match of
/// "\s+(?:4k|fhd|uhd|hd|sd|h265|hevc|leg(?:endado)?|dub(?:lado)?|nacional)\s*$" (case-insensitive)
/// becomes one space. Tags hold no whitespace, so at most one tag can sit right after whitespace at the
/// end, and the match starts where the whitespace run before it starts.
void replaceTrailingTag(std::u16string &text)
{
    static constexpr std::array<QStringView, 12> tags = {
        u"4k", u"fhd", u"uhd", u"hd", u"sd", u"h265", u"hevc", u"leg", u"legendado", u"dub", u"dublado", u"nacional",
    };
    const QStringView view(text.data(), qsizetype(text.size()));
    qsizetype end = view.size();
    while (end > 0 && JsRegex::isWhitespace(view[end - 1].unicode()))
        --end;
    for (const QStringView tag : tags) {
        if (!endsWithAsciiCaseless(view, end, tag))
            continue;
        qsizetype start = end - tag.size();
        if (start == 0 || !JsRegex::isWhitespace(view[start - 1].unicode()))
            continue;
        while (start > 0 && JsRegex::isWhitespace(view[start - 1].unicode()))
            --start;
        text.resize(size_t(start));
        text.push_back(u' ');
        return;
    }
}

/// Steps 5 and 6: runs outside a-z/0-9 become one space, none at the ends.
struct KeyWriter
{
    std::string &key;
    bool pendingSpace = false;

    void put(char16_t c)
    {
        if (isAsciiAlnumLower(c)) {
            if (pendingSpace && !key.empty())
                key.push_back(' ');
            pendingSpace = false;
            key.push_back(char(c));
        } else {
            pendingSpace = true;
        }
    }
};

/// The whole match key of `title` into `key` (cleared first); `work` is scratch space.
template<typename Unit>
void matchKeyInto(const Unit *title, qsizetype n, std::u16string &work, std::string &key)
{
    key.clear();
    replaceBracketGroups(title, n, work);
    replaceTrailingTag(work);
    KeyWriter writer{key};
    const bool latin1 = std::all_of(work.begin(), work.end(), [](char16_t c) { return c < 0x100; });
    if (latin1) {
        for (const char16_t c : work)
            writer.put(foldAccent(latin1Lower(c)));
        return;
    }
    // Beyond Latin-1 a letter may lower-case into several units (İ) or into ASCII (the Kelvin sign).
    const QString lowered = lowerCased(QStringView(work.data(), qsizetype(work.size())));
    for (const QChar c : lowered)
        writer.put(foldAccent(c.unicode()));
}

} // namespace

QString searchFold(QStringView text)
{
    if (text.isEmpty())
        return {};
    QString lowered = lowerCased(text);
    char16_t *data = reinterpret_cast<char16_t *>(lowered.data());
    for (qsizetype i = 0, n = lowered.size(); i < n; ++i)
        data[i] = foldAccent(data[i]);
    return std::move(lowered).trimmed();
}

QString matchKey(QStringView title)
{
    std::u16string work;
    std::string key;
    matchKeyInto(title.utf16(), title.size(), work, key);
    return QString::fromLatin1(key.data(), qsizetype(key.size()));
}

void TitleText::matchKeyOfUtf8(QByteArrayView utf8, std::u16string &work, std::string &key)
{
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; });
    if (ascii) {
        matchKeyInto(reinterpret_cast<const uchar *>(utf8.data()), utf8.size(), work, key);
        return;
    }
    const QString text = QString::fromUtf8(utf8);
    matchKeyInto(text.utf16(), text.size(), work, key);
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
