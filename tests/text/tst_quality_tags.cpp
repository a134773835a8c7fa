/*
 * Checks the rules that read quality marks such as HD, FHD and 4K out of channel names and merge
 * channels that differ by them. Fixed tables pin the level, label and stripped base name of chosen
 * names, and a random test compares the hand-written scanners with reference expressions kept
 * here. Later tests build on both results: the base name decides which channels belong together,
 * and the level decides which one stands for the group. A change to the rules has to reach the
 * scanners and the expressions alike, or the random test fails.
 */
#include "text/JsRegex.h"
#include "text/QualityTags.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

CatalogItem channel(const QString &id, const QString &name, std::optional<QString> icon = std::nullopt)
{
    return CatalogItem(CatalogKind::canais, id, name, std::move(icon), std::nullopt, u"7"_s, 0);
}

QStringList labelsOf(const QList<QualityVariant> &variants)
{
    QStringList labels;
    for (const QualityVariant &variant : variants)
        labels << variant.label;
    return labels;
}

// Flattens each item to id=name@icon, with - for a missing icon, so one list comparison covers
// order, representative, shown name and icon together.
QStringList describe(const QList<CatalogItem> &items)
{
    QStringList out;
    for (const CatalogItem &item : items)
        out << item.id() + u'=' + item.name() + u'@' + item.icon().value_or(u"-"_s);
    return out;
}

/// The quality rules computed literally from their expressions; the program scans by hand for speed
/// and must agree with these on any input.
int levelByExpressions(const QString &name)
{
    // The levels are tested from highest to lowest and the first hit wins: FULL HD also contains
    // HD as a separate word, so testing hd first would give 2 instead of 3. Forms such as 2160P
    // have no word boundaries around them, so they count inside a longer word too, as in x2160p.
    static const QRegularExpression ultra = JsRegex::compile(u"\\b(4K|UHD)\\b|\u2074\u1D37|2160P", true);
    static const QRegularExpression full = JsRegex::compile(u"\\b(FHD|FULL ?HD)\\b|1080P", true);
    static const QRegularExpression hd = JsRegex::compile(u"\\bHD\\b|\u1D34\u1D30|\\b(H\\.?265|HEVC)\\b|720P", true);
    static const QRegularExpression sd = JsRegex::compile(u"\\bSD\\b|480P", true);
    if (ultra.match(name).hasMatch())
        return 4;
    if (full.match(name).hasMatch())
        return 3;
    if (hd.match(name).hasMatch())
        return 2;
    return sd.match(name).hasMatch() ? 1 : 0;
}

// The order of the steps matters, because removing marks leaves gaps and dangling separators.
// "Globo - HD" becomes "Globo - ", trimming gives "Globo -", and the separator expression takes "
// -" off the end, leaving "Globo".
QString stripByExpressions(const QString &name)
{
    // FULL HD has to go as a whole, or FULL would stay behind in the base name. H.264 is listed
    // here but in no level expression, so it is stripped without raising the level.
    static const QRegularExpression tags = JsRegex::compile(
        u"\\b(4K|UHD|FHD|FULL ?HD|HD|SD|H\\.?265|H\\.?264|HEVC|2160P|1080P|720P|480P)\\b|\u2074\u1D37|\u1D34\u1D30|\\[L\\]|\\(L\\)",
        true);
    static const QRegularExpression spaces = JsRegex::compile(u"\\s{2,}");
    static const QRegularExpression separators = JsRegex::compile(u"^[-|\u2022:\u00B7\\s]+|[-|\u2022:\u00B7\\s]+$");
    QString text = name;
    text.remove(tags);
    text.replace(spaces, u" "_s);
    text = text.trimmed();
    text.remove(separators);
    return text.trimmed();
}

} // namespace

