// main.qml from the program's resources over the real application object,
// offscreen, on a temporary station: it loads without errors of its own,
// opens the login popup while nobody is logged in, and shows and enables
// the main menu's tiles as the logged user's rights allow. The window takes
// the pre-configured placement and goes full screen when a primary screen
// comes back. The header's power button quits the program, with its
// security event.
#include <access_management/access_control_manager.h>
#include <station/shell/tests/application/application_station.h>
#include <station/shell/glyph.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <station/shell/tests/process/test_users.h>

#include <test_support/log_capture.h>
#include <test_support/quick_item_search.h>
#include <test_support/wait_helpers.h>

#include <QApplication>
#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

using StationTest::c_operatorNumber;
using StationTest::c_supervisorNumber;

const QRect c_windowRect(40, 30, 1600, 900);

//! A tile's state on the screen; a tile missing from the page counts as hidden.
struct TileState
{
    bool shown = false;
    bool enabled = false;
};

} // namespace

class TestStationMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void loadsWithoutErrorsOfItsOwn();
    void nobodyLoggedInOpensTheLoginPopup();
    void tilesFollowTheUsersRights_data();
    void tilesFollowTheUsersRights();
    // It leaves the window in full screen.
    void windowTakesThePlacementThenFullScreen();
    // Last: the program quits.
    void headerQuitsTheProgram();

private:
    QQuickWindow *mainWindow() const;
    QObject *mainPage() const;
    TileState tile(const QString &name) const;
    //! Presses and releases the mouse at the centre of \a item.
    void click(QQuickItem *item) const;

    std::unique_ptr<ApplicationTest::ApplicationStation> m_station;
    std::unique_ptr<StationTest::LogCapture> m_loadLog;
};

void TestStationMainWindow::initTestCase()
{
    m_station = std::make_unique<ApplicationTest::ApplicationStation>();
    QVERIFY(m_station->isValid());
    // The fonts and the icon glyph table come first, as at the program's start.
    QVERIFY(loadApplicationsFonts(QStringLiteral(":/fonts/")));
    // The offscreen platform has no OpenGL: the window draws in software.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);

    // A normal window away from the corner, so that the placement shows.
    QVERIFY(PreConfiguration::updateData(QStringLiteral("windowVisibilityMode"), int(QWindow::Windowed)));
    QVERIFY(PreConfiguration::updateData(QStringLiteral("windowRect"), c_windowRect));

    m_loadLog = std::make_unique<StationTest::LogCapture>();
    m_station->makeApplication();
    m_station->engine().load(QUrl(QStringLiteral("qrc:/main.qml")));
    QVERIFY(!m_station->engine().rootObjects().isEmpty());
    QVERIFY(StationTest::waitUntil([this] { return mainPage() != nullptr; }));

    QVERIFY(StationTest::loadTestUsers());
}

void TestStationMainWindow::cleanupTestCase()
{
    m_loadLog.reset();
    m_station.reset();
}

QQuickWindow *TestStationMainWindow::mainWindow() const
{
    const QList<QObject *> roots = m_station->engine().rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constFirst());
}

QObject *TestStationMainWindow::mainPage() const
{
    QQuickWindow *window = mainWindow();
    return window ? StationTest::findVisualItem(window->contentItem(), QStringLiteral("MainPage")) : nullptr;
}

TileState TestStationMainWindow::tile(const QString &name) const
{
    QObject *page = mainPage();
    const QQuickItem *item = StationTest::findVisualItem(qobject_cast<QQuickItem *>(page), QStringLiteral("tile_") + name);
    return item ? TileState { item->isVisible(), item->isEnabled() } : TileState {};
}

void TestStationMainWindow::loadsWithoutErrorsOfItsOwn()
{
    // The panels of other parts of the program may be missing; the files
    // that are there load without an error or a warning.
    QStringList own;
    for (const StationTest::LogCapture::Line &line : m_loadLog->lines()) {
        if (line.type != QtDebugMsg && line.type != QtInfoMsg && line.text.contains(QLatin1String("qrc:/"))
            && !line.text.contains(QLatin1String("No such file")))
            own.append(line.text);
    }
    QVERIFY2(own.isEmpty(), qPrintable(own.join(QLatin1Char('\n'))));
}

void TestStationMainWindow::nobodyLoggedInOpensTheLoginPopup()
{
    // At start, before anybody logged in: the popup opens with the home mode.
    QObject *root = m_station->engine().rootObjects().constFirst();
    QObject *popup = root->findChild<QObject *>(QStringLiteral("loginPopup"));
    QVERIFY(popup);
    QVERIFY2(StationTest::waitUntil([popup] { return popup->property("opened").toBool(); }), "the login popup is closed");
}

void TestStationMainWindow::tilesFollowTheUsersRights_data()
{
    QTest::addColumn<QString>("userNumber");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");

    QTest::newRow("operator (O)") << c_operatorNumber << QStringList { "production" }
                                  << QStringList { "editor", "viewReport", "maintenance" } << QStringList()
                                  << QStringList { "sequenceRework", "profile", "import", "export", "clone" };
    QTest::newRow("supervisor (F)") << c_supervisorNumber << QStringList() << QStringList()
                                    << QStringList { "editor", "production", "sequenceRework", "viewReport", "maintenance" }
                                    << QStringList { "profile", "import", "export", "clone" };
}

