/*
 * Checks the rules that read titles: folding for search, match keys, years, episode names and
 * placeholder image names. Tables give the expected result for chosen inputs, and random titles
 * compare the key, year and placeholder rules with regular expressions kept here as a reference.
 * Those expressions depend on the dialect JsRegex::compile produces, which has a table of its own.
 * A rule changed on purpose must therefore change in the program, in its reference expression and
 * in the table rows.
 */
#include "text/JsRegex.h"
#include "text/TitleText.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

/// The match key computed literally from its expressions; the program's version is hand-written for
/// speed and must agree with this one on any input.
QString matchKeyByExpressions(const QString &title)
{
    // Either closing sign ends a group, whichever sign opened it, so "(2021]" is removed whole. An
    // opening sign with no closing one matches nothing and its text stays.
    static const QRegularExpression groups = JsRegex::compile(u"[\\[(][^\\])]*[\\])]");
    // A tag needs white space before it and must end the text, so "Filme4K" and a lone "HD" keep
    // theirs.
    static const QRegularExpression tag = JsRegex::compile(
        u"\\s+(?:4k|fhd|uhd|hd|sd|h265|hevc|leg(?:endado)?|dub(?:lado)?|nacional)\\s*$", true);
    static const QRegularExpression nonKey = JsRegex::compile(u"[^a-z0-9]+");
    QString text = title;
    // Groups go before the tag is looked for, because removing one can bring a tag to the end:
    // "Duna HD (2021)" becomes "Duna HD" plus spaces, then loses HD and gives "duna".
    text.replace(groups, u" "_s);
    const auto found = tag.match(text);
    if (found.hasMatch())
        text.replace(found.capturedStart(), found.capturedLength(), u" "_s);
    // Lowering has to come before nonKey, whose class has no capitals and would turn them into
    // spaces.
    text = text.toLower();
    for (QChar &c : text)
        c = QChar(TitleText::foldAccent(c.unicode()));
    // A whole run becomes one space and the ends are trimmed, so keys never contain double spaces
    // or outer ones.
    text.replace(nonKey, u" "_s);
    return text.trimmed();
}

// The leftmost match wins and needs no boundary around it: in "X120305" the digits 2030 are found.
std::optional<int> yearByExpression(const QString &title)
{
    static const QRegularExpression year = JsRegex::compile(u"(?:19|20)\\d{2}");
    const auto found = year.match(title);
    if (!found.hasMatch())
        return std::nullopt;
    return found.captured().toInt();
}

// Anchored at the end only, so a path ending in "/NONE" counts while "falsetto.jpg" does not.
bool placeholderByExpression(const QString &image)
{
    static const QRegularExpression placeholder = JsRegex::compile(u"(none|null|undefined|false)$", true);
    return placeholder.match(image).hasMatch();
}

} // namespace

