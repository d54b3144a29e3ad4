/*
 * Drives the update logs popup in an offscreen window by synthetic clicks, keys and wheel events,
 * and reads the outcome from properties of its QML items. The engine, window and translator are
 * made once for the whole run, while each test gets its own station folder, log files and popup
 * from init(). The tests write any further logs first, call show(), choose a row through
 * openByClick() or the keyboard, and then look at the list, the text field or the viewer. What the
 * popup does with a delay is awaited with the QTRY macros; what must hold at once is checked with
 * plain QVERIFY.
 */
#include <utilities/configuration/pre_configuration_management.h>
#include <station/shell/glyph.h>
#include <test_support/quick_item_search.h>
#include <station/shell/station_qml_types.h>
#include <test_support/temporary_station.h>
#include <test_support/tree_paths.h>

#include <QAbstractItemModel>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// A log of one-byte lines, one more than the viewer's reader indexes.
constexpr int c_bigLogLines = 2000001;

} // namespace

// The update logs popup from the program's QML resources, shown offscreen
// over the real update logs folder of a temporary station, and driven with
// the mouse and the keyboard; with it the large text viewer it opens the
// logs in.
class TestUpdateLogsPopup : public QObject
{
    Q_OBJECT

private:
    // The station and the popup are replaced for each test, whereas the engine and the window
    // serve all of them. The popup is made by the engine and shown in the window, so cleanup()
    // destroys it before cleanupTestCase() takes those two away.
    std::unique_ptr<StationTest::TemporaryStation> m_station;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QObject> m_popup;
    QTranslator m_translator;

    // The path is asked for at each call and not kept, because init() moves the data storage root
    // to a new temporary folder for every test.
    static QString updatesFolder() { return PreConfiguration::getUpdateLogsDirectoryPath(); }

    // A failing QVERIFY2 marks the test as failed but returns from this function only, so the
    // calling test runs on. An existing log of the same name is overwritten.
    static void writeLog(const QString &name, const QByteArray &contents)
    {
        // The file closes when it goes out of scope, so the bytes are on disk before the popup
        // lists or reads them.
        QFile file(updatesFolder() + QLatin1Char('/') + name);
        QVERIFY2(file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size(), qPrintable(name));
    }

    void writeBigLog()
    {
        // Each line takes two bytes, the letter and its newline, so the file has 2 * 2000001 =
        // 4000002 bytes. Reserving them first avoids repeated growth of the buffer.
        QByteArray contents;
        contents.reserve(2 * c_bigLogLines);
        for (int i = 0; i < c_bigLogLines; ++i)
            contents.append("a\n", 2);
        writeLog(QStringLiteral("big.log"), contents);
    }

    QQuickItem *popupItem() const { return m_popup->property("contentItem").value<QQuickItem *>(); }

    // Looks up an item of the popup by its object name. A missing item is recorded as a failure
    // but still returned as null, and the callers use the result without a check of their own.
    QQuickItem *item(const char *name) const
    {
        QQuickItem *found = StationTest::findVisualItem(popupItem(), QString::fromLatin1(name));
        // QVERIFY2 contains a plain return, which does not compile in a function that returns a
        // pointer. The lambda gives it a void function to leave.
        [&] { QVERIFY2(found, name); }();
        return found;
    }

    QObject *viewer() const { return m_popup->property("viewer").value<QObject *>(); }
    QObject *logs() const { return m_popup->property("logs").value<QObject *>(); }

    // The base names the list shows, in its order.
    QStringList listed() const
    {
        // Goes through the model and not through the delegates, so rows that are scrolled out of
        // view are counted too. A property that holds no item model gives an empty list.
        QStringList names;
        auto *model = item("updateLogsList")->property("model").value<QAbstractItemModel *>();
        for (int row = 0; model && row < model->rowCount(); ++row)
            names << model->index(row, 0).data(Qt::DisplayRole).toString();
        return names;
    }

