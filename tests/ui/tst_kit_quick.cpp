// The component kit in a real Qt Quick window: click timings of FocusTile, hover and selection,
// the design canvas, the confirmation and PIN dialogs, the rail arrows, the poster progress strip.

#include "settings/ParentalLock.h"
#include "settings/PinPrompt.h"
#include "ui/UiScale.h"

#include "WindowFixture.h"

#include <QCoroTask>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

using namespace Qt::StringLiterals;

// Drives QML fixtures in real windows with synthetic mouse and key events, then checks the
// properties, focus, colours and geometry the items expose. A typical test loads its own fixture
// through `show`, finds items by objectName, sends input with the helpers below or with QTest, and
// lets the window go when it returns. Mouse events carry explicit times, so click gaps don't
// depend on how fast the machine runs. Animated or posted results are polled with the QTRY macros;
// immediate ones are compared directly. The lock and UI scale are process-wide objects that
// outlive the windows, so the tests that use the lock reset it first.
void qml_register_types_Pelmox();

using WindowFixture::centreOf;

namespace {

// Resolves against the folder compiled in as PELMOX_UI_FIXTURES, so the fixtures are read from
// disk and not from the resources. The macro has to expand to a string literal for QStringLiteral
// to accept it.
QUrl fixture(const char *name)
{
    return QUrl::fromLocalFile(QStringLiteral(PELMOX_UI_FIXTURES) + u'/' + QLatin1StringView(name));
}

// Gives null when the window could not be shown. QVERIFY can't be used here because it returns
// without a value on failure, so each caller checks the pointer before using it. The caller owns
// the window.
std::unique_ptr<QQuickView> show(const char *name, QSize size)
{
    auto view = std::make_unique<QQuickView>();
    if (!WindowFixture::show(*view, fixture(name), size))
        return {};
    return view;
}

/// A left click at `pos` (window coordinates) carrying the event time `t` (ms).
void clickAt(QWindow *window, QPointF pos, int t)
{
    const QPointF global = window->mapToGlobal(pos);
    // The first button argument is the state after the event: left held on the press, nothing held
    // on the release. Both carry the same time, so a click has no length and only the gaps between
    // clicks count.
    qt_handleMouseEvent(window, pos, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {}, t);
    qt_handleMouseEvent(window, pos, global, {}, Qt::LeftButton, QEvent::MouseButtonRelease, {}, t);
    // Runs what the click posted, so a caller may check immediate effects without polling.
    QCoreApplication::processEvents();
}

// A pure hover move: no button is held and none changed, so it can't be taken for a drag. `pos` is
// in window coordinates, as for `clickAt`.
void moveTo(QWindow *window, QPointF pos, int t)
{
    qt_handleMouseEvent(window, pos, window->mapToGlobal(pos), {}, Qt::NoButton, QEvent::MouseMove, {}, t);
    QCoreApplication::processEvents();
}

// The pictures are for looking at, not for comparing: the result of the save is ignored, so an
// unwritable folder does not fail a test. RGB32 drops the alpha channel, which keeps the PNG
// opaque.
void saveShot(QQuickWindow *window, const QString &name)
{
    QDir().mkpath(QStringLiteral(PELMOX_SCREENSHOT_DIR));
    window->grabWindow().convertToFormat(QImage::Format_RGB32).save(QStringLiteral(PELMOX_SCREENSHOT_DIR) + u'/' + name + u".png"_s);
}

// Sends a press and release per character to whichever item has the focus, so wait for the focus
// before calling it. Only Latin-1 text works; any other character becomes 0.
void typeText(QWindow *window, QStringView text)
{
    for (const QChar c : text)
        QTest::keyClick(window, char(c.toLatin1()));
}

// A Rectangle's border is a grouped object whose C++ class is private to Qt Quick, so the colour
// is read through the property system. The item must have such a border: for any other the inner
// pointer is null and is dereferenced.
QColor borderColour(QQuickItem *rectangle)
{
    return rectangle->property("border").value<QObject *>()->property("color").value<QColor>();
}

} // namespace

// QtTest runs the private slots in the order they are declared, and repeats a slot for each row of
// its `_data` partner. They all share this one object, so the clock carries on from test to test.
class TestKitQuick : public QObject
{
    Q_OBJECT

    int m_clock = 100000; // event times, far from any earlier test's

private Q_SLOTS:
    void initTestCase() { qml_register_types_Pelmox(); }