void TestStationMainWindow::tilesFollowTheUsersRights()
{
    QFETCH(QString, userNumber);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);

    // As the bus or a scanned badge logs a user in.
    QVERIFY(AccessControlManager::getInstance(QString())->setUserFromId(userNumber));
    // The page models follow the login on the next turn of the event loop.
    const auto tilesAre = [&](const QStringList &names, bool shown, bool enabled) {
        for (const QString &name : names) {
            if (tile(name).shown != shown || (shown && enabled != tile(name).enabled))
                return false;
        }
        return true;
    };
    const auto allAsExpected = [&] {
        return tilesAre(enabled, true, true) && tilesAre(disabled, true, false) && tilesAre(hidden, false, false)
            && std::all_of(shown.cbegin(), shown.cend(), [this](const QString &name) { return tile(name).shown; });
    };
    StationTest::waitUntil(allAsExpected);
    for (const QString &name : qAsConst(enabled))
        QVERIFY2(tile(name).shown && tile(name).enabled, qPrintable(name + QStringLiteral(" is not shown enabled")));
    for (const QString &name : qAsConst(disabled))
        QVERIFY2(tile(name).shown && !tile(name).enabled, qPrintable(name + QStringLiteral(" is not shown disabled")));
    for (const QString &name : qAsConst(shown))
        QVERIFY2(tile(name).shown, qPrintable(name + QStringLiteral(" is not shown")));
    for (const QString &name : qAsConst(hidden))
        QVERIFY2(!tile(name).shown, qPrintable(name + QStringLiteral(" is shown")));
}

void TestStationMainWindow::windowTakesThePlacementThenFullScreen()
{
    QQuickWindow *window = mainWindow();
    QVERIFY(window);
    QCOMPARE(window->visibility(), QWindow::Windowed);
    QCOMPARE(window->position(), c_windowRect.topLeft());
    QCOMPARE(window->size(), c_windowRect.size());

    // The platform tells of a new primary screen: full screen once it had time to settle.
    Application *application = m_station->application();
    QSignalSpy modeChanges(application, &Application::sigScreenModeChanged);
    emit static_cast<QGuiApplication *>(QCoreApplication::instance())
        ->primaryScreenChanged(QGuiApplication::primaryScreen());
    QCOMPARE(window->visibility(), QWindow::Windowed);
    QVERIFY(modeChanges.wait(StationTest::c_eventuallyMs));
    QTRY_COMPARE_WITH_TIMEOUT(window->visibility(), QWindow::FullScreen, StationTest::c_eventuallyMs);
}

void TestStationMainWindow::click(QQuickItem *item) const
{
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(mainWindow(), Qt::LeftButton, Qt::NoModifier, centre);
}

void TestStationMainWindow::headerQuitsTheProgram()
{
    // A user with the right to quit, on the main menu: the power button opens the closing choice.
    QVERIFY(AccessControlManager::getInstance(QString())->setUserFromId(c_supervisorNumber));
    QQuickWindow *window = mainWindow();
    QVERIFY(window);
    QQuickItem *power = StationTest::findVisualItem(window->contentItem(), QStringLiteral("powerButton"));
    QVERIFY(power);
    QTRY_VERIFY_WITH_TIMEOUT(power->isVisible() && power->isEnabled(), StationTest::c_eventuallyMs);
    click(power);
    QObject *popup = m_station->engine().rootObjects().constFirst()->findChild<QObject *>(QStringLiteral("powerPopup"));
    QVERIFY(popup);
    QTRY_VERIFY_WITH_TIMEOUT(popup->property("opened").toBool(), StationTest::c_eventuallyMs);
    QCOMPARE(popup->property("buttonsCount").toInt(), 3);
    auto *content = popup->property("contentItem").value<QQuickItem *>();
    QQuickItem *quit = StationTest::findVisualItem(content, QStringLiteral("choiceButton1"));
    QVERIFY(quit);
    QCOMPARE(quit->property("title").toString(), QStringLiteral("TopHeader_Quit_the_program"));
    QTRY_VERIFY_WITH_TIMEOUT(quit->isVisible() && quit->width() > 0 && quit->height() > 0, StationTest::c_eventuallyMs);

    // "Quit the program": the application says it quits, as every way out
    // does, cleans up and ends the event loop it runs in, leaving the
    // machine as it is. The lines go on to the station's trace, which
    // writes the security log (the load's capture, read already, would keep
    // them from it).
    m_loadLog.reset();
    StationTest::LogCapture log(true);
    QEventLoop program;
    QTimer unanswered;
    unanswered.setSingleShot(true);
    connect(&unanswered, &QTimer::timeout, &program, [&program] { program.exit(1); });
    unanswered.start(StationTest::c_eventuallyMs);
    QTimer::singleShot(0, this, [this, quit] { click(quit); });
    QCOMPARE(program.exec(), 0);
    QVERIFY(log.contains(QStringLiteral("=== NETTOYAGE AVEC PROCESS EVENTS ===")));
    QVERIFY(!log.contains(QStringLiteral("sltCloseApplication")));
    QCOMPARE(log.count(QStringLiteral("VERBOSE: ------ CLOSING APPLICATION ------")), 1);
    // The security log holds the quit once, as the plant's syslog gets it.
    QVERIFY2(StationTest::waitUntil([this] { return m_station->securityLog().contains("Quit application"); }),
        m_station->securityLog().constData());
    const QByteArray events = m_station->securityLog();
    QCOMPARE(events.count("Quit application"), 1);
    QVERIFY2(events.contains("APPLICATION"), events.constData());
}

QTEST_MAIN(TestStationMainWindow)
#include "tst_station_main_window.moc"