    // The visible row of the list that shows \a baseName.
    QQuickItem *row(const QString &baseName) const
    {
        QQuickItem *list = item("updateLogsList");
        QQuickItem *contentItem = list->property("contentItem").value<QQuickItem *>();
        // The list view parents its delegates to its content item, next to other children, hence
        // the test of the object name. A hidden delegate is passed over, since it may still carry
        // the name of a log that is no longer shown.
        for (QQuickItem *child : contentItem->childItems()) {
            if (child->objectName() == QLatin1String("updateLogsRow") && child->isVisible()
                && child->property("logName").toString() == baseName)
                return child;
        }
        return nullptr;
    }

    // Types \a text into the item that has the keyboard focus.
    void type(const QString &text) const
    {
        // Characters go through Latin-1, so the text has to stay within that set; anything else
        // would turn into a null character.
        for (const QChar character : text)
            QTest::keyClick(m_window.get(), character.toLatin1());
    }

    void click(QQuickItem *target) const
    {
        // The click is sent to the window and not to the item, so it lands on whatever lies on top
        // at that point. The target has to be visible and within the window.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    void show()
    {
        // invokeMethod() returns false when the popup has no such function, which would otherwise
        // go unnoticed. The wait for "opened" keeps later clicks from arriving while the popup is
        // still appearing.
        QVERIFY(QMetaObject::invokeMethod(m_popup.get(), "show"));
        QTRY_VERIFY(m_popup->property("opened").toBool());
    }

    // Opens \a baseName by a click on its row and waits for its content.
    void openByClick(const QString &baseName)
    {
        QQuickItem *target = row(baseName);
        QVERIFY2(target, qPrintable(baseName));
        click(target);
        // Loading must already be on right after the click, with no event loop turn in between:
        // the popup shows that it is busy before it starts to read. The content follows later,
        // hence the wait after it.
        QVERIFY(m_popup->property("loading").toBool());
        QTRY_VERIFY(m_popup->property("showContent").toBool());
        QVERIFY(!m_popup->property("loading").toBool());
    }

    int topLine() const { return viewer()->property("topVisibleLine").toInt(); }

    void goToLine(int line) const
    {
        // Functions written in QML take their arguments as QVariant, so the call is found only
        // when the line is wrapped in one.
        QVERIFY(QMetaObject::invokeMethod(viewer(), "goToLine", Q_ARG(QVariant, line)));
        QTRY_COMPARE(topLine(), line);
    }

    // The angle is in eighths of a degree, as Qt reports it: 120 is one notch away from the user,
    // and a negative angle turns towards the user. The pixel delta stays empty, so the angle alone
    // can move the text.
    void wheel(int angle) const
    {
        QQuickItem *text = item("textFileViewerText");
        const QPointF centre = text->mapToScene(QPointF(text->width() / 2, text->height() / 2));
        QWheelEvent event(centre, m_window->mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent() delivers the event before it returns, which is why the event may live on the
        // stack.
        QGuiApplication::sendEvent(m_window.get(), &event);
    }

    // The line numbers the gutter shows, top to bottom.
    QStringList gutterNumbers() const
    {
        // The order of child items says nothing about where they stand once the view has scrolled,
        // so the numbers are collected first and then sorted by their y position. Hidden ones are
        // left out.
        QList<QQuickItem *> numbers;
        for (QQuickItem *child : item("textFileViewerGutter")->childItems()) {
            if (child->objectName() == QLatin1String("textFileViewerLineNumber") && child->isVisible())
                numbers << child;
        }
        std::sort(numbers.begin(), numbers.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        QStringList texts;
        for (QQuickItem *number : numbers)
            texts << number->property("text").toString();
        return texts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The backend has to be chosen before the first QQuickWindow is made; later the call has
        // no effect. The software renderer needs no graphics hardware.
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        // The tests compare shown texts such as "Filter" and "3 lines", so the translator is
        // installed before any popup is created.
        QVERIFY(m_translator.load(
            StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER "/update_logs_popup"))));
        QCoreApplication::installTranslator(&m_translator);

        m_engine = std::make_unique<QQmlEngine>();
        // The types and the glyph font must be known to the engine before init() creates the
        // popup, since its QML is resolved at that moment.
        registerStationQmlTypes();
        Glyph *glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
        QVERIFY(glyph);
        m_engine->rootContext()->setContextProperty(QStringLiteral("glyphFont"), glyph);

        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(1200, 800);
        m_window->show();
        // Mouse and focus checks need a window that is really on the platform's screen, so the
        // tests do not start before it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        QCoreApplication::removeTranslator(&m_translator);
        // The window goes before the engine, and both go here and not in the destructor, while the
        // application object still exists.
        m_window.reset();
        m_engine.reset();
    }

    void init()
    {
        m_station = std::make_unique<StationTest::TemporaryStation>();
        QVERIFY(m_station->isValid());
        // The root must be moved before the first writeLog(), which asks for the folder through
        // it. Otherwise the logs would land outside the temporary station.
        PreConfiguration::overrideDataStorageRootPath(m_station->filePath(QStringLiteral("media")));
        writeLog(QStringLiteral("a.update.log"), "one\ntwo\nthree\n");
        // The upper-case extension must be accepted as a log, and c.txt must be left out. The two
        // dots in the names show that just the last extension is cut: "b.upgrade.LOG" is listed as
        // "b.upgrade".
        writeLog(QStringLiteral("b.upgrade.LOG"), "upgraded\n");
        writeLog(QStringLiteral("c.txt"), "not a log\n");

        QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/maintenance/UpdateLogsPopup.qml")));
        m_popup.reset(component.create());
        QVERIFY2(m_popup, qPrintable(component.errorString()));
        // A popup is no visual item and has no place in a window until it gets a parent item;
        // without one it could not open.
        m_popup->setProperty("parent", QVariant::fromValue(m_window->contentItem()));
    }

    void cleanup()
    {
        // The popup goes first, while its folder still exists. The override is then taken back
        // before the folder it points into is removed.
        m_popup.reset();
        PreConfiguration::overrideDataStorageRootPath(QString());
        m_station.reset();
    }

    void listAndFilter()
    {
        show();
        QCOMPARE(listed(), (QStringList{QStringLiteral("b.upgrade"), QStringLiteral("a.update")}));
        // Nothing is highlighted until the list gets the keyboard focus; openByEnterAndClose()
        // covers that step.
        QCOMPARE(item("updateLogsList")->property("currentIndex").toInt(), -1);
        QVERIFY(!item("updateLogsNone")->isVisible());
        QVERIFY(!m_popup->property("isEmpty").toBool());
        QVERIFY(!item("updateLogsViewer")->isVisible());

        QQuickItem *field = item("updateLogsField");
        QCOMPARE(field->property("title").toString(), QStringLiteral("Filter"));
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // The filter ignores case: "UPG" finds "b.upgrade". It narrows what the list shows, while
        // the count of the logs object stays at 2.
        type(QStringLiteral("UPG"));
        QCOMPARE(listed(), QStringList{QStringLiteral("b.upgrade")});
        QCOMPARE(logs()->property("count").toInt(), 2);

        // Selecting all makes the next characters replace the filter. Without it the field would
        // hold "UPGzzz".
        QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("zzz"));
        QVERIFY(listed().isEmpty());
        QTRY_VERIFY(item("updateLogsNone")->isVisible());
    }