    // In each row taps plus doubles equals the number of clicks: a click counts as one or the
    // other, never both. The rows at 250 and 300 ms enclose the limit between a double tap and two
    // single ones.
    void tellsTapsFromDoubleTaps_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QList<int>>("gaps"); // ms between successive clicks
        QTest::addColumn<int>("taps");
        QTest::addColumn<int>("doubles");
        QTest::addRow("250 ms apart") << u"withDouble"_s << QList<int>{250} << 1 << 1;
        // Clicks at 0, 100 and 200 ms. The second completes a double and uses up the pair, so the
        // third starts afresh as a tap although it is only 100 ms after the second: 2 taps, 1
        // double.
        QTest::addRow("three 100 ms apart") << u"withDouble"_s << QList<int>{100, 100} << 2 << 1;
        QTest::addRow("300 ms apart") << u"withDouble"_s << QList<int>{300} << 2 << 0;
        // Four clicks within 150 ms stay four taps, since a tile with nothing to do on a double
        // must not swallow quick clicks.
        QTest::addRow("no double-tap handler") << u"singleOnly"_s << QList<int>{50, 50, 50} << 4 << 0;
    }
    void tellsTapsFromDoubleTaps()
    {
        QFETCH(QString, tile);
        QFETCH(QList<int>, gaps);
        QFETCH(int, taps);
        QFETCH(int, doubles);
        auto view = show("TileFixture.qml", QSize(600, 200));
        QVERIFY(view);
        auto *item = view->rootObject()->findChild<QQuickItem *>(tile);
        QVERIFY(item);
        const QPointF at = centreOf(item);
        // Ten seconds on from the previous row's last click, far beyond a double-tap gap, so this
        // row's first click can't pair with it.
        m_clock += 10000;
        clickAt(view.get(), at, m_clock);
        for (const int gap : gaps) {
            m_clock += gap;
            clickAt(view.get(), at, m_clock);
        }
        QObject *root = view->rootObject();
        // The fixture counts the taps of the single-only tile apart from the others; doubles have
        // one counter, which has to stay 0 for that tile.
        const bool single = tile == u"singleOnly"_s;
        QCOMPARE(root->property(single ? "singleTaps" : "taps").toInt(), taps);
        QCOMPARE(root->property("doubles").toInt(), doubles);
    }

    // Moves the pointer onto the selected tile, over to a plain one and then off both. The plain
    // tile is the control: its border changes both ways while the selected one keeps its fill and
    // accent border throughout.
    void selectedTileKeepsItsActiveLook()
    {
        auto view = show("TileFixture.qml", QSize(600, 200));
        QVERIFY(view);
        auto *tile = view->rootObject()->findChild<QQuickItem *>(u"selectedTile"_s);
        auto *plain = view->rootObject()->findChild<QQuickItem *>(u"singleOnly"_s);
        QVERIFY(tile && plain);
        auto *background = tile->findChild<QQuickItem *>(u"tileBackground"_s);
        auto *plainBackground = plain->findChild<QQuickItem *>(u"tileBackground"_s);
        QVERIFY(background && plainBackground);
        const QColor accent(0x23, 0xD3, 0xF6);

        m_clock += 1000;
        moveTo(view.get(), centreOf(tile), m_clock);
        QTRY_VERIFY(tile->property("hovered").toBool());
        moveTo(view.get(), centreOf(plain), m_clock += 20);
        QTRY_VERIFY(!tile->property("hovered").toBool());
        QTRY_VERIFY(plain->property("hovered").toBool());
        // The wait also covers the selected tile: had it begun to fade when the pointer left, the
        // change would show by the time its neighbour's transition is over. That is why the two
        // checks after it need no polling.
        QTRY_COMPARE(borderColour(plainBackground), accent); // the 110 ms transition ends
        QCOMPARE(background->property("color").value<QColor>(), QColor(0xFF, 0, 0));
        QCOMPARE(borderColour(background), accent);

        // The plain tile goes back to idle when the pointer leaves.
        moveTo(view.get(), QPointF(590, 190), m_clock += 20);
        QTRY_VERIFY(!plain->property("hovered").toBool());
        // The idle border is fully transparent, so only its alpha means anything.
        QTRY_COMPARE(borderColour(plainBackground).alpha(), 0);
        QCOMPARE(borderColour(background), accent);
    }

    // The ring needs two things at once: the keyboard was the last thing used, and the focus was
    // given for a keyboard reason. The steps break one condition at a time, and `keyboardFocused`
    // is checked at once while the border colour, which fades, is polled.
    void focusRingOnlyWhileTheKeyboardIsUsed()
    {
        auto view = show("TileFixture.qml", QSize(600, 200));
        QVERIFY(view);
        QQuickItem *root = view->rootObject();
        auto *first = root->findChild<QQuickItem *>(u"withDouble"_s);
        auto *second = root->findChild<QQuickItem *>(u"singleOnly"_s);
        auto *third = root->findChild<QQuickItem *>(u"selectedTile"_s);
        QVERIFY(first && second && third);
        auto *background = second->findChild<QQuickItem *>(u"tileBackground"_s);
        const auto ring = [](QQuickItem *tile) { return tile->property("keyboardFocused").toBool(); };
        m_clock += 1000;
        moveTo(view.get(), QPointF(590, 190), m_clock); // the pointer rests away from the tiles

        // Tab reaches a tile: its ring shows.
        first->forceActiveFocus(Qt::OtherFocusReason);
        // The focus was given from code with a neutral reason, so the tile has the focus but no
        // ring.
        QVERIFY(!ring(first));
        QTest::keyClick(view.get(), Qt::Key_Tab);
        QVERIFY(second->hasActiveFocus());
        QVERIFY(ring(second));
        QTRY_VERIFY(borderColour(background).alpha() == 255);
        saveShot(view.get(), u"focus-ring-tab"_s);

        // A click elsewhere hides it, though the focus stays.
        clickAt(view.get(), centreOf(third), m_clock += 1000);
        // Clicking a tile does not move the focus to it, which is what makes this case possible:
        // the ring goes while its tile still has the focus.
        QVERIFY(second->hasActiveFocus());
        QVERIFY(!ring(second));
        QTRY_COMPARE(borderColour(background).alpha(), 0);
        saveShot(view.get(), u"focus-ring-after-click"_s);

        // A tile given the focus as by the keyboard after a click (a closing page gives it back to the
        // tile that opened it) shows none either; the next key brings the ring back.
        first->forceActiveFocus(Qt::TabFocusReason);
        // The reason says keyboard, but the last input was a click, and the click wins.
        QVERIFY(!ring(first));
        QTest::keyClick(view.get(), Qt::Key_Shift); // a modifier alone is not keyboard use
        QVERIFY(!ring(first));
        QTest::keyClick(view.get(), Qt::Key_Right);
        QVERIFY(second->hasActiveFocus());
        QVERIFY(ring(second));

        // A click on the tile that holds the ring hides it too.
        clickAt(view.get(), centreOf(second), m_clock += 1000);
        QVERIFY(!ring(second));
        // The focus given without the keyboard never shows a ring, even while keys are used.
        QTest::keyClick(view.get(), Qt::Key_A);
        // The key just pressed meets the first condition, so only the neutral focus reason keeps
        // the ring away here.
        third->forceActiveFocus(Qt::OtherFocusReason);
        QVERIFY(!ring(third));
    }

    // No progress and zero progress are different states: without a value the strip is hidden,
    // while 0 still draws the empty track. A truthiness test on the value would merge the two.
    void posterProgressStrip()
    {
        auto view = show("TileFixture.qml", QSize(600, 200));
        QVERIFY(view);
        auto *none = view->rootObject()->findChild<QQuickItem *>(u"noProgress"_s);
        auto *zero = view->rootObject()->findChild<QQuickItem *>(u"zeroProgress"_s);
        QVERIFY(none && zero);
        auto *noneStrip = none->findChild<QQuickItem *>(u"posterProgress"_s);
        auto *zeroStrip = zero->findChild<QQuickItem *>(u"posterProgress"_s);
        QVERIFY(noneStrip && zeroStrip);
        QVERIFY(!noneStrip->isVisible());
        QVERIFY(zeroStrip->isVisible()); // an empty track
        QCOMPARE(zeroStrip->property("progress").toReal(), 0.0);
        QCOMPARE(zeroStrip->height(), 4.0);
    }

    // Every window is twice as wide as it is high, so the canvas stays 1500 x 750 in all rows and
    // only the scale changes: 3000 / 1500 = 2, 750 / 1500 = 0.5.
    void designCanvasScalesTheSameLayout_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<qreal>("scale");
        QTest::addRow("1500 x 750") << QSize(1500, 750) << 1.0;
        QTest::addRow("3000 x 1500") << QSize(3000, 1500) << 2.0;
        QTest::addRow("750 x 375") << QSize(750, 375) << 0.5;
    }
    void designCanvasScalesTheSameLayout()
    {
        QFETCH(QSize, window);
        QFETCH(qreal, scale);
        auto view = show("CanvasFixture.qml", window);
        QVERIFY(view);
        QObject *canvas = view->rootObject();
        QCOMPARE(canvas->property("canvasWidth").toReal(), 1500.0);
        QCOMPARE(canvas->property("canvasHeight").toReal(), 750.0);
        QCOMPARE(canvas->property("canvasScale").toReal(), scale);
        // The scale is also published through the UiScale singleton, which has to agree with the
        // canvas on screen.
        QCOMPARE(UiScale::instance().canvasScale(), scale);

        auto *probe = canvas->findChild<QQuickItem *>(u"probe"_s);
        auto *label = canvas->findChild<QQuickItem *>(u"label"_s);
        QVERIFY(probe && label);
        const QRectF onScreen = probe->mapRectToScene(QRectF(0, 0, probe->width(), probe->height()));
        // The probe sits at 100, 50 with a size of 300 x 200 in canvas units. At scale 2 it covers
        // 200, 100, 600 x 400 on screen; at 0.5 it covers 50, 25, 150 x 100.
        QCOMPARE(onScreen, QRectF(100 * scale, 50 * scale, 300 * scale, 200 * scale));
        // Text is laid out at the same canvas size and scaled with everything else.
        const QRectF text = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
        QCOMPARE(text.width(), label->width() * scale);
    }

    // With a width of 0 a scale derived from the width would be 0 too, so the canvas falls back to
    // scale 1 and takes its own size as it is: 0 x 400. The item is created without a window to
    // hold it at that size.
    void designCanvasWithoutWidthIsUnscaled()
    {
        QQmlEngine engine;
        // This engine is the test's own and not one set up by a view, so it has to be given the
        // import path here.
        engine.addImportPath(u"qrc:/"_s);
        QQmlComponent component(&engine, fixture("CanvasFixture.qml"));
        // Initial properties are in place before the bindings are first evaluated, so the canvas
        // starts at width 0 and does not pass through another size. Declared after the engine and
        // the component, it is destroyed before them.
        std::unique_ptr<QObject> canvas(component.createWithInitialProperties({{u"width"_s, 0}, {u"height"_s, 400}}));
        QVERIFY2(canvas, qPrintable(component.errorString()));
        QCOMPARE(canvas->property("canvasScale").toReal(), 1.0);
        QCOMPARE(canvas->property("canvasWidth").toReal(), 0.0);
        QCOMPARE(canvas->property("canvasHeight").toReal(), 400.0);
    }

    void confirmDialogAnswers_data()
    {
        QTest::addColumn<bool>("large");
        QTest::addColumn<QString>("target"); // an objectName, or "barrier" for a click beside the panel
        QTest::addColumn<bool>("answer");
        QTest::addRow("barrier") << false << u"barrier"_s << false;
        QTest::addRow("Confirmar") << false << u"confirmButton"_s << true;
        QTest::addRow("Cancelar") << false << u"cancelButton"_s << false;
        QTest::addRow("large barrier") << true << u"barrier"_s << false;
        QTest::addRow("Sim") << true << u"yesButton"_s << true;
        QTest::addRow("Não") << true << u"noButton"_s << false;
    }
    // Opens the dialog, clicks one target and checks the answer. `answered` is checked before
    // `answer` because a refusal is false, which alone would look the same as no answer yet.
    void confirmDialogAnswers()
    {
        QFETCH(bool, large);
        QFETCH(QString, target);
        QFETCH(bool, answer);
        auto view = show("DialogFixture.qml", QSize(1200, 700));
        QVERIFY(view);
        QObject *root = view->rootObject();
        // Untyped parameters of a QML function are QVariant to the meta-object system, so the bool
        // has to be passed as one for the call to match.
        QMetaObject::invokeMethod(root, "ask", Q_ARG(QVariant, large));
        QQuickItem *panel = nullptr;
        QTRY_VERIFY((panel = root->findChild<QQuickItem *>(u"dialogPanel"_s)));
        // Until the panel is at full scale its buttons are still moving, and a centre computed now
        // would be off by the time of the click.
        QTRY_COMPARE(panel->scale(), 1.0); // the 120 ms entrance ends
        const QPointF at = target == u"barrier"_s
                               ? QPointF(10, 10)
                               : centreOf(root->findChild<QQuickItem *>(target));
        clickAt(view.get(), at, m_clock += 1000);
        QTRY_VERIFY(root->property("answered").toBool());
        QCOMPARE(root->property("answer").toBool(), answer);
        // The dialog has to be gone after it answers, not just hidden, for the lookup to find
        // nothing.
        QTRY_VERIFY(!root->findChild<QQuickItem *>(u"dialogPanel"_s));
    }

    // Steps the rail from start to end with its forward arrow. The back arrow appears after the
    // first step, and the forward one goes once nothing is left to scroll.
    void railArrowsFollowTheScrollRange()
    {
        auto view = show("RailFixture.qml", QSize(500, 120));
        QVERIFY(view);
        QObject *rail = view->rootObject();
        auto *back = rail->findChild<QQuickItem *>(u"railBack"_s);
        auto *forward = rail->findChild<QQuickItem *>(u"railForward"_s);
        QVERIFY(back && forward);
        auto *list = rail->property("list").value<QQuickItem *>();
        QVERIFY(list);
        QTRY_VERIFY(forward->property("shown").toBool());
        QVERIFY(!back->property("shown").toBool());
        QVERIFY(!back->isEnabled()); // hidden arrows ignore clicks

        clickAt(view.get(), centreOf(forward), m_clock += 1000);
        QTRY_COMPARE(list->property("contentX").toReal(), 400.0); // 0.8 × 500
        QTRY_VERIFY(back->property("shown").toBool());

        // Clamped to the end (2000 wide content, 500 visible): 800, 1200, 1500.
        for (const qreal to : {800.0, 1200.0, 1500.0}) {
            // Waiting for each stop before the next click keeps the targets exact. From 1200 a
            // full step would reach 1600, but the furthest position is 2000 - 500 = 1500.
            clickAt(view.get(), centreOf(forward), m_clock += 1000);
            QTRY_COMPARE(list->property("contentX").toReal(), to);
        }
        QTRY_VERIFY(!forward->property("shown").toBool());
    }

    void pinDialogKeysAndWrongPin()
    {
        // The lock is shared by the whole process, so a PIN or an unlocked state left by another
        // test must not reach this one.
        ParentalLock::instance().resetForTests();
        auto view = show("PinFixture.qml", QSize(1200, 700));
        QVERIFY(view);
        QObject *root = view->rootObject();
        QMetaObject::invokeMethod(root, "ask");
        QQuickItem *dialog = nullptr;
        QTRY_VERIFY((dialog = root->findChild<QQuickItem *>(u"pinPanel"_s)));
        // The panel is only the visible box; its parent holds the entry, the error flag and the
        // keyboard focus, so the rest of the test works on that.
        dialog = dialog->parentItem();
        QTRY_VERIFY(dialog->hasActiveFocus());
        auto *confirm = root->findChild<QQuickItem *>(u"confirmButton"_s);

        // Letters are ignored, a fifth digit does nothing, Backspace removes the last one.
        typeText(view.get(), u"1a23"_s);
        // The letter is dropped without ending the entry: 1, 2 and 3 remain. Three digits are not
        // enough, so the confirm button stays disabled until the fourth.
        QCOMPARE(dialog->property("entry").toString(), u"123"_s);
        QVERIFY(!confirm->isEnabled());
        typeText(view.get(), u"45"_s);
        QCOMPARE(dialog->property("entry").toString(), u"1234"_s);
        QVERIFY(confirm->isEnabled());
        QTest::keyClick(view.get(), Qt::Key_Backspace);
        QTest::keyClick(view.get(), '9');
        // From 1234 the Backspace leaves 123, and the 9 makes 1239, a full entry that is not the
        // PIN.
        QCOMPARE(dialog->property("entry").toString(), u"1239"_s);
        QTRY_COMPARE(dialog->opacity(), 1.0); // the entrance, before the picture
        saveShot(view.get(), u"pin-dialog"_s);

        // Wrong: red, message, nothing typed counts, then all clear again after 650 ms.
        QTest::keyClick(view.get(), Qt::Key_Return);
        QVERIFY(dialog->property("error").toBool());
        QVERIFY(root->findChild<QQuickItem *>(u"pinError"_s)->isVisible());
        QVERIFY(!confirm->isEnabled());
        saveShot(view.get(), u"pin-dialog-wrong"_s);
        QTest::keyClick(view.get(), Qt::Key_Backspace);
        QTest::keyClick(view.get(), '1');
        // While the error shows, both the Backspace and the digit are ignored, so the wrong entry
        // stays as it was until the dialog clears it itself.
        QCOMPARE(dialog->property("entry").toString(), u"1239"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("error").toBool(), 2000);
        QCOMPARE(dialog->property("entry").toString(), QString());
        // A wrong PIN is not an answer: the dialog stays open and can be tried again.
        QVERIFY(!root->property("answered").toBool());

        // The default PIN on the keypad's Enter answers it.
        typeText(view.get(), u"4862"_s);
        // Qt reports the keypad's Enter as Key_Enter and the main one as Key_Return, so accepting
        // one does not cover the other.
        QTest::keyClick(view.get(), Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_VERIFY(root->property("answered").toBool());
        QCOMPARE(root->property("answer").toString(), u"4862"_s);
        QTRY_VERIFY(!root->findChild<QQuickItem *>(u"pinPanel"_s));
    }

    void pinDialogClosesWithoutAnswer_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("Escape") << u"escape"_s;
        QTest::addRow("barrier") << u"barrier"_s;
        QTest::addRow("Cancelar") << u"cancelButton"_s;
    }
    void pinDialogClosesWithoutAnswer()
    {
        QFETCH(QString, how);
        ParentalLock::instance().resetForTests();
        auto view = show("PinFixture.qml", QSize(1200, 700));
        QVERIFY(view);
        QObject *root = view->rootObject();
        QMetaObject::invokeMethod(root, "ask");
        QQuickItem *panel = nullptr;
        QTRY_VERIFY((panel = root->findChild<QQuickItem *>(u"pinPanel"_s)));
        QTRY_COMPARE(panel->scale(), 1.0); // the 140 ms entrance ends
        // A complete, correct PIN is typed first, so the test shows that closing throws the entry
        // away and does not submit it.
        typeText(view.get(), u"4862"_s);
        if (how == u"escape"_s)
            QTest::keyClick(view.get(), Qt::Key_Escape);
        else
            clickAt(view.get(), how == u"barrier"_s ? QPointF(10, 10) : centreOf(root->findChild<QQuickItem *>(how)),
                    m_clock += 1000);
        QTRY_VERIFY(root->property("answered").toBool());
        // Null means closed without an answer; a PIN would arrive as a string. `answered` tells
        // that the null is a result and not just the starting value.
        QVERIFY(root->property("answer").isNull());
    }

    // Choosing an adult category asks for the PIN over the screen's canvas; the choice goes through
    // only with the right PIN and while the screen still exists.
    void chooseCategoryAsksForThePin_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("chosen");
        QTest::addRow("right PIN") << u"rightPin"_s << true;
        QTest::addRow("Cancelar") << u"cancel"_s << false;
        QTest::addRow("screen gone during the wait") << u"screenGone"_s << false;
    }
    // Runs a category choice through the lock and its PIN dialog, then checks both the outcome and
    // the lock's state. The row with the right PIN goes on to the two choices that need no dialog.
    void chooseCategoryAsksForThePin()
    {
        QFETCH(QString, how);
        QFETCH(bool, chosen);
        ParentalLock &lock = ParentalLock::instance();
        lock.resetForTests();
        auto view = show("PinFixture.qml", QSize(1200, 700));
        QVERIFY(view);
        QObject *root = view->rootObject();
        auto *screen = root->findChild<QQuickItem *>(u"screen"_s);
        QVERIFY(screen);
        auto *prompt = screen->property("prompt").value<PinPrompt *>();
        QVERIFY(prompt);
        // The category a choice went through to, empty while none did.
        QString selected;
        const auto choose = [&lock, prompt, &selected](const QString &name, bool alreadySelected) {
            // Cleared before each choice, so a name left by an earlier one can't satisfy the next
            // check.
            selected.clear();
            // The answer comes after `choose` has returned, so the callback holds its own copy of
            // `name`. It refers to the test's local `selected`, which has to be alive when the
            // answer arrives.
            lock.chooseCategory(prompt, name, alreadySelected).then([&selected, name](bool chosen) {
                if (chosen)
                    selected = name;
            });
        };

        choose(u"Adultos"_s, false);
        QQuickItem *panel = nullptr;
        QTRY_VERIFY((panel = root->findChild<QQuickItem *>(u"pinPanel"_s)));
        QTRY_VERIFY(panel->parentItem()->hasActiveFocus());
        QTRY_COMPARE(panel->scale(), 1.0); // the 140 ms entrance ends
        if (how == u"cancel"_s) {
            clickAt(view.get(), centreOf(root->findChild<QQuickItem *>(u"cancelButton"_s)), m_clock += 1000);
        } else {
            if (how == u"screenGone"_s) {
                // The dialog outlives the screen that asked for it, so the right PIN can still be
                // typed. The choice must fail all the same, because the screen it was meant for is
                // gone.
                QMetaObject::invokeMethod(root, "dropScreen");
                // The typing has to wait until the screen is really gone, or the row would test
                // the ordinary case.
                QTRY_VERIFY(!root->findChild<QQuickItem *>(u"screen"_s));
            }
            typeText(view.get(), u"4862"_s);
            QTest::keyClick(view.get(), Qt::Key_Return);
        }
        QTRY_VERIFY(!root->findChild<QQuickItem *>(u"pinPanel"_s));
        // The answer arrives through the event loop.
        if (chosen)
            QTRY_COMPARE(selected, u"Adultos"_s);
        // For the rows that expect nothing, this gives a wrong late answer the chance to arrive
        // before the name is checked.
        QCoreApplication::processEvents();
        QCOMPARE(selected, chosen ? u"Adultos"_s : QString());
        // The lock opens only together with a choice that goes through: a right PIN typed after
        // the screen has gone leaves it closed.
        QCOMPARE(lock.isUnlocked(), chosen);
        if (!chosen)
            return;

        // Staying on the open category asks nothing; leaving adult content closes the lock.
        choose(u"Adultos"_s, true);
        QTRY_COMPARE(selected, u"Adultos"_s);
        QVERIFY(!root->findChild<QQuickItem *>(u"pinPanel"_s));
        QVERIFY(lock.isUnlocked());
        choose(u"Filmes"_s, false);
        QTRY_COMPARE(selected, u"Filmes"_s);
        QVERIFY(!lock.isUnlocked());
    }

    // The stack drops presses during a transition and hands the grab to the item without the press,
    // so the release does nothing either: on its own it loses a click on the page already fading in.
    void clickOnThePageComingIntoView_data()
    {
        QTest::addColumn<bool>("guarded");
        QTest::addColumn<int>("taps");
        QTest::addRow("stack alone") << false << 0;
        QTest::addRow("with PageStackInput") << true << 1;
    }
    // Clicks the same point twice during one pop, early and late in the fade, and counts which
    // page's tile reacts. The early click must reach neither page in both rows; the late one
    // reaches the incoming page only with the guard.
    void clickOnThePageComingIntoView()
    {
        QFETCH(bool, guarded);
        QFETCH(int, taps);
        auto view = show("PageStackFixture.qml", QSize(600, 400));
        QVERIFY(view);
        QQuickItem *root = view->rootObject();
        root->setProperty("guarded", guarded);
        QObject *stack = root->property("stack").value<QObject *>();
        QMetaObject::invokeMethod(root, "pushSecond");
        QTRY_VERIFY_WITH_TIMEOUT(!stack->property("busy").toBool(), 5000);
        const QPointF tile(200, 175);
        // Taken before the pop, because the stack's current item changes to the first page as soon
        // as the pop starts.
        auto *second = qobject_cast<QQuickItem *>(stack->property("currentItem").value<QObject *>());
        QVERIFY(second);

        QMetaObject::invokeMethod(root, "popPage");
        QVERIFY(stack->property("busy").toBool());
        // An opacity below 1 shows that the fade is really running and not merely announced by
        // `busy`.
        QTRY_VERIFY(second->opacity() < 1.0);
        // First half: the leaving page still shows and the first one is not drawn yet; nothing takes it.
        clickAt(view.get(), tile, 1000);
        QCOMPARE(root->property("firstTaps").toInt(), 0);
        QCOMPARE(root->property("secondTaps").toInt(), 0);

        QQuickItem *first = qobject_cast<QQuickItem *>(stack->property("currentItem").value<QObject *>());
        QVERIFY(first);
        // The first page becomes visible only in the second half of the transition, so its opacity
        // marks when the late click is due.
        QTRY_VERIFY_WITH_TIMEOUT(first->opacity() > 0.1, 3000);
        // The late click proves something only during the transition; once the stack is idle it
        // would pass even without the guard.
        QVERIFY(stack->property("busy").toBool());
        clickAt(view.get(), tile, 2000);
        QCOMPARE(root->property("firstTaps").toInt(), taps);
        QCOMPARE(root->property("secondTaps").toInt(), 0);
    }

    // Turns the stack round in the middle of a pop. The permission to click the incoming page must
    // end when that page starts to leave again, even though `busy` never drops in between.
    // `guarded` keeps the fixture's default here.
    void aPushDuringTheFadeBlocksClicksAgain()
    {
        auto view = show("PageStackFixture.qml", QSize(600, 400));
        QVERIFY(view);
        QQuickItem *root = view->rootObject();
        QObject *stack = root->property("stack").value<QObject *>();
        QMetaObject::invokeMethod(root, "pushSecond");
        QTRY_VERIFY_WITH_TIMEOUT(!stack->property("busy").toBool(), 5000);
        QMetaObject::invokeMethod(root, "popPage");
        QQuickItem *first = qobject_cast<QQuickItem *>(stack->property("currentItem").value<QObject *>());
        QTRY_VERIFY_WITH_TIMEOUT(first->opacity() > 0.1, 3000);

        // Pushed before the pop's fade ends: the stack stays busy, and the page now leaving is still shown.
        QMetaObject::invokeMethod(root, "pushSecond");
        QVERIFY(stack->property("busy").toBool());
        // The push has already replaced the current item, so the first page is now the one leaving
        // although it is still drawn.
        QCOMPARE_NE(stack->property("currentItem").value<QObject *>(), first);
        clickAt(view.get(), QPointF(200, 175), 1000);
        QCOMPARE(root->property("firstTaps").toInt(), 0);
        QCOMPARE(root->property("secondTaps").toInt(), 0);
    }

    // Follows one field through idle, focused, filled, emptied and left. The fixture counts the
    // edits the field reports, which separates what the user types from what the screen sets.
    void pinFieldTakesFourMaskedDigits()
    {
        auto view = show("PinFieldFixture.qml", QSize(900, 500));
        QVERIFY(view);
        QObject *root = view->rootObject();
        auto *field = root->findChild<QQuickItem *>(u"current"_s);
        QVERIFY(field);
        auto *input = field->findChild<QQuickItem *>(u"pinFieldInput"_s);
        auto *hint = field->findChild<QQuickItem *>(u"pinFieldHint"_s);
        auto *frame = input->property("background").value<QQuickItem *>();
        QVERIFY(input && hint && frame);
        QCOMPARE(field->findChild<QQuickItem *>(u"pinFieldLabel"_s)->property("text").toString(), u"PIN ATUAL"_s);
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->property("text").toString(), u"Digite o PIN atual"_s);
        // Compared as a rounded percentage, since a stored alpha need not be exactly 0.1.
        QCOMPARE(qRound(borderColour(frame).alphaF() * 100), 10);

        clickAt(view.get(), centreOf(input), m_clock += 1000);
        QTRY_VERIFY(input->hasActiveFocus());
        QCOMPARE(borderColour(frame), QColor(u"#23D3F6"_s));

        // Letters are refused, a fifth digit does nothing; digits never show.
        typeText(view.get(), u"1a2345"_s);
        QCOMPARE(input->property("text").toString(), u"1234"_s);
        QCOMPARE(input->property("displayText").toString(), u"••••"_s);
        QVERIFY(!hint->isVisible());
        // Six keys were typed but only 1, 2, 3 and 4 were accepted, and a refused key reports no
        // edit.
        QCOMPARE(root->property("editCount").toInt(), 4);
        QTest::keyClick(view.get(), Qt::Key_Backspace);
        QCOMPARE(root->property("lastEdit").toString(), u"123"_s);
        QCOMPARE(root->property("editCount").toInt(), 5);

        // Emptied by the screen after a save: no edit, the hint is back.
        field->setProperty("text", QString());
        // Still 5: setting the text from outside is not reported as an edit, so a screen that
        // clears the field does not get its own change back as typing.
        QCOMPARE(root->property("editCount").toInt(), 5);
        QVERIFY(hint->isVisible());

        // Focus elsewhere: the accent outline goes.
        clickAt(view.get(), centreOf(root->findChild<QQuickItem *>(u"other"_s)->findChild<QQuickItem *>(u"pinFieldInput"_s)),
                m_clock += 1000);
        QTRY_VERIFY(!input->hasActiveFocus());
        QCOMPARE(qRound(borderColour(frame).alphaF() * 100), 10);
        saveShot(view.get(), u"pin-fields"_s);
    }
};

QTEST_MAIN(TestKitQuick)
#include "tst_kit_quick.moc"
