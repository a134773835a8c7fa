#include "text/QualityTags.h"

#include "text/JsRegex.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The quality expressions are scanned by hand: the live screen merges tens of thousands of channel
// names, and three regular-expression passes per name cost several microseconds each. The scanners
// follow these expressions exactly (case-insensitive for ASCII letters only; "\b" between ASCII word
// characters and anything else; "\s" the ECMAScript whitespace set):
//   4K test      \b(4K|UHD)\b|⁴ᴷ|2160P
//   FHD test     \b(FHD|FULL ?HD)\b|1080P
//   HD test      \bHD\b|ᴴᴰ|\b(H\.?265|HEVC)\b|720P
//   SD test      \bSD\b|480P
//   tag remover  \b(4K|UHD|FHD|FULL ?HD|HD|SD|H\.?265|H\.?264|HEVC|2160P|1080P|720P|480P)\b|⁴ᴷ|ᴴᴰ|\[L\]|\(L\)
//   then "\s{2,}" → " ", trim, "^[-|•:·\s]+|[-|•:·\s]+$" → "", trim.
// Every word alternative starts and ends with a word character, and no two of them can match at the
// same position, so "first alternative that fits" is "the one that fits".

constexpr QStringView superscript4K = u"\u2074\u1D37";
constexpr QStringView superscriptHD = u"\u1D34\u1D30";

constexpr bool isWordChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

constexpr char16_t asciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

/// `pattern` (upper-case ASCII) at `at`, ASCII letters in either case.
bool matchesAt(QStringView text, qsizetype at, QStringView pattern)
{
    if (at + pattern.size() > text.size())
        return false;
    for (qsizetype k = 0; k < pattern.size(); ++k) {
        if (asciiUpper(text[at + k].unicode()) != pattern[k].unicode())
            return false;
    }
    return true;
}

bool boundaryBefore(QStringView text, qsizetype at)
{
    return at == 0 || !isWordChar(text[at - 1].unicode());
}

bool boundaryAfter(QStringView text, qsizetype end)
{
    return end == text.size() || !isWordChar(text[end].unicode());
}

/// "\bWORD\b" at `at` (the boundary before `at` already checked).
bool wordAt(QStringView text, qsizetype at, QStringView word)
{
    return matchesAt(text, at, word) && boundaryAfter(text, at + word.size());
}

/// The length of the tag-remover match starting at `at`, or 0. Dispatches on the first character,
/// which tells the alternatives apart.
qsizetype tagLengthAt(QStringView text, qsizetype at)
{
    const char16_t c = asciiUpper(text[at].unicode());
    const auto word = [&](QStringView w) { return wordAt(text, at, w) ? w.size() : 0; };
    const auto mark = [&](QStringView m) { return matchesAt(text, at, m) ? m.size() : 0; };
    if (isWordChar(c) && !boundaryBefore(text, at))
        return 0;
    switch (c) {
    case u'4':
        if (const auto n = word(u"4K"))
            return n;
        return word(u"480P");
    case u'U':
        return word(u"UHD");
    case u'F':
        if (const auto n = word(u"FHD"))
            return n;
        if (const auto n = word(u"FULL HD"))
            return n;
        return word(u"FULLHD");
    case u'H':
        for (const QStringView w : {u"HD", u"H.265", u"H265", u"H.264", u"H264", u"HEVC"}) {
            if (const auto n = word(QStringView(w)))
                return n;
        }
        return 0;
    case u'S':
        return word(u"SD");
    case u'2':
        return word(u"2160P");
    case u'1':
        return word(u"1080P");
    case u'7':
        return word(u"720P");
    case u'\u2074':
        return mark(superscript4K);
    case u'\u1D34':
        return mark(superscriptHD);
    case u'[':
        return mark(u"[L]");
    case u'(':
        return mark(u"(L)");
    default:
        return 0;
    }
}

constexpr bool isSeparator(char16_t c)
{
    return c == u'-' || c == u'|' || c == u'\u2022' || c == u':' || c == u'\u00B7' || JsRegex::isWhitespace(c);
}

/// A standalone copy of `item` with another name and cover.
CatalogItem copyWith(const CatalogItem &item, const QString &name, const std::optional<QString> &icon)
{
    return CatalogItem(item.kind(), item.id(), name, icon, item.extension(), item.categoryId(), item.added(),
                       item.rating());
}

/// Insertion-ordered label → variant, sorted best first at the end.
QList<QualityVariant> sortedBestFirst(QList<QualityVariant> variants)
{
    std::stable_sort(variants.begin(), variants.end(),
                     [](const QualityVariant &a, const QualityVariant &b) { return a.level > b.level; });
    return variants;
}

