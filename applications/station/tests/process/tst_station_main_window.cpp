// main.qml from the program's resources over the real application object,
// offscreen, on a temporary station: it loads without errors of its own,
// opens the login popup while nobody is logged in, and shows and enables
// the main menu's tiles as the logged user's rights allow.
#include "application.h"
#include "access_control_manager.h"
#include "d_traces_manager.h"
#include "d_utilities_log.h"
#include "gui_engine.h"
#include "pre_configuration_management.h"

#include <log_capture.h>
#include <succeeding_commands.h>
#include <temporary_station.h>
#include <wait_helpers.h>

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <memory>

namespace {

// These numbers, not the braced ids, are what tilesFollowTheUsersRights() logs in with, so
// testUsers() and the data rows must share them.
const QString c_operatorNumber = QStringLiteral("101");
const QString c_supervisorNumber = QStringLiteral("102");

//! The users of the test: an operator with only "O", a supervisor with only "F".
QJsonObject testUsers()
{
    // The id doubles as the group's name, and a user joins the group by repeating that id in
    // groupId.
    const auto group = [](const QString &id, const QString &roles) {
        return QJsonObject { { "id", id }, { "name", id }, { "roles", roles } };
    };
    const auto user = [](const QString &id, const QString &name, const QString &number, const QString &groupId,
                          const QString &roles) {
        return QJsonObject { { "id", id }, { "name", name }, { "number", number }, { "groupId", groupId },
            { "roles", roles }, { "permanent", true } };
    };
    // The roles stand both in the group and in each of its users, so a change of rights has to be
    // made in both places to keep them in agreement.
    return QJsonObject {
        { "userGroups", QJsonArray { group(QStringLiteral("g-O"), QStringLiteral("O")),
                            group(QStringLiteral("g-F"), QStringLiteral("F")) } },
        { "users",
            QJsonArray { user(QStringLiteral("{5f0c1c5e-3a51-4c8e-9b1e-6f1d2a7b9c01}"), QStringLiteral("Olga"),
                             c_operatorNumber, QStringLiteral("g-O"), QStringLiteral("O")),
                user(QStringLiteral("{5f0c1c5e-3a51-4c8e-9b1e-6f1d2a7b9c02}"), QStringLiteral("Fabien"),
                    c_supervisorNumber, QStringLiteral("g-F"), QStringLiteral("F")) } },
    };
}

//! A tile's state on the screen; a tile missing from the page counts as hidden.
struct TileState
{
    bool shown = false;
    bool enabled = false;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, all on the one application and
// engine that initTestCase() builds. The log check therefore comes first, before logins and
// logouts can add lines to the capture.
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

private:
    QObject *mainPage() const;
    TileState tile(const QString &name) const;