class TestQualityTags : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void levels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("label");
        QTest::addRow("full hd words") << u"Globo FULL HD"_s << 3 << u"FHD"_s;
        QTest::addRow("fullhd glued") << u"Globo fullhd"_s << 3 << u"FHD"_s;
        QTest::addRow("4K beats HD") << u"ESPN 4K HD"_s << 4 << u"4K"_s;
        QTest::addRow("superscript 4K") << u"Globo \u2074\u1D37"_s << 4 << u"4K"_s;
        QTest::addRow("2160p") << u"Canal 2160p"_s << 4 << u"4K"_s;
        QTest::addRow("H.265") << u"Canal H.265"_s << 2 << u"HD"_s;
        QTest::addRow("HEVC") << u"Canal HEVC"_s << 2 << u"HD"_s;
        QTest::addRow("superscript HD") << u"Globo \u1D34\u1D30"_s << 2 << u"HD"_s;
        QTest::addRow("480p") << u"Canal 480p"_s << 1 << u"SD"_s;
        // Level 0 shares the label SD with level 1, so the label alone cannot tell an unmarked
        // name from one marked SD.
        QTest::addRow("H.264 gives none") << u"Canal H.264"_s << 0 << u"SD"_s;
        QTest::addRow("HDTV is no HD") << u"HDTV Brasil"_s << 0 << u"SD"_s;
        QTest::addRow("hd after accent") << u"Ação HD"_s << 2 << u"HD"_s;
        // U+212A folds to k under Unicode case folding, so a case-insensitive compare that goes
        // beyond ASCII would read this as 4K.
        QTest::addRow("Kelvin sign is no K") << u"Canal 4\u212A"_s << 0 << u"SD"_s;
    }
    void levels()
    {
        QFETCH(QString, name);
        QFETCH(int, level);
        QFETCH(QString, label);
        QCOMPARE(qualityLevel(name), level);
        QCOMPARE(qualityLabel(qualityLevel(name)), label);
    }

    void stripping_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base");
        QTest::addRow("dash separator") << u"Globo - HD"_s << u"Globo"_s;
        QTest::addRow("[L] and FHD") << u"[L] Globo FHD"_s << u"Globo"_s;
        QTest::addRow("(l) lower") << u"Globo (l) hd"_s << u"Globo"_s;
        QTest::addRow("superscript HD") << u"Globo \u1D34\u1D30"_s << u"Globo"_s;
        QTest::addRow("only a mark") << u"HD"_s << QString();
        QTest::addRow("H.264 removed") << u"Canal H.264 | "_s << u"Canal"_s;
        QTest::addRow("inner spaces collapse") << u"Band  News   FHD"_s << u"Band News"_s;
        QTest::addRow("bullet and middle dot") << u"• Globo · 4K"_s << u"Globo"_s;
        QTest::addRow("HDTV stays") << u"HDTV Brasil"_s << u"HDTV Brasil"_s;
    }
    void stripping()
    {
        QFETCH(QString, name);
        QFETCH(QString, base);
        QCOMPARE(stripQualityTags(name), base);
    }

    void scannersAgreeWithExpressions()
    {
        // Pieces are joined without separators, so marks get glued to letters, digits and
        // underscores, and a partial one such as FULL can grow into a mark. FULL, two spaces and
        // HD, for example, give level 2: the expression allows one space at most, but HD still
        // stands alone.
        const QStringList pieces = {
            u"HD"_s, u"hd"_s, u"Hd"_s, u"FULL"_s, u"FULL HD"_s, u"fullhd"_s, u"H.265"_s, u"h264"_s, u"H."_s,
            u"HEVC"_s, u"4K"_s, u"4k"_s, u"UHD"_s, u"\u2074\u1D37"_s, u"\u1D34\u1D30"_s, u"[L]"_s, u"(l)"_s,
            u"[L"_s, u"2160p"_s, u"1080P"_s, u"720p"_s, u"480P"_s, u"SD"_s, u"sd"_s, u"_"_s, u"-"_s, u"|"_s,
            u"\u2022"_s, u":"_s, u"\u00B7"_s, u" "_s, u"  "_s, u"\u00A0"_s, u"\t"_s, u"\u3000"_s, u"\u0085"_s,
            u"Globo"_s, u"ç"_s, u"é"_s, u"x"_s, u"1"_s, u"4\u212A"_s, u"TV"_s,
        };
        // The fixed seed makes a failing name reproducible.
        QRandomGenerator random(4242);
        for (int round = 0; round < 30000; ++round) {
            QString name;
            // The upper bound is exclusive, so a name has one to seven pieces.
            for (int k = random.bounded(1, 8); k > 0; --k)
                name += pieces[random.bounded(pieces.size())];
            QCOMPARE(qualityLevel(name), levelByExpressions(name));
            QCOMPARE(stripQualityTags(name), stripByExpressions(name));
        }
    }

    void sameChannel()
    {
        QVERIFY(isSameChannel(channel(u"1"_s, u"Globo HD"_s), channel(u"2"_s, u"Globo FHD"_s)));
        // Base names are compared with case, so Globo and globo are different channels.
        QVERIFY(!isSameChannel(channel(u"1"_s, u"Globo HD"_s), channel(u"2"_s, u"globo FHD"_s)));
        // A name that is only a mark has no base name: only the same entry matches.
        QVERIFY(!isSameChannel(channel(u"1"_s, u"HD"_s), channel(u"2"_s, u"FHD"_s)));
        QVERIFY(isSameChannel(channel(u"1"_s, u"HD"_s), channel(u"1"_s, u"outro"_s)));
        // Same id and name as the channel it is compared with, so the kind alone tells them apart.
        const CatalogItem movie(CatalogKind::filmes, u"1"_s, u"HD"_s);
        QVERIFY(!isSameChannel(channel(u"1"_s, u"HD"_s), movie));
    }

    void variantsOfAChosenChannel()
    {
        const QList<CatalogItem> channels = {
            channel(u"1"_s, u"Globo HD"_s),  channel(u"2"_s, u"SBT"_s),       channel(u"3"_s, u"Globo FHD"_s),
            channel(u"4"_s, u"Globo 4K"_s),  channel(u"5"_s, u"Globo"_s),     channel(u"6"_s, u"Globo SD"_s),
            channel(u"7"_s, u"Globo ᴴᴰ"_s),
        };
        const Catalog catalog = Catalog::fromItems(CatalogKind::canais, 0, {}, channels);
        // Ids 1 and 7 both carry an HD mark and id 5 has none; the starting point must not change
        // the labels, which run from the highest level down.
        for (const auto &chosen : {channels[0], channels[6], channels[4]}) {
            const auto fromList = qualityVariants(chosen, channels);
            const auto fromCatalog = qualityVariants(chosen, catalog);
            QCOMPARE(labelsOf(fromList), QStringList({u"4K"_s, u"FHD"_s, u"HD"_s, u"SD"_s}));
            QCOMPARE(labelsOf(fromCatalog), labelsOf(fromList));
            for (qsizetype i = 0; i < fromList.size(); ++i)
                QCOMPARE(fromCatalog[i].item, fromList[i].item);
        }
        // The first channel of a label wins it, unless the chosen channel has that label.
        QCOMPARE(qualityVariants(channels[0], catalog)[2].item.id(), u"1"_s);
        // Index 2 is the HD place. Id 1 comes first in the list, but the chosen id 7 displaces it.
        QCOMPARE(qualityVariants(channels[6], catalog)[2].item.id(), u"7"_s);
        // Index 3 is the SD place: the unmarked id 5 is labelled SD too and precedes id 6, so it
        // holds the place until id 6 itself is chosen.
        QCOMPARE(qualityVariants(channels[0], catalog)[3].item.id(), u"5"_s);
        QCOMPARE(qualityVariants(channels[5], catalog)[3].item.id(), u"6"_s);
        QVERIFY(qualityVariants(channel(u"9"_s, u"4K"_s), catalog).isEmpty());
        QCOMPARE(qualityVariants(channels[1], catalog).size(), 1);
    }

    void collapsing_data()
    {
        QTest::addColumn<QList<CatalogItem>>("channels");
        QTest::addColumn<QStringList>("expected");
        // HD is preferred to both higher levels. Id 2 has no icon, so it takes the first one in
        // the group, that of id 1 and not of id 4.
        QTest::addRow("HD represents the group")
            << QList<CatalogItem>{channel(u"1"_s, u"Globo FHD"_s, u"http://c/1"_s), channel(u"2"_s, u"Globo HD"_s),
                                  channel(u"3"_s, u"Globo 4K"_s), channel(u"4"_s, u"Globo"_s, u"http://c/4"_s)}
            << QStringList{u"2=Globo@http://c/1"_s};
        QTest::addRow("FHD before 4K")
            << QList<CatalogItem>{channel(u"1"_s, u"Globo 4K"_s), channel(u"2"_s, u"Globo FHD"_s)}
            << QStringList{u"2=Globo@-"_s};
        QTest::addRow("SD and HD") << QList<CatalogItem>{channel(u"1"_s, u"Globo SD"_s), channel(u"2"_s, u"Globo HD"_s)}
                                   << QStringList{u"2=Globo@-"_s};
        QTest::addRow("SD mark beats unmarked")
            << QList<CatalogItem>{channel(u"1"_s, u"Globo"_s, u"http://c/1"_s), channel(u"2"_s, u"Globo SD"_s)}
            << QStringList{u"2=Globo@http://c/1"_s};
        // The trailing separator is stripped, so both names have the base Globo and level 0; the
        // earlier entry wins the tie.
        QTest::addRow("first unmarked stays")
            << QList<CatalogItem>{channel(u"1"_s, u"Globo"_s), channel(u"2"_s, u"Globo |"_s)}
            << QStringList{u"1=Globo@-"_s};
        QTest::addRow("lone FHD gets its base name")
            << QList<CatalogItem>{channel(u"1"_s, u"Record News FHD"_s, u"http://c/1"_s)}
            << QStringList{u"1=Record News@http://c/1"_s};
        // Without a base name the full name separates the groups, so ids 1 and 3 merge as HD while
        // id 2 stays apart as FHD.
        QTest::addRow("marks only keep their names")
            << QList<CatalogItem>{channel(u"1"_s, u"HD"_s), channel(u"2"_s, u"FHD"_s), channel(u"3"_s, u"HD"_s)}
            << QStringList{u"1=HD@-"_s, u"2=FHD@-"_s};
        QTest::addRow("groups in first-seen order")
            << QList<CatalogItem>{channel(u"1"_s, u"SBT HD"_s), channel(u"2"_s, u"Band"_s), channel(u"3"_s, u"SBT"_s)}
            << QStringList{u"1=SBT@-"_s, u"2=Band@-"_s};
        QTest::addRow("empty") << QList<CatalogItem>{} << QStringList{};
    }
    void collapsing()
    {
        QFETCH(QList<CatalogItem>, channels);
        QFETCH(QStringList, expected);
        const QList<CatalogItem> collapsed = collapseQualityVariants(channels);
        QCOMPARE(describe(collapsed), expected);
    }

    void collapsedEntryKeepsTheRepresentativesFields()
    {
        // Extension, category, time and rating differ from what channel() gives the other entry,
        // so a value taken from the FHD entry would show.
        const CatalogItem hd(CatalogKind::canais, u"2"_s, u"Globo HD"_s, std::nullopt, u"ts"_s, u"9"_s, 1700, u"4.5"_s);
        const auto collapsed = collapseQualityVariants({channel(u"1"_s, u"Globo FHD"_s, u"http://c/1"_s), hd});
        QCOMPARE(collapsed.size(), 1);
        const CatalogItem &entry = collapsed.first();
        QCOMPARE(entry.kind(), CatalogKind::canais);
        QCOMPARE(entry.extension(), std::optional<QString>(u"ts"_s));
        QCOMPARE(entry.categoryId(), u"9"_s);
        QCOMPARE(entry.added(), 1700);
        QCOMPARE(entry.rating(), std::optional<QString>(u"4.5"_s));
    }
};

QTEST_GUILESS_MAIN(TestQualityTags)
#include "tst_quality_tags.moc"
