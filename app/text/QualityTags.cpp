#include "text/QualityTags.h"

#include "text/JsRegex.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Superscript marks: U+2074 U+1D37 reads "4K", U+1D34 U+1D30 reads "HD".
const QRegularExpression &ultraHdTest()
{
    static const QRegularExpression e = JsRegex::compile(u"\\b(4K|UHD)\\b|\u2074\u1D37|2160P", true);
    return e;
}
const QRegularExpression &fullHdTest()
{
    static const QRegularExpression e = JsRegex::compile(u"\\b(FHD|FULL ?HD)\\b|1080P", true);
    return e;
}
const QRegularExpression &hdTest()
{
    static const QRegularExpression e = JsRegex::compile(u"\\bHD\\b|\u1D34\u1D30|\\b(H\\.?265|HEVC)\\b|720P", true);
    return e;
}
const QRegularExpression &sdTest()
{
    static const QRegularExpression e = JsRegex::compile(u"\\bSD\\b|480P", true);
    return e;
}
const QRegularExpression &tagRemover()
{
    static const QRegularExpression e = JsRegex::compile(
        u"\\b(4K|UHD|FHD|FULL ?HD|HD|SD|H\\.?265|H\\.?264|HEVC|2160P|1080P|720P|480P)\\b|\u2074\u1D37|\u1D34\u1D30|\\[L\\]|\\(L\\)",
        true);
    return e;
}
const QRegularExpression &spaceCollapser()
{
    static const QRegularExpression e = JsRegex::compile(u"\\s{2,}");
    return e;
}
const QRegularExpression &separatorTrimmer()
{
    static const QRegularExpression e = JsRegex::compile(u"^[-|\u2022:\u00B7\\s]+|[-|\u2022:\u00B7\\s]+$");
    return e;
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
    const QString text = name.toString();
    if (ultraHdTest().match(text).hasMatch())
        return 4;
    if (fullHdTest().match(text).hasMatch())
        return 3;
    if (hdTest().match(text).hasMatch())
        return 2;
    if (sdTest().match(text).hasMatch())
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
    QString text = name.toString();
    text.remove(tagRemover());
    text.replace(spaceCollapser(), u" "_s);
    text = std::move(text).trimmed();
    text.remove(separatorTrimmer());
    return std::move(text).trimmed();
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