    // Declared first and so destroyed last: the folder outlives the commands object, which is
    // built from it.
    StationTest::TemporaryStation m_station;
    std::unique_ptr<StationTest::SucceedingCommands> m_commands;
    std::unique_ptr<StationTest::LogCapture> m_loadLog;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<GuiEngine> m_guiEngine;
    // The parent qApp would delete it at exit, but cleanupTestCase() does so earlier, which also
    // takes it off the parent's list of children.
    Application *m_application = nullptr;
};

void TestStationMainWindow::initTestCase()
{
    // A failed QVERIFY leaves this function at once and no test function runs, but
    // cleanupTestCase() still does, so it has to cope with members that are still null.
    QVERIFY(m_station.isValid());
    m_commands = std::make_unique<StationTest::SucceedingCommands>(m_station, QStringList { QStringLiteral("timedatectl") });
    QVERIFY(m_commands->isValid());
    initTraces(m_station.filePath(QStringLiteral("no_trace_configuration.json")));

    // The station's default configuration, as a first start leaves it.
    PreConfiguration::overrideDataStorageRootPath(m_station.filePath(QStringLiteral("media")));
    PreConfiguration::init(qApp);
    QVERIFY(PreConfiguration::m_instance.m_isValid);
    const QString configuration = m_station.makeFolder(QStringLiteral("configuration"));
    QVERIFY(PreConfiguration::updateData(QStringLiteral("configDirPath"), configuration));
    for (const QString &file : { QStringLiteral("config_system.json"), QStringLiteral("elements.json") }) {
        // QFile::copy() does not overwrite and fails if the target exists. A file copied out of
        // the resources is read-only, hence the permissions set next to let the owner write to it.
        QVERIFY(QFile::copy(QStringLiteral(":/default/") + file, configuration + QLatin1Char('/') + file));
        QVERIFY(QFile::setPermissions(configuration + QLatin1Char('/') + file,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }

    // The offscreen platform has no OpenGL: the window draws in software.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    // The scene graph backend has to be chosen before the first window exists, so the engine that
    // creates the window comes after it. The log capture is then in place before the application
    // is built and main.qml loads, or early warnings would be missed.
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_guiEngine = std::make_unique<GuiEngine>(m_engine.get());
    m_loadLog = std::make_unique<StationTest::LogCapture>();
    m_application = new Application(qApp, *m_engine);
    m_engine->load(QUrl(QStringLiteral("qrc:/main.qml")));
    QVERIFY(!m_engine->rootObjects().isEmpty());
    // A root object alone is not enough: the tests look up tiles below MainPage, so the setup
    // waits until that page can be found.
    QVERIFY(StationTest::waitUntil([this] { return mainPage() != nullptr; }));

    AccessControlManager *access = AccessControlManager::getInstance(QString());
    QVERIFY(access->loadUsers(
        testUsers(), [](const QDate &date) { return date.toString(Qt::ISODate); },
        [](const QString &text) { return QDate::fromString(text, Qt::ISODate); }));
}

void TestStationMainWindow::cleanupTestCase()
{
    // The engine goes first, so that the QML objects are destroyed while the application they work
    // with is still alive.
    m_engine.reset();
    delete m_application;
    m_guiEngine.reset();
    DTracesManager::instance().prepareShutdown();
}

QObject *TestStationMainWindow::mainPage() const
{
    // The search goes by objectName through all descendants of the first root, and gives null as
    // long as the page is not there.
    const QList<QObject *> roots = m_engine->rootObjects();
    return roots.isEmpty() ? nullptr : roots.constFirst()->findChild<QObject *>(QStringLiteral("MainPage"));
}

// Looks the tile up afresh on each call, so a polling check sees the present state: "production"
// is searched as "tile_production". Both flags are the effective ones, false as well when a parent
// item is hidden or disabled.
TileState TestStationMainWindow::tile(const QString &name) const
{
    QObject *page = mainPage();
    const auto *item = page ? page->findChild<QQuickItem *>(QStringLiteral("tile_") + name) : nullptr;
    return item ? TileState { item->isVisible(), item->isEnabled() } : TileState {};
}

void TestStationMainWindow::loadsWithoutErrorsOfItsOwn()
{
    // The panels of other parts of the program may be missing; the files
    // that are there load without an error or a warning.
    QStringList own;
    // A warning starting with "qrc:/main.qml:10" would be kept, while one saying "No such file" is
    // dropped, as is a warning that names no qrc file.
    for (const StationTest::LogCapture::Line &line : m_loadLog->lines()) {
        if (line.type != QtDebugMsg && line.type != QtInfoMsg && line.text.contains(QLatin1String("qrc:/"))
            && !line.text.contains(QLatin1String("No such file")))
            own.append(line.text);
    }
    QVERIFY2(own.isEmpty(), qPrintable(own.join(QLatin1Char('\n'))));
}

void TestStationMainWindow::nobodyLoggedInOpensTheLoginPopup()
{
    AccessControlManager::getInstance(QString())->logout();
    QObject *root = m_engine->rootObjects().constFirst();
    QObject *popup = root->findChild<QObject *>(QStringLiteral("loginPopup"));
    QVERIFY(popup);
    // Polled, because the popup may open only once events are processed. A missing property reads
    // as false and ends in the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(popup->property("opened").toBool(), StationTest::c_eventuallyMs);
}

void TestStationMainWindow::tilesFollowTheUsersRights_data()
{
    // The "shown" column asks for visibility alone and leaves open whether the tile is enabled.
    QTest::addColumn<QString>("userNumber");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");

    // Both rows place the same nine tiles; sequenceRework is hidden for the operator and shown for
    // the supervisor.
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
    // The tiles may follow the login with a delay, so each expected state is polled.
    for (const QString &name : qAsConst(enabled))
        QTRY_VERIFY2_WITH_TIMEOUT(tile(name).shown && tile(name).enabled, qPrintable(name), StationTest::c_eventuallyMs);
    for (const QString &name : qAsConst(disabled))
        QTRY_VERIFY2_WITH_TIMEOUT(tile(name).shown && !tile(name).enabled, qPrintable(name), StationTest::c_eventuallyMs);
    for (const QString &name : qAsConst(shown))
        QTRY_VERIFY2_WITH_TIMEOUT(tile(name).shown, qPrintable(name), StationTest::c_eventuallyMs);
    // Checked once, without waiting, after the loops above have seen their tiles settle. A tile
    // that is absent passes too.
    for (const QString &name : qAsConst(hidden))
        QVERIFY2(!tile(name).shown, qPrintable(name));
}

// Creates the application object before the test object, so qApp is valid in initTestCase().
QTEST_MAIN(TestStationMainWindow)
#include "tst_station_main_window.moc"