QualityVariant *variantWithLabel(QList<QualityVariant> &variants, const QString &label)
{
    for (QualityVariant &variant : variants) {
        if (variant.label == label)
            return &variant;
    }
    return nullptr;
}

/// Adds one channel to the variants of the chosen channel.
void takeVariant(QList<QualityVariant> &variants, const CatalogItem &channel, const CatalogItem &chosen)
{
    const QualityLevel level = qualityLevel(channel.name());
    const QString label = qualityLabel(level);
    if (QualityVariant *present = variantWithLabel(variants, label)) {
        if (channel.id() == chosen.id())
            *present = QualityVariant{channel, label, level};
        return;
    }
    variants.append(QualityVariant{channel, label, level});
}

/// Base names of all channels of one catalog, grouped: base name → rows in catalog order.
struct BaseNameIndex
{
    QHash<QString, QList<quint32>> rowsByBase;
};

} // namespace

QualityLevel qualityLevel(QStringView name)
{
    // One pass that notes every test's hits; the 4K test decides at once.
    bool full = false, hd = false, sd = false;
    for (qsizetype at = 0; at < name.size(); ++at) {
        const char16_t c = asciiUpper(name[at].unicode());
        const bool wordStart = isWordChar(c) && boundaryBefore(name, at);
        switch (c) {
        case u'4':
            if (wordStart && wordAt(name, at, u"4K"))
                return 4;
            sd = sd || matchesAt(name, at, u"480P");
            break;
        case u'U':
            if (wordStart && wordAt(name, at, u"UHD"))
                return 4;
            break;
        case u'2':
            if (matchesAt(name, at, u"2160P"))
                return 4;
            break;
        case u'\u2074':
            if (matchesAt(name, at, superscript4K))
                return 4;
            break;
        case u'F':
            full = full || (wordStart && (wordAt(name, at, u"FHD") || wordAt(name, at, u"FULL HD") || wordAt(name, at, u"FULLHD")));
            break;
        case u'1':
            full = full || matchesAt(name, at, u"1080P");
            break;
        case u'H':
            hd = hd || (wordStart && (wordAt(name, at, u"HD") || wordAt(name, at, u"H.265") || wordAt(name, at, u"H265") || wordAt(name, at, u"HEVC")));
            break;
        case u'7':
            hd = hd || matchesAt(name, at, u"720P");
            break;
        case u'\u1D34':
            hd = hd || matchesAt(name, at, superscriptHD);
            break;
        case u'S':
            sd = sd || (wordStart && wordAt(name, at, u"SD"));
            break;
        default:
            break;
        }
    }
    return full ? 3 : hd ? 2 : sd ? 1 : 0;
}

QString qualityLabel(QualityLevel level)
{
    switch (level) {
    case 4:
        return u"4K"_s;
    case 3:
        return u"FHD"_s;
    case 2:
        return u"HD"_s;
    default:
        return u"SD"_s;
    }
}

QString stripQualityTags(QStringView name)
{
    // Remove the tags and make every run of two or more whitespace characters one space. Runs are
    // those of the text after removal, so whitespace on both sides of a removed tag is one run.
    QString text;
    text.reserve(name.size());
    qsizetype pendingCount = 0;
    QChar pendingChar;
    const auto flushWhitespace = [&] {
        if (pendingCount == 1)
            text += pendingChar;
        else if (pendingCount > 1)
            text += u' ';
        pendingCount = 0;
    };
    for (qsizetype at = 0; at < name.size();) {
        if (const qsizetype length = tagLengthAt(name, at)) {
            at += length;
            continue;
        }
        const QChar c = name[at];
        if (JsRegex::isWhitespace(c.unicode())) {
            pendingChar = c;
            ++pendingCount;
        } else {
            flushWhitespace();
            text += c;
        }
        ++at;
    }
    flushWhitespace();

    // Trim, drop separators at both ends, trim again, all in place.
    const QStringView trimmed = QStringView(text).trimmed();
    qsizetype begin = trimmed.data() - text.constData();
    qsizetype end = begin + trimmed.size();
    while (begin < end && isSeparator(text[begin].unicode()))
        ++begin;
    while (end > begin && isSeparator(text[end - 1].unicode()))
        --end;
    while (begin < end && text[begin].isSpace())
        ++begin;
    while (end > begin && text[end - 1].isSpace())
        --end;
    text.truncate(end);
    text.remove(0, begin);
    return text;
}

bool isSameChannel(const CatalogItem &a, const CatalogItem &b)
{
    if (a.kind() == b.kind() && a.id() == b.id())
        return true;
    const QString base = stripQualityTags(a.name());
    return !base.isEmpty() && base == stripQualityTags(b.name());
}