    void emptyFolder()
    {
        // c.txt stays in the folder, so the popup has to call itself empty when there are no logs,
        // not when there are no files. Here "isEmpty" is true, unlike in listAndFilter(), where a
        // filter hides logs that do exist.
        QVERIFY(QFile::remove(updatesFolder() + QStringLiteral("/a.update.log")));
        QVERIFY(QFile::remove(updatesFolder() + QStringLiteral("/b.upgrade.LOG")));
        show();
        QVERIFY(m_popup->property("isEmpty").toBool());
        QTRY_VERIFY(item("updateLogsNone")->isVisible());
    }

    // Closed while a chosen log waits to open, the dialog opens nothing.
    void closedWhileOpening()
    {
        show();
        // openByClick() would wait for the content, and this test has to act before it arrives. No
        // event loop turn lies between the click and Escape that could let the timer fire.
        click(row(QStringLiteral("a.update")));
        QVERIFY(m_popup->property("loading").toBool());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);

        // The timer is no visual item, so item() cannot find it; findChild() searches the object
        // tree instead.
        QObject *timer = m_popup->findChild<QObject *>(QStringLiteral("updateLogsOpenTimer"));
        QVERIFY(timer);
        QVERIFY(!timer->property("running").toBool());
        QVERIFY(!m_popup->property("loading").toBool());
        QTRY_VERIFY(!m_popup->property("opened").toBool());
        // With the name still empty and no content shown, the next show() starts on the list.
        QVERIFY(logs()->property("currentName").toString().isEmpty());
        QVERIFY(!m_popup->property("showContent").toBool());
    }

    void openByEnterAndClose()
    {
        show();
        QQuickItem *field = item("updateLogsField");
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // Tab leads into the list, which highlights its first row.
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QQuickItem *list = item("updateLogsList");
        QTRY_VERIFY(list->hasActiveFocus());
        QCOMPARE(list->property("currentIndex").toInt(), 0);

        // Return opens the highlighted row 0, which is "b.upgrade", the first in the list's order.
        // Loading is on at once, just as after a click.
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QVERIFY(m_popup->property("loading").toBool());
        QTRY_VERIFY(m_popup->property("showContent").toBool());
        QCOMPARE(logs()->property("currentName").toString(), QStringLiteral("b.upgrade"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("b.upgrade"));

        // Closing forgets the log: the next show() is on the list.
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!m_popup->property("opened").toBool());
        QVERIFY(logs()->property("currentName").toString().isEmpty());
        // The same popup object is shown again, so this catches state left over from the first
        // opening, such as the field still titled for a log.
        show();
        QVERIFY(!m_popup->property("showContent").toBool());
        QVERIFY(item("updateLogsList")->isVisible());
        QCOMPARE(field->property("title").toString(), QStringLiteral("Filter"));
    }

    void contentOfAClickedLog()
    {
        show();
        openByClick(QStringLiteral("a.update"));

        QQuickItem *field = item("updateLogsField");
        QCOMPARE(field->property("title").toString(), QStringLiteral("Log file"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("a.update"));
        QVERIFY(field->property("readOnly").toBool());
        QVERIFY(!item("updateLogsList")->isVisible());
        QVERIFY(item("updateLogsViewer")->isVisible());
        // The newline at the end of "three" closes the third line and does not begin a fourth, so
        // the count is 3 and the text has no newline at its end.
        QCOMPARE(item("updateLogsLineCount")->property("text").toString(), QStringLiteral("3 lines"));
        QCOMPARE(item("textFileViewerTextEdit")->property("text").toString(), QStringLiteral("one\ntwo\nthree"));
        QCOMPARE(gutterNumbers(), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        // The viewer takes the focus by itself, so that the keys scroll the text without another
        // click.
        QTRY_VERIFY(item("updateLogsViewer")->hasActiveFocus());
        // The whole log fits: no scroll bar.
        QVERIFY(!item("textFileViewerVerticalBar")->isVisible());

        // Taking the field goes back to the list.
        click(field);
        // Going back also clears the field. Had the name "a.update" stayed in it, it would act as
        // a filter and leave one row instead of two.
        QTRY_VERIFY(!m_popup->property("showContent").toBool());
        QVERIFY(item("updateLogsList")->isVisible());
        QVERIFY(field->property("text").toString().isEmpty());
        QCOMPARE(listed().size(), 2);
    }

    void vanishedLogOpensEmpty()
    {
        show();
        // The file is removed after show(), so its row is still there to click. Opening it has to
        // end in an empty, invalid viewer and not in endless loading.
        QVERIFY(QFile::remove(updatesFolder() + QStringLiteral("/a.update.log")));
        openByClick(QStringLiteral("a.update"));
        QCOMPARE(viewer()->property("lineCount").toInt(), 0);
        QVERIFY(!viewer()->property("isValid").toBool());
        QVERIFY(item("textFileViewerTextEdit")->property("text").toString().isEmpty());
    }

    void textSizeAndWrap()
    {
        // The line of 3000 characters is far wider than the 1200 pixel window, so whether it wraps
        // decides whether a horizontal bar is needed.
        writeLog(QStringLiteral("long.log"), QByteArray(3000, 'x') + "\nend\n");
        show();
        openByClick(QStringLiteral("long"));
        QCOMPARE(item("updateLogsTextSize")->property("text").toString(), QStringLiteral("M"));

        QQuickItem *bigger = item("updateLogsBigger");
        QQuickItem *smaller = item("updateLogsSmaller");
        click(bigger);
        click(bigger);
        // The size starts at M, index 2, and two clicks lead to index 4, the largest, where the
        // button is disabled.
        QCOMPARE(viewer()->property("textSizeIndex").toInt(), 4);
        QCOMPARE(item("updateLogsTextSize")->property("text").toString(), QStringLiteral("XL"));
        QVERIFY(!bigger->isEnabled());
        // Four clicks lead from index 4 to 0. The fifth falls on a disabled button and must leave
        // the index at 0.
        for (int i = 0; i < 5; ++i)
            click(smaller);
        QCOMPARE(viewer()->property("textSizeIndex").toInt(), 0);
        QCOMPARE(item("updateLogsTextSize")->property("text").toString(), QStringLiteral("XS"));
        QVERIFY(!smaller->isEnabled());

        // Wrapped, the long line needs no horizontal bar; unwrapped it does.
        QVERIFY(viewer()->property("wrapEnabled").toBool());
        QVERIFY(!item("textFileViewerHorizontalBar")->isVisible());
        click(item("updateLogsWrap"));
        QVERIFY(!viewer()->property("wrapEnabled").toBool());
        QTRY_VERIFY(item("textFileViewerHorizontalBar")->isVisible());
    }

    void scrollBarDrag()
    {
        writeBigLog();
        show();
        openByClick(QStringLiteral("big"));
        const int highest = viewer()->property("highestTopLine").toInt();
        QQuickItem *bar = item("textFileViewerVerticalBar");
        QCOMPARE(bar->property("position").toReal(), 0.0);

        // The handle, dragged from the top to the bottom of the bar.
        const QPoint top = bar->mapToScene(QPointF(bar->width() / 2, 2)).toPoint();
        // The drag ends 50 pixels below the bar, so the handle has to stop at its end and not
        // follow the mouse further. It begins 2 pixels below the top, where the handle lies at
        // position 0.
        const QPoint bottom = bar->mapToScene(QPointF(bar->width() / 2, bar->height() + 50)).toPoint();
        QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, top);
        // The pointer moves in tenths of the way, as a hand would move it; the tenth step is
        // exactly the bottom point.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(m_window.get(), top + (bottom - top) * step / 10);
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, bottom);

        QTRY_COMPARE(topLine(), highest);
        // The file has 2000001 lines, but the last number shown is 2000000, the most that the
        // reader indexes.
        QCOMPARE(gutterNumbers().last(), QStringLiteral("2000000"));

        // Wrapping and the text size keep the line at the top.
        goToLine(123456);
        click(item("updateLogsWrap"));
        QTRY_COMPARE(topLine(), 123456);
        click(item("updateLogsBigger"));
        QCOMPARE(viewer()->property("textSizeIndex").toInt(), 3);
        QTRY_COMPARE(topLine(), 123456);
        QCOMPARE(gutterNumbers().first(), QStringLiteral("123457"));
    }

    void navigation_data()
    {
        // A key of 0 marks a row that turns the wheel instead. "pages", "lines" and "toEnd" are
        // the a, b and c of the formula below.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("wheelAngle");
        // The top line expected from line 1000, with v the visible lines
        // and h the highest top line: 1000 + a * v + b, or h when c.
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("toEnd");

        QTest::newRow("down") << int(Qt::Key_Down) << 0 << 0 << 1 << false;
        QTest::newRow("up") << int(Qt::Key_Up) << 0 << 0 << -1 << false;
        QTest::newRow("page down") << int(Qt::Key_PageDown) << 0 << 1 << 0 << false;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << 0 << -1 << 0 << false;
        QTest::newRow("home") << int(Qt::Key_Home) << 0 << 0 << -1000 << false;
        QTest::newRow("end") << int(Qt::Key_End) << 0 << 0 << 0 << true;
        // One notch moves three lines: 120 gives -3, and -240, two notches the other way, gives
        // +6.
        QTest::newRow("wheel away from the user") << 0 << 120 << 0 << -3 << false;
        QTest::newRow("wheel towards the user") << 0 << -240 << 0 << 6 << false;
    }

    void navigation()
    {
        QFETCH(int, key);
        QFETCH(int, wheelAngle);
        QFETCH(int, pages);
        QFETCH(int, lines);
        QFETCH(bool, toEnd);

        writeBigLog();
        show();
        openByClick(QStringLiteral("big"));
        QCOMPARE(viewer()->property("lineCount").toInt(), 2000000);
        QCOMPARE(item("updateLogsLineCount")->property("text").toString(), QStringLiteral("2000000 lines"));
        QVERIFY(item("textFileViewerVerticalBar")->isVisible());

        // Far from the first window: a new one is read around the line.
        goToLine(1000);
        // The viewer holds only a part of the file at a time, and that part begins 200 lines above
        // the wanted one: 1000 - 200 = 800. The same distance returns at the end of the file as
        // highest - 200.
        QCOMPARE(viewer()->property("firstLine").toInt(), 800);
        const int visible = viewer()->property("visibleLines").toInt();
        const int highest = viewer()->property("highestTopLine").toInt();
        // A page has to be clearly more than one line, or the page rows could pass with a key that
        // moves by a single line.
        QVERIFY(visible > 5);
        QCOMPARE(highest, 2000000 - visible);

        // Key events go to the item with the focus, so a key sent earlier could be lost.
        QTRY_VERIFY(item("updateLogsViewer")->hasActiveFocus());
        if (key != 0)
            QTest::keyClick(m_window.get(), Qt::Key(key));
        else
            wheel(wheelAngle);
        // With 30 visible lines, for example, page up expects 1000 - 30 + 0 = 970, and the gutter
        // then starts at 971.
        const int expected = toEnd ? highest : 1000 + pages * visible + lines;
        QTRY_COMPARE(topLine(), expected);

        const QStringList numbers = gutterNumbers();
        QVERIFY(!numbers.isEmpty());
        QCOMPARE(numbers.first(), QString::number(expected + 1));
        QObject *bar = item("textFileViewerVerticalBar");
        const qreal barEnd = bar->property("position").toReal() + bar->property("size").toReal();
        if (toEnd) {
            // The last screen is full and the handle at the bottom.
            QCOMPARE(numbers.last(), QStringLiteral("2000000"));
            QCOMPARE(numbers.size(), visible);
            // Position and size are fractions of the whole bar, so together they reach 1 at the
            // bottom; the tolerance absorbs rounding.
            QVERIFY(qAbs(barEnd - 1) < 1e-9);
            QCOMPARE(viewer()->property("firstLine").toInt(), highest - 200);
        } else {
            QVERIFY(barEnd < 1);
        }
    }
};

QTEST_MAIN(TestUpdateLogsPopup)
#include "tst_update_logs_popup.moc"
