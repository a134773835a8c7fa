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

/// "\bWORD\b" anywhere.
bool hasWord(QStringView text, QStringView word)
{
    for (qsizetype at = 0; at + word.size() <= text.size(); ++at) {
        if (boundaryBefore(text, at) && matchesAt(text, at, word) && boundaryAfter(text, at + word.size()))
            return true;
    }
    return false;
}

/// "WORD" anywhere, without boundaries.
bool hasText(QStringView text, QStringView word)
{
    for (qsizetype at = 0; at + word.size() <= text.size(); ++at) {
        if (matchesAt(text, at, word))
            return true;
    }
    return false;
}

constexpr QStringView removedWords[] = {
    u"4K",    u"UHD",  u"FHD",  u"FULL HD", u"FULLHD", u"HD",    u"SD",    u"H.265",
    u"H265",  u"H.264", u"H264", u"HEVC",    u"2160P",  u"1080P", u"720P",  u"480P",
};
constexpr QStringView removedMarks[] = {superscript4K, superscriptHD, u"[L]", u"(L)"};

/// The length of the tag-remover match starting at `at`, or 0.
qsizetype tagLengthAt(QStringView text, qsizetype at)
{
    if (isWordChar(text[at].unicode())) {
        if (!boundaryBefore(text, at))
            return 0;
        for (const QStringView word : removedWords) {
            if (matchesAt(text, at, word) && boundaryAfter(text, at + word.size()))
                return word.size();
        }
        return 0;
    }
    for (const QStringView mark : removedMarks) {
        if (matchesAt(text, at, mark))
            return mark.size();
    }
    return 0;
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
    if (hasWord(name, u"4K") || hasWord(name, u"UHD") || name.contains(superscript4K) || hasText(name, u"2160P"))
        return 4;
    if (hasWord(name, u"FHD") || hasWord(name, u"FULL HD") || hasWord(name, u"FULLHD") || hasText(name, u"1080P"))
        return 3;
    if (hasWord(name, u"HD") || name.contains(superscriptHD) || hasWord(name, u"H.265") || hasWord(name, u"H265")
        || hasWord(name, u"HEVC") || hasText(name, u"720P"))
        return 2;
    if (hasWord(name, u"SD") || hasText(name, u"480P"))
        return 1;
    return 0;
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

    QStringView view = QStringView(text).trimmed();
    qsizetype begin = 0;
    while (begin < view.size() && isSeparator(view[begin].unicode()))
        ++begin;
    qsizetype end = view.size();
    while (end > begin && isSeparator(view[end - 1].unicode()))
        --end;
    return view.sliced(begin, end - begin).trimmed().toString();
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
    struct Group
    {
        QString key;
        QList<qsizetype> members; // positions in `channels`
    };
    QList<Group> groups;
    QHash<QString, qsizetype> groupOfKey;
    groupOfKey.reserve(channels.size());
    for (qsizetype i = 0; i < channels.size(); ++i) {
        const QString name = channels[i].name();
        QString key = stripQualityTags(name);
        if (key.isEmpty())
            key = name;
        const auto it = groupOfKey.constFind(key);
        if (it != groupOfKey.constEnd()) {
            groups[*it].members.append(i);
        } else {
            groupOfKey.insert(key, groups.size());
            groups.append(Group{key, {i}});
        }
    }

    QList<CatalogItem> out;
    out.reserve(groups.size());
    for (const Group &group : std::as_const(groups)) {
        if (group.members.size() == 1) {
            const CatalogItem &item = channels[group.members.first()];
            if (!group.key.isEmpty() && item.name() != group.key)
                out.append(item.withName(group.key));
            else
                out.append(item);
            continue;
        }

        // An explicit mark beats an unmarked name of the same label; otherwise the first one stays.
        QList<QualityVariant> variants;
        for (const qsizetype i : group.members) {
            const CatalogItem &item = channels[i];
            const QualityLevel level = qualityLevel(item.name());
            const QString label = qualityLabel(level);
            if (QualityVariant *present = variantWithLabel(variants, label)) {
                if (level > present->level)
                    *present = QualityVariant{item, label, level};
            } else {
                variants.append(QualityVariant{item, label, level});
            }
        }
        variants = sortedBestFirst(std::move(variants));

        const QualityVariant *representative = nullptr;
        for (const QualityVariant &variant : std::as_const(variants)) {
            if (variant.level == 2)
                representative = &variant;
        }
        if (!representative) {
            for (const QualityVariant &variant : std::as_const(variants)) {
                if (variant.label == u"SD")
                    representative = &variant;
            }
        }
        if (!representative)
            representative = &variants.last();

        std::optional<QString> icon = representative->item.icon();
        if (!icon) {
            for (const qsizetype i : group.members) {
                if ((icon = channels[i].icon()))
                    break;
            }
        }
        const QString name = group.key.isEmpty() ? representative->item.name() : group.key;
        out.append(copyWith(representative->item, name, icon));
    }
    return out;
}
