// Pure rules of the component kit: emoji splitting, the TMDB size rewrite, cover file names and the
// single/double click rule, and where an arrow key moves the keyboard focus.

#include "ui/CoverNaming.h"
#include "ui/EmojiText.h"
#include "ui/FocusNavigator.h"
#include "ui/TileSurface.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Table-driven checks of small rule functions that take plain values and return plain values.
// QtTest runs a slot once per row added by the slot of the same name plus _data; the slot fetches
// the columns by name, calls the function under test and compares the result with the expected
// column. Apart from those rows the slots share no state, so they can run alone and in any order.
class TestUiRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitsLeadingEmoji_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<QString>("rest");
        QTest::addRow("emoji, FE0F, space, double space") << u"\u26BD\uFE0F Futebol  Brasileiro"_s << u"\u26BD"_s << u"Futebol Brasileiro"_s;
        QTest::addRow("trailing emoji") << u"Filmes \U0001F3AC"_s << QString() << u"Filmes"_s;
        // Only the first code point of the flag's pair is expected as the emoji; the second goes
        // into neither result. \U reads exactly eight hex digits, so the C of Canais is not
        // swallowed.
        QTest::addRow("astral emoji, no space") << u"\U0001F1E7\U0001F1F7Canais"_s << u"\U0001F1E7"_s << u"Canais"_s;
        QTest::addRow("plain") << u"Séries  de  TV "_s << QString() << u"Séries de TV"_s;
        // An emoji further in does not count as leading, so the emoji column is empty, yet it is
        // still removed from the rest and the two spaces around it become one.
        QTest::addRow("emoji inside") << u"Top \u2B50 Filmes"_s << QString() << u"Top Filmes"_s;
        QTest::addRow("zwj sequence") << u"\U0001F468\u200D\U0001F469 Família"_s << u"\U0001F468"_s << u"Família"_s;
        QTest::addRow("only an emoji") << u"\U0001F600"_s << u"\U0001F600"_s << QString();
        QTest::addRow("empty") << QString() << QString() << QString();
    }
    void splitsLeadingEmoji()
    {
        QFETCH(QString, name);
        QFETCH(QString, emoji);
        QFETCH(QString, rest);
        const SplitName split = splitLeadingEmoji(name);
        QCOMPARE(split.emoji, emoji);
        QCOMPARE(split.rest, rest);
    }

    void cutsEmojiSpans_data()
    {
        QTest::addColumn<QString>("text");
        // In contrast to splitLeadingEmoji, nothing is dropped or trimmed: the pieces of a row,
        // joined without their stars, give the input back, spaces included.
        QTest::addColumn<QStringList>("pieces"); // emoji pieces start with "*"
        QTest::addRow("plain") << u"Globo HD"_s << QStringList{u"Globo HD"_s};
        QTest::addRow("leading") << u"\u26BD Esporte"_s << QStringList{u"*\u26BD"_s, u" Esporte"_s};
        QTest::addRow("astral and FE0F")
            << u"A\U0001F3AC\uFE0FB"_s << QStringList{u"A"_s, u"*\U0001F3AC"_s, u"*\uFE0F"_s, u"B"_s};
        QTest::addRow("trailing") << u"Canal \u2764"_s << QStringList{u"Canal "_s, u"*\u2764"_s};
        QTest::addRow("empty") << QString() << QStringList{};
    }
    void cutsEmojiSpans()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QStringList got;
        for (const EmojiSpan &span : emojiSpans(text))
            got.append(span.emoji ? u"*"_s + span.text : span.text);
        QCOMPARE(got, pieces);
    }

    void rewritesTmdbSizes_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        const QString host = u"https://image.tmdb.org/t/p/"_s;
        // The width decides only whether to rewrite, not to which size: 128, 260, 300 and 400 all
        // lead to w342, while 401 leaves the address alone.
        QTest::addRow("w500 at 300") << host + u"w500/a.jpg"_s << 300 << host + u"w342/a.jpg"_s;
        QTest::addRow("w780 at 260") << host + u"w780/a.jpg"_s << 260 << host + u"w342/a.jpg"_s;
        QTest::addRow("original at 400") << host + u"original/a.jpg"_s << 400 << host + u"w342/a.jpg"_s;
        QTest::addRow("bestv2 at 128") << host + u"w600_and_h900_bestv2/a.jpg"_s << 128 << host + u"w342/a.jpg"_s;
        QTest::addRow("w500 at 401 unchanged") << host + u"w500/a.jpg"_s << 401 << host + u"w500/a.jpg"_s;
        QTest::addRow("w1280 unchanged") << host + u"w1280/a.jpg"_s << 300 << host + u"w1280/a.jpg"_s;
        QTest::addRow("w185 unchanged") << host + u"w185/a.jpg"_s << 300 << host + u"w185/a.jpg"_s;
        QTest::addRow("other host unchanged")
            << u"http://127.0.0.1:8080/t/p/w500/a.jpg"_s << 300 << u"http://127.0.0.1:8080/t/p/w500/a.jpg"_s;
        QTest::addRow("every occurrence")
            << u"http://proxy/?u=image.tmdb.org/t/p/w500/a.jpg&v=image.tmdb.org/t/p/original/b.jpg"_s << 300
            << u"http://proxy/?u=image.tmdb.org/t/p/w342/a.jpg&v=image.tmdb.org/t/p/w342/b.jpg"_s;
    }
    void rewritesTmdbSizes()
    {
        QFETCH(QString, address);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(tmdbImageForWidth(address, width), expected);
    }

    void namesCoverFiles_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        // FNV-1a 64 of "foobar" is 0x85944171f73967e8: negative as a signed value.
        QTest::addRow("foobar") << u"foobar"_s << u"-7a6bbe8e08c69818"_s;
        // No bytes are hashed, so this is the FNV-1a start value 0xcbf29ce484222325, printed as a
        // minus sign and its magnitude, 2^64 minus the value.
        QTest::addRow("empty") << QString() << u"-340d631b7bdddcdb"_s;
        QTest::addRow("positive") << u"http://127.0.0.1/capa.jpg"_s << u"7fe9e9aff74c8f9b"_s;
        QTest::addRow("utf-8 bytes") << u"ação"_s << u"74b2e70b31a1c349"_s;
    }
    void namesCoverFiles()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(coverFileName(url), name);
    }

    void classifiesClicks_data()
    {
        QTest::addColumn<QList<quint64>>("times");
        QTest::addColumn<bool>("hasDoubleTap");
        QTest::addColumn<QString>("kinds"); // T tap, D double
        QTest::addRow("250 ms apart") << QList<quint64>{1000, 1250} << true << u"TD"_s;
        // A double click uses up both of its clicks: the third, only 100 ms after the second,
        // starts over as a tap.
        QTest::addRow("three 100 ms apart") << QList<quint64>{1000, 1100, 1200} << true << u"TDT"_s;
        QTest::addRow("300 ms apart") << QList<quint64>{1000, 1300} << true << u"TT"_s;
        QTest::addRow("299 ms apart") << QList<quint64>{1000, 1299} << true << u"TD"_s;
        QTest::addRow("no double-tap handler") << QList<quint64>{1000, 1050, 1100} << false << u"TTT"_s;
        QTest::addRow("four quick") << QList<quint64>{0, 10, 20, 30} << true << u"TDTD"_s;
    }
    void classifiesClicks()
    {
        QFETCH(QList<quint64>, times);
        QFETCH(bool, hasDoubleTap);
        QFETCH(QString, kinds);
        // Empty until the first click. The loop never writes to it, so classifyClick has to keep
        // it up to date through the reference it takes.
        std::optional<quint64> last;
        QString got;
        for (const quint64 t : times)
            got += TileSurface::classifyClick(last, t, hasDoubleTap) == TileSurface::ClickKind::Tap ? u'T' : u'D';
        QCOMPARE(got, kinds);
    }

    // A screen in miniature: a row of tabs and an account button on top, a search field and below it
    // a category column on the left, a 3 × 2 grid on the right level with the search field.
    void picksTheFocusTarget_data()
    {
        // Rectangles are x, y, width, height. The rows refer to them by position through from and
        // expected, so a new one belongs at the end; -1 means there is no target.
        const QList<QRectF> screen = {
            {0, 0, 100, 40},      // 0 tab "Início"
            {110, 0, 100, 40},    // 1 tab "Canais"
            {220, 0, 100, 40},    // 2 tab "Filmes"
            {0, 60, 200, 30},     // 3 search field
            {0, 100, 200, 30},    // 4 category 1
            {0, 140, 200, 30},    // 5 category 2
            {0, 180, 200, 30},    // 6 category 3
            {210, 60, 80, 120},   // 7 cell (0, 0)
            {300, 60, 80, 120},   // 8 cell (0, 1)
            {390, 60, 80, 120},   // 9 cell (0, 2)
            {210, 190, 80, 120},  // 10 cell (1, 0)
            {300, 190, 80, 120},  // 11 cell (1, 1)
            {390, 190, 80, 120},  // 12 cell (1, 2)
            {400, 0, 40, 40},     // 13 account button
        };
        QTest::addColumn<QList<QRectF>>("candidates");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("expected");
        QTest::addRow("tab to the next tab") << screen << 0 << int(FocusNavigator::Right) << 1;
        // Being level beats being near: cell 9 starts 70 to the right of this tab and the account
        // button 80, but only the button shares the tab's vertical range of 0 to 40.
        QTest::addRow("last tab on along the bar, not down into the grid") << screen << 2 << int(FocusNavigator::Right) << 13;
        QTest::addRow("tab down to the search field") << screen << 0 << int(FocusNavigator::Down) << 3;
        QTest::addRow("search field down to the first category") << screen << 3 << int(FocusNavigator::Down) << 4;
        // The field spans x 0 to 200 with its centre at 100; the tab centres at 50 and 160 lie 50
        // and 60 away, so tab 0 wins.
        QTest::addRow("search field up: of two tabs above, the one closer sideways") << screen << 3 << int(FocusNavigator::Up) << 0;
        QTest::addRow("category right to the grid cell beside it") << screen << 5 << int(FocusNavigator::Right) << 7;
        QTest::addRow("grid down stays in its column") << screen << 8 << int(FocusNavigator::Down) << 11;
        QTest::addRow("grid right along the row") << screen << 10 << int(FocusNavigator::Right) << 11;
        QTest::addRow("first column left to the category level with it") << screen << 10 << int(FocusNavigator::Left) << 6;
        QTest::addRow("last column right: nothing") << screen << 12 << int(FocusNavigator::Right) << -1;
        // Tab 1 ends at x 210, exactly where the cell begins, which is no overlap; tab 2 shares x
        // 220 to 290 with it.
        QTest::addRow("top cell up to the tab above it") << screen << 7 << int(FocusNavigator::Up) << 2;
        QTest::addRow("bottom row down: nothing") << screen << 11 << int(FocusNavigator::Down) << -1;
        // Two rails, the lower one shifted: overlap first, then the nearest sideways.
        const QList<QRectF> rails = {
            {0, 0, 100, 150}, {110, 0, 100, 150}, {220, 0, 100, 150},  // upper rail
            {60, 170, 100, 150}, {400, 170, 100, 150},                // lower rail
            {0, 0, 0, 0},                                              // an empty item is never taken
        };
        QTest::addRow("rail down to the overlapping card") << rails << 1 << int(FocusNavigator::Down) << 3;
        QTest::addRow("rail down with no overlap: the nearest sideways") << rails << 2 << int(FocusNavigator::Down) << 3;
        QTest::addRow("rail up: of two overlapping, the closer centre") << rails << 3 << int(FocusNavigator::Up) << 1;
        // The second rectangle starts at 49, one unit inside the first, so a slight overlap in the
        // direction of travel does not rule a target out.
        QTest::addRow("touching edges count as beside") << QList<QRectF>{{0, 0, 50, 50}, {49, 0, 50, 50}}
                                                       << 0 << int(FocusNavigator::Right) << 1;
    }
    void picksTheFocusTarget()
    {
        QFETCH(QList<QRectF>, candidates);
        QFETCH(int, from);
        QFETCH(int, direction);
        QFETCH(int, expected);
        const QRectF origin = candidates.at(from);
        // Blanking the entry in a copy, instead of removing it, keeps the positions of the others
        // equal to the indices in the table.
        QList<QRectF> others = candidates;
        others[from] = QRectF(); // the focused item is not its own target
        QCOMPARE(FocusNavigator::pick(origin, others, FocusNavigator::Direction(direction)), expected);
    }
};

QTEST_GUILESS_MAIN(TestUiRules)
#include "tst_ui_rules.moc"