QList<QualityVariant> qualityVariants(const CatalogItem &chosen, const QList<CatalogItem> &channels)
{
    const QString base = stripQualityTags(chosen.name());
    if (base.isEmpty())
        return {};
    QList<QualityVariant> variants;
    for (const CatalogItem &channel : channels) {
        if (stripQualityTags(channel.name()) == base)
            takeVariant(variants, channel, chosen);
    }
    return sortedBestFirst(std::move(variants));
}

QList<QualityVariant> qualityVariants(const CatalogItem &chosen, const Catalog &liveCatalog)
{
    const QString base = stripQualityTags(chosen.name());
    if (base.isEmpty() || liveCatalog.isNull())
        return {};
    const auto index = liveCatalog.attachment<BaseNameIndex>([](const Catalog &catalog) {
        auto made = std::make_shared<BaseNameIndex>();
        for (qsizetype row = 0; row < catalog.size(); ++row)
            made->rowsByBase[stripQualityTags(catalog.name(row))].append(quint32(row));
        return std::shared_ptr<const BaseNameIndex>(std::move(made));
    });
    QList<QualityVariant> variants;
    for (const quint32 row : index->rowsByBase.value(base))
        takeVariant(variants, liveCatalog.item(row), chosen);
    return sortedBestFirst(std::move(variants));
}

QList<CatalogItem> collapseQualityVariants(const QList<CatalogItem> &channels)
{
    const qsizetype count = channels.size();
    // Each name is read once: items of a loaded catalog decode it on every call.
    QList<QString> names(count);
    QList<qsizetype> groupOf(count);
    QList<QString> keys; // per group, in order of first appearance
    QHash<QString, qsizetype> groupOfKey;
    groupOfKey.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        names[i] = channels[i].name();
        QString key = stripQualityTags(names[i]);
        if (key.isEmpty())
            key = names[i];
        const auto it = groupOfKey.constFind(key);
        if (it != groupOfKey.cend()) {
            groupOf[i] = *it;
        } else {
            groupOf[i] = keys.size();
            groupOfKey.insert(key, keys.size());
            keys.append(std::move(key));
        }
    }

    // Members of each group, contiguous and in list order.
    const qsizetype groupCount = keys.size();
    QList<qsizetype> start(groupCount + 1, 0);
    for (const qsizetype g : std::as_const(groupOf))
        ++start[g + 1];
    for (qsizetype g = 0; g < groupCount; ++g)
        start[g + 1] += start[g];
    QList<qsizetype> members(count);
    {
        QList<qsizetype> fill(start.begin(), start.end() - 1);
        for (qsizetype i = 0; i < count; ++i)
            members[fill[groupOf[i]]++] = i;
    }

    QList<CatalogItem> out;
    out.reserve(groupCount);
    for (qsizetype g = 0; g < groupCount; ++g) {
        const QString &key = keys[g];
        const qsizetype first = start[g];
        const qsizetype size = start[g + 1] - first;
        if (size == 1) {
            const qsizetype i = members[first];
            if (!key.isEmpty() && names[i] != key)
                out.append(channels[i].withName(key));
            else
                out.append(channels[i]);
            continue;
        }

        // Best variant per label (at most 4K, FHD, HD, SD): an explicit mark beats an unmarked name
        // of the same label; otherwise the first one stays.
        struct Variant
        {
            qsizetype index = -1;
            QualityLevel level = 0;
        };
        Variant byLabel[4]; // 4K, FHD, HD, SD
        for (qsizetype m = first; m < first + size; ++m) {
            const qsizetype i = members[m];
            const QualityLevel level = qualityLevel(names[i]);
            Variant &slot = byLabel[level >= 2 ? 4 - level : 3];
            if (slot.index < 0 || level > slot.level)
                slot = Variant{i, level};
        }
        // The HD variant, else the SD-labelled one, else the lowest remaining one (FHD before 4K).
        qsizetype chosen = byLabel[2].index;
        if (chosen < 0)
            chosen = byLabel[3].index;
        if (chosen < 0)
            chosen = byLabel[1].index;
        if (chosen < 0)
            chosen = byLabel[0].index;
        const CatalogItem &representative = channels[chosen];

        std::optional<QString> icon = representative.icon();
        if (!icon) {
            for (qsizetype m = first; m < first + size && !icon; ++m)
                icon = channels[members[m]].icon();
        }
        const QString name = key.isEmpty() ? names[chosen] : key;
        out.append(copyWith(representative, name, icon));
    }
    return out;
}