class TestTitleText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void expressionDialect_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("matches");
        QTest::addRow("\\s takes no-break space") << u"a\\sb"_s << false << u"a\u00A0b"_s << true;
        QTest::addRow("\\s takes ideographic space") << u"a\\sb"_s << false << u"a\u3000b"_s << true;
        // Unicode does not class U+FEFF as white space, but JavaScript's \s accepts it.
        QTest::addRow("\\s takes BOM") << u"^\\s+$"_s << false << u"\uFEFF"_s << true;
        QTest::addRow("\\s inside a class") << u"^[-\\s]+$"_s << false << u"-\u2003-"_s << true;
        // By default $ in Qt's expressions also matches before a final line feed; this dialect
        // must not allow that.
        QTest::addRow("$ is the very end") << u"null$"_s << true << u"null\n"_s << false;
        QTest::addRow("ignore case ASCII") << u"^hevc$"_s << true << u"HeVc"_s << true;
        // Unicode case folding pairs k with the Kelvin sign, and s with the long s in the next
        // row. Ignoring case must stay within ASCII here.
        QTest::addRow("no Kelvin sign for k") << u"4k$"_s << true << u"4\u212A"_s << false;
        QTest::addRow("no long s for s") << u"^sd$"_s << true << u"\u017Fd"_s << false;
        QTest::addRow("class letters both cases") << u"^[ex]$"_s << true << u"X"_s << true;
        // With ASCII word characters "ç" and "é" count as non-word, so HD has a boundary on both
        // sides. Unicode rules would see one long word and find none.
        QTest::addRow("\\b is ASCII") << u"\\bHD\\b"_s << true << u"çHDé"_s << true;
        QTest::addRow("\\d is ASCII") << u"\\d"_s << false << u"\u0663"_s << false;
    }
    void expressionDialect()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, ignoreCase);
        QFETCH(QString, subject);
        QFETCH(bool, matches);
        const QRegularExpression expression = JsRegex::compile(pattern, ignoreCase);
        // An invalid expression matches nothing, which would let the rows that expect false pass
        // unnoticed.
        QVERIFY2(expression.isValid(), qPrintable(expression.errorString()));
        QCOMPARE(expression.match(subject).hasMatch(), matches);
    }

    void searchFoldCases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::addRow("accents and trim") << u"Pokémon: O Filme "_s << u"pokemon: o filme"_s;
        QTest::addRow("capital accented") << u"ÉRAMOS SEIS"_s << u"eramos seis"_s;
        QTest::addRow("cedilla tilde") << u"Ação Ñandú"_s << u"acao nandu"_s;
        // Letters without an entry in the accent table are still lowered, as Ý to ý, but keep
        // their accent or form.
        QTest::addRow("letters outside the table") << u"Ýå œ ß"_s << u"ýå œ ß"_s;
        QTest::addRow("punctuation stays") << u"  [HD] 1-2 (x)\t"_s << u"[hd] 1-2 (x)"_s;
        QTest::addRow("empty") << QString() << QString();
        // Lowering gives an i followed by a combining dot, so one unit becomes two, and searchFold
        // keeps the dot.
        QTest::addRow("dotted capital I") << u"\u0130stanbul"_s << u"i\u0307stanbul"_s;
    }
    void searchFoldCases()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(searchFold(text), folded);
    }

    void matchKeyCases_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        QTest::addRow("year and quality groups") << u"Tropa de Elite (2007) [HD]"_s << u"tropa de elite"_s;
        QTest::addRow("LEG tag") << u"Cidade de Deus LEG"_s << u"cidade de deus"_s;
        QTest::addRow("only the last tag") << u"Ação HD DUB"_s << u"acao hd"_s;
        QTest::addRow("Dublado after dash") << u"O Auto da Compadecida - Dublado"_s << u"o auto da compadecida"_s;
        QTest::addRow("4K and hyphen") << u"Homem-Aranha: Sem Volta Para Casa 4K"_s << u"homem aranha sem volta para casa"_s;
        QTest::addRow("[L] and Nacional") << u"FILME [L] Nacional"_s << u"filme"_s;
        QTest::addRow("glued tag is no tag") << u"Filme4K"_s << u"filme4k"_s;
        QTest::addRow("mixed brackets") << u"Duna (2021] x"_s << u"duna x"_s;
        QTest::addRow("unclosed bracket") << u"Duna (2021"_s << u"duna 2021"_s;
        QTest::addRow("tag after no-break space") << u"Duna\u00A0hd \t"_s << u"duna"_s;
        QTest::addRow("tag alone is kept") << u"HD"_s << u"hd"_s;
        QTest::addRow("Legendado case") << u"Filme LEGENDADO"_s << u"filme"_s;
        QTest::addRow("Kelvin sign lowers to k") << u"Filme 4\u212A"_s << u"filme 4k"_s;
        QTest::addRow("only punctuation") << u"*** !!!"_s << QString();
        // The combining dot left by lowering is no key character, so it turns into a space between
        // "i" and "stanbul".
        QTest::addRow("dotted capital I") << u"\u0130stanbul"_s << u"i stanbul"_s;
    }
    void matchKeyCases()
    {
        QFETCH(QString, title);
        QFETCH(QString, key);
        QCOMPARE(matchKey(title), key);
        // The reference is held to the same written keys; otherwise the random comparison could
        // pass with both versions wrong in the same way.
        QCOMPARE(matchKeyByExpressions(title), key);
    }

    // Qt lowers this letter into two units by moving the rest of the text each time: a name made of
    // them took minutes; it must be read like any other.
    void nameMadeOfDottedCapitalI()
    {
        const QString name = QString(100'000, QChar(0x0130)) + u" 4K"_s;
        // Each letter gives an i and a dot, and the dot becomes a space. The " 4K" goes as a tag
        // and the end is trimmed, leaving 100,000 letters with 99,999 spaces between them.
        QCOMPARE(matchKey(name), QStringList(100'000, u"i"_s).join(u' '));
        const QString folded = searchFold(name);
        // Two units for each of the 100,000 letters plus the three of " 4k", which searchFold
        // keeps because it knows no tags.
        QCOMPARE(folded.size(), 200'003);
        QCOMPARE(folded.first(2), u"i\u0307"_s);
        QCOMPARE(folded.last(4), u"\u0307 4k"_s);
    }

    // The hand-written key, year and placeholder rules against their expressions, on random titles
    // built from the pieces that trip them up.
    void handWrittenRulesAgreeWithExpressions()
    {
        // Pieces are joined without separators, so tags appear both glued and spaced, brackets
        // open without closing, and years form across pieces: "19" and "20" give 1920.
        const QStringList pieces = {
            u"a"_s, u"Z"_s, u"ç"_s, u"É"_s, u"İ"_s, u"\u212A"_s, u"ß"_s, u" "_s, u"  "_s, u"\u00A0"_s, u"\t"_s,
            u"\n"_s, u"("_s, u")"_s, u"["_s, u"]"_s, u"-"_s, u"HD"_s, u"hd"_s, u"fHd"_s, u"4k"_s, u"UHD"_s,
            u"sd"_s, u"H265"_s, u"hevc"_s, u"leg"_s, u"Legendado"_s, u"DUB"_s, u"dublado"_s, u"nacional"_s,
            u"19"_s, u"20"_s, u"7"_s, u"2021"_s, u"null"_s, u"NONE"_s, u"undefined"_s, u"False"_s, u"😀"_s,
        };
        QRandomGenerator random(20240607);
        for (int round = 0; round < 20000; ++round) {
            QString title;
            // One to eight pieces, as the upper bound is exclusive.
            const int count = random.bounded(1, 9);
            for (int k = 0; k < count; ++k)
                title += pieces[random.bounded(pieces.size())];
            QCOMPARE(matchKey(title), matchKeyByExpressions(title));
            QCOMPARE(yearInTitle(title), yearByExpression(title));
            QCOMPARE(isPlaceholderImage(title), placeholderByExpression(title));
        }
    }

    void stripYearSuffixCases_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("stripped");
        QTest::addRow("parenthesised") << u"Duna (2021)"_s << u"Duna"_s;
        QTest::addRow("spaced brackets") << u"Duna [ 2021 ] "_s << u"Duna"_s;
        // Only the bracketed year is cut, so a title that is itself a year survives.
        QTest::addRow("number title") << u"1917 (2019)"_s << u"1917"_s;
        QTest::addRow("glued") << u"Ratatouille(2007)"_s << u"Ratatouille"_s;
        QTest::addRow("bare year stays") << u"Duna 2021"_s << u"Duna 2021"_s;
        // The year group must be the last thing in the title apart from white space; any text
        // after it keeps the title whole.
        QTest::addRow("group not last") << u"Tropa de Elite (2007) [HD]"_s << u"Tropa de Elite (2007) [HD]"_s;
        QTest::addRow("outside 1900-2099") << u"Ben-Hur (1880)"_s << u"Ben-Hur (1880)"_s;
        QTest::addRow("case and accents kept") << u"  Ação Total (1990)"_s << u"Ação Total"_s;
        QTest::addRow("trailing line feed") << u"Duna (2021)\n"_s << u"Duna"_s;
    }
    void stripYearSuffixCases()
    {
        QFETCH(QString, title);
        QFETCH(QString, stripped);
        QCOMPARE(stripYearSuffix(title), stripped);
    }

    void yearInTitleCases_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("year");
        QTest::addRow("bracketed") << u"Duna (2021)"_s << 2021;
        QTest::addRow("first of two") << u"1999 - 2008"_s << 1999;
        QTest::addRow("inside a number") << u"X120305"_s << 2030;
        QTest::addRow("none") << u"Filme 1850"_s << 0;
    }
    void yearInTitleCases()
    {
        QFETCH(QString, title);
        QFETCH(int, year);
        // A missing year is turned into 0, which no match can produce, so the "none" row fits the
        // int column.
        QCOMPARE(yearInTitle(title).value_or(0), year);
    }

    void cleanEpisodeTitleCases_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("clean");
        QTest::addRow("S01E05") << u"S01E05 - O Retorno"_s << 5 << u"O Retorno"_s;
        // When nothing is left after the marker, the name is built from the number passed in, here
        // 5.
        QTest::addRow("marker only") << u"1x05"_s << 5 << u"Episódio 5"_s;
        QTest::addRow("separators only") << u" - "_s << 3 << u"Episódio 3"_s;
        // A leading number is part of the title unless it forms a season and episode marker.
        QTest::addRow("number without marker") << u"24 Horas"_s << 1 << u"24 Horas"_s;
        // Spaces inside the marker are accepted, and the colon after it and the final full stop
        // are stripped as separators.
        QTest::addRow("lower case and spaces") << u"s1 e 2: Piloto."_s << 2 << u"Piloto"_s;
        QTest::addRow("dashes and dots around") << u"— · Fim |"_s << 9 << u"Fim"_s;
        QTest::addRow("empty") << QString() << 0 << u"Episódio 0"_s;
    }
    void cleanEpisodeTitleCases()
    {
        QFETCH(QString, title);
        QFETCH(int, number);
        QFETCH(QString, clean);
        QCOMPARE(cleanEpisodeTitle(title, number), clean);
    }

    void placeholderImages_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("placeholder");
        QTest::addRow("null") << u"null"_s << true;
        QTest::addRow("upper NONE path") << u"http://x/img/NONE"_s << true;
        QTest::addRow("undefined") << u"Undefined"_s << true;
        QTest::addRow("word elsewhere") << u"http://x/falsetto.jpg"_s << false;
        QTest::addRow("real image") << u"https://image.tmdb.org/t/p/w500/a.jpg"_s << false;
        // An empty name is not a placeholder, so code that needs an image has to check for
        // emptiness separately.
        QTest::addRow("empty") << QString() << false;
    }
    void placeholderImages()
    {
        QFETCH(QString, image);
        QFETCH(bool, placeholder);
        QCOMPARE(isPlaceholderImage(image), placeholder);
    }
};

QTEST_GUILESS_MAIN(TestTitleText)
#include "tst_title_text.moc"
