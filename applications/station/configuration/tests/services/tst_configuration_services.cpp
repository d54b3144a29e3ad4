#include <station/maintenance/be_help_content.h>
#include <station/configuration/services/be_services_manager.h>
#include <mqtt/d_mqtt_client.h>
#include <station/shell/glyph.h>
#include <test_support/log_capture.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <station/configuration/services/service_data.h>
#include <station/configuration/tests/services/service_test_fixture.h>
#include <station/configuration/tests/services/services_test_application.h>
#include <station/shell/station_qml_types.h>
#include <test_support/wait_helpers.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QUrl c_pageUrl(QStringLiteral("qrc:/view-configuration/ConfigurationServices.qml"));
// The tests append a space and a service id to count the failures of one service; the bare text
// counts those of every service together.
const QString c_loadError = QStringLiteral("ConfigurationServices: Failed to load component for service:");

//! The first visual item below \a root named \a objectName, depth first.
QQuickItem *findVisual(QQuickItem *root, const QString &objectName)
{
    if (!root)
        return nullptr;
    // Walks childItems(), the visual tree, because items made by a loader or repeater need not be
    // QObject children of what shows them. Hidden items are found too, so a result says that an
    // item exists, not that it can be seen. The root itself is never returned.
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = findVisual(child, objectName))
            return found;
    }
    return nullptr;
}

/*!
 * Makes chosen service pages fail to load, whatever pages the program
 * ships: the tab's loader asks for the page under its own name, and the
 * engine is handed a file that does not exist, or one that does not compile.
 */
class FailingPages : public QQmlAbstractUrlInterceptor
{
public:
    // Loads has to stay a harmless default: intercept() falls back to it for each file name that
    // was given no failure.
    enum Failure { Loads, Missing, Broken };

    // The key is the bare file name, such as ServiceMqtt.qml, and a second call for the same name
    // replaces the first.
    void setFailure(const QString &component, Failure failure) { m_failures.insert(component, failure); }
    // Forgets the failures but keeps the broken page's address, which is set just once for the
    // whole run.
    void clear() { m_failures.clear(); }
    void setBrokenPage(const QUrl &url) { m_brokenPage = url; }

    QUrl intercept(const QUrl &url, DataType type) override
    {
        // Only the loading of a component; the loader's own source keeps the page's name.
        if (type != QmlFile)
            return url;
        switch (m_failures.value(url.fileName(), Loads)) {
        case Loads:
            return url;
        case Missing:
            // Resolving a relative name replaces the last part of the path:
            // service-items/ServiceMqtt.qml becomes service-items/MissingServiceMqtt.qml in the
            // same folder, where no such file is expected.
            return url.resolved(QUrl(QStringLiteral("Missing") + url.fileName()));
        case Broken:
            return m_brokenPage;
        }
        return url;
    }

private:
    QHash<QString, Failure> m_failures;
    QUrl m_brokenPage;
};

} // namespace

/*!
 * The Services tab as the configuration screen shows it: the program's QML
 * from the resources in a window offscreen, with a stand-in application,
 * driven by clicks on its menu tabs. The pages' back-ends work on the real
 * files of the station's configuration directory.
 */
class TestConfigurationServices : public ServiceTestFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs init() and cleanup() around each test, and around each row of a test that has a
    // slot of the same name ending in _data.
    void init();
    void cleanup();
    void cleanupTestCase();

    void buildsShowTheirServices_data();
    void buildsShowTheirServices();
    void clickOnATabChoosesItsService_data();
    void clickOnATabChoosesItsService();
    void failedPagesAreReportedAtEachLoad();
    void unavailableServiceHasNoTab();
    void helpFollowsTheService_data();
    void helpFollowsTheService();
    void withoutHelpThePageTakesTheRoom();
    void switchingDestroysAndSavesThePageLeft();
    void closingTheTabSavesThePageShown();
    void visitingServicesWritesNothing();

private:
    //! Shows the tab in a window of its own, for the editor build or a station.
    QQuickItem *showTab(bool editorOnly)
    {
        PreConfiguration::updateData(QStringLiteral("isEditorOnly"), editorOnly);
        m_application = std::make_unique<ServicesTest::StandInApplication>(editorOnly);
        m_engine = std::make_unique<QQmlEngine>();
        // The engine does not own the interceptor. It has to be in place before the component
        // below is loaded, since the first service's page is requested as soon as the tab exists.
        m_engine->setUrlInterceptor(&m_failingPages);
        m_engine->rootContext()->setContextProperty(QStringLiteral("application"), m_application.get());
        m_engine->rootContext()->setContextProperty(QStringLiteral("glyphFont"), m_glyph);
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(1280, 800);

        QQmlComponent component(m_engine.get(), c_pageUrl);
        // A qrc address loads synchronously, so the component is either ready or failed here and
        // there is nothing to wait for.
        if (!component.isReady()) {
            qWarning("%s", qPrintable(component.errorString()));
            return nullptr;
        }
        auto *tab = qobject_cast<QQuickItem *>(component.create());
        if (!tab)
            return nullptr;
        // Keeps the QML engine's garbage collector from deleting the tab; the tests delete it
        // themselves through m_tab.
        QQmlEngine::setObjectOwnership(tab, QQmlEngine::CppOwnership);
        // This sets the visual parent only. Destroying the window would not delete the tab, so it
        // needs its own delete in cleanup().
        tab->setParentItem(m_window->contentItem());
        tab->setSize(m_window->size());
        m_tab = tab;
        m_window->show();
        // A window that is not exposed only causes a warning; the tab is still returned and the
        // test's own checks decide.
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qWarning("The tab's window was not shown");
        return tab;
    }

    // Needs the window made by showTab(). Gives null when nothing has that name, so a test that
    // dereferences the result at once relies on the item being there.
    QQuickItem *item(const QString &objectName) const { return findVisual(m_window->contentItem(), objectName); }

    BeServicesManager *manager() const
    {
        return m_tab ? m_tab->property("servicesManager").value<BeServicesManager *>() : nullptr;
    }

    // Null before showTab(), after the tab is deleted, and while the tab has no page, as with the
    // placeholder.
    QQuickItem *loadedPage() const { return m_tab ? m_tab->property("servicePage").value<QQuickItem *>() : nullptr; }

    //! A left click in the middle of \a item, which must be shown.
    bool click(QQuickItem *item) const
    {
        // Refuses a null, hidden or foreign item instead of clicking blindly at its place, so a
        // test can also use a false result to show that a tab cannot be clicked.
        if (!item || !item->isVisible() || item->window() != m_window.get())
            return false;
        // Scene coordinates are those of the window's content, which is what mouseClick() expects.
        // An item 100 wide and 40 high at (10, 200), unscaled, is clicked at (60, 220).
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre);
        return true;
    }

    // A failing check in here returns from this helper only: the test is marked as failed, but the
    // caller runs on.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // A file that cannot be opened and an empty one both give an empty array, so a caller that
    // compares contents should first make sure there are some.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString syslogFilePath() const { return QDir(m_configDir).filePath(QStringLiteral("config_syslog_client.json")); }

    // Members are destroyed in reverse order, so the interceptor and the application outlive the
    // engine, and the engine outlives the window. Keep that order when adding members that the QML
    // side uses.
    QTemporaryDir m_appDir;
    FailingPages m_failingPages;
    Glyph *m_glyph = nullptr;
    std::unique_ptr<ServicesTest::StandInApplication> m_application;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Does not own the tab, but turns null when the tab is deleted. A test may therefore delete it
    // early, and the delete in cleanup() then does nothing.
    QPointer<QQuickItem> m_tab;
};

void TestConfigurationServices::initTestCase()
{
    // The offscreen platform has no OpenGL: windows draw in software.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    startStation();
    registerStationQmlTypes();
    m_glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
    QVERIFY(m_glyph);

    // A page that does not compile.
    const QString brokenPage = QDir(m_appDir.path()).filePath(QStringLiteral("BrokenPage.qml"));
    // The binding after "width:" has no expression, so the file is found and read but fails to
    // parse. That is a different failure from a missing file, and both must lead to the
    // placeholder.
    writeFile(brokenPage, "import QtQuick 2.15\nItem { objectName: \"ServiceBroken\"; width: }\n");
    m_failingPages.setBrokenPage(QUrl::fromLocalFile(brokenPage));

    // The help of the tab, and of two of its services.
    QVERIFY(m_appDir.isValid());
    // Comes before helpDirectoryPath() is asked, so that the help files are written below the
    // temporary folder.
    QVERIFY(PreConfiguration::updateData(QStringLiteral("appDirPath"), m_appDir.path()));
    const QDir helpDir(BeHelpContent::helpDirectoryPath());
    QVERIFY(QDir().mkpath(helpDir.path()));
    // A service's own help is named ConfigurationServices_ followed by its id. There is
    // deliberately none for mqtt, which helpFollowsTheService() uses to see the general help shown
    // instead.
    const QMap<QString, QByteArray> helpFiles { { "ConfigurationServices.help", "Help of the services" },
        { "ConfigurationServices_api_server.help", "Help of the API server" },
        { "ConfigurationServices_syslog.help", "Help of the syslog client" } };
    for (auto help = helpFiles.cbegin(); help != helpFiles.cend(); ++help) {
        QFile file(helpDir.filePath(help.key()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(help.value()), help.value().size());
    }
}

void TestConfigurationServices::init()
{
    // Failures set for one row must not reach the next; pages load normally unless a test asks
    // otherwise.
    m_failingPages.clear();
    DMqttClient::clearMqttAvailableOverride();
    // Each run starts without a syslog file, so a test can tell by its existence whether a page
    // saved. Removing a file that is not there just returns false.
    QFile::remove(syslogFilePath());
}

void TestConfigurationServices::cleanup()
{
    // The tab goes first, while engine and application are still alive, because a page that is
    // destroyed may save its settings and call the application. Deleting null is harmless when
    // showTab() failed or the test already closed the tab.
    delete m_tab.data();
    // Objects given to deleteLater() would otherwise wait for an event loop; this destroys them
    // now, before the engine is reset.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_window.reset();
    m_engine.reset();
    m_application.reset();
    DMqttClient::clearMqttAvailableOverride();
    PreConfiguration::updateData(QStringLiteral("isEditorOnly"), false);
}

void TestConfigurationServices::cleanupTestCase()
{
    stopStation();
}

void TestConfigurationServices::buildsShowTheirServices_data()
{
    QTest::addColumn<bool>("editorOnly");
    QTest::addColumn<bool>("mqttAvailable");
    // Tabs that must be visible. The ids in the next column must have no tab item at all, not even
    // a hidden one.
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("page"); // the page shown, empty for the placeholder
    QTest::addColumn<QStringList>("calls");

    // The API server's page leaves the live server serving while it is open:
    // only its self-test suspends it.
    QTest::newRow("station") << false << true << QStringList { "api_server", "syslog", "mqtt" }
                             << QStringList { "api_client" } << "api_server"
                             << "ServiceApiServer" << QStringList();
    QTest::newRow("station without MQTT transport") << false << false << QStringList { "api_server", "syslog" }
                                                    << QStringList { "mqtt", "api_client" } << "api_server"
                                                    << "ServiceApiServer" << QStringList();
    // The editor's API client page is made to fail, so that the row shows the
    // placeholder whatever pages the program ships.
    QTest::newRow("editor") << true << true << QStringList() << QStringList { "api_server", "syslog", "mqtt" }
                            << "api_client"
                            << "" << QStringList();
}

void TestConfigurationServices::buildsShowTheirServices()
{
    QFETCH(bool, editorOnly);
    QFETCH(bool, mqttAvailable);
    QFETCH(QStringList, tabs);
    QFETCH(QStringList, missing);
    QFETCH(QString, first);
    QFETCH(QString, page);
    if (!mqttAvailable)
        DMqttClient::overrideMqttAvailable(false);
    // An empty page column asks for the placeholder. The failure is set before showTab() because
    // the first service's page is requested while the tab is being built.
    if (page.isEmpty())
        m_failingPages.setFailure(QStringLiteral("ServiceApiClient.qml"), FailingPages::Missing);

    // Starts before the tab is built so that an error from the very first load is counted.
    StationTest::LogCapture capture;
    QQuickItem *tab = showTab(editorOnly);
    QVERIFY(tab);
    QCOMPARE(tab->objectName(), QStringLiteral("ConfigurationServices"));

    // The first available service is chosen at once, and its help follows it.
    QCOMPARE(tab->property("currentServiceId").toString(), first);
    QCOMPARE(item("helpPanel")->property("source").toString(), QStringLiteral("ConfigurationServices"));
    QCOMPARE(item("helpPanel")->property("context").toString(), first);

    // One service needs no menu; its page takes the row but for the help.
    QQuickItem *menu = item("servicesMenu");
    QVERIFY(menu);
    QCOMPARE(menu->isVisible(), !tabs.isEmpty());
    const QQuickItem *row = item("servicesRow");
    const QQuickItem *help = item("helpPanel");
    QVERIFY(help->isVisible());
    const qreal spacing = row->property("spacing").toReal();
    // Two neighbours leave one gap, three leave two. With a row of 1280, help of 300, a menu of
    // 200 and spacing 10, the page gets 1280 - 300 - 10 = 970 without the menu and 1280 - 200 -
    // 300 - 20 = 760 with it.
    const qreal expectedWidth = tabs.isEmpty() ? row->width() - help->width() - spacing
                                               : row->width() - menu->width() - help->width() - 2 * spacing;
    QCOMPARE(item("serviceArea")->width(), expectedWidth);
    // Each tab shows its service's name, and a server's icon or a client's.
    const QHash<QString, QPair<QString, QString>> tabFaces { { "api_server", { "API Server", "icon-sitemap" } },
        { "syslog", { "SYSLOG", "icon-share" } }, { "mqtt", { "MQTT", "icon-share" } } };
    for (const QString &id : tabs) {
        QQuickItem *menuTab = item(QStringLiteral("serviceTab_") + id);
        QVERIFY2(menuTab && menuTab->isVisible(), qPrintable(id));
        // Exactly the first service's tab may be highlighted, so the comparison covers both the
        // chosen tab and the others.
        QCOMPARE(menuTab->property("highlighted").toBool(), id == first);
        QCOMPARE(menuTab->property("text").toString(), tabFaces.value(id).first);
        QCOMPARE(menuTab->property("iconName").toString(), tabFaces.value(id).second);
    }
    for (const QString &id : missing)
        QVERIFY2(!item(QStringLiteral("serviceTab_") + id), qPrintable(id));

    if (page.isEmpty()) {
        // A page that cannot be loaded leaves the placeholder and says which service it was.
        QTRY_VERIFY(tab->property("placeholderShown").toBool());
        QVERIFY(item("servicePlaceholder")->isVisible());
        QCOMPARE(item("servicePlaceholderTitle")->property("text").toString(),
            QStringLiteral("ConfigurationServices_No_Config"));
        QCOMPARE(item("servicePlaceholderPrompt")->property("text").toString(),
            QStringLiteral("ConfigurationServices_Select_Service"));
        QTRY_COMPARE(capture.count(c_loadError + QStringLiteral(" ") + first), 1);
        QVERIFY(!loadedPage());
    } else {
        // The page may arrive after the tab itself, so it is awaited; the checks after it can then
        // read it directly.
        QTRY_VERIFY(loadedPage());
        QCOMPARE(loadedPage()->objectName(), page);
        QVERIFY(!tab->property("placeholderShown").toBool());
        QCOMPARE(capture.count(c_loadError), 0);
    }
    QTEST(m_application->calls(), "calls");
}

void TestConfigurationServices::clickOnATabChoosesItsService_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("component");
    // The enum is not registered with Qt's meta-type system, so the rows carry it as an int and
    // the test casts it back.
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("page"); // empty for the placeholder

    QTest::newRow("SYSLOG") << "syslog"
                            << "ServiceSyslog.qml" << int(FailingPages::Loads) << "ServiceSyslog";
    QTest::newRow("MQTT") << "mqtt"
                          << "ServiceMqtt.qml" << int(FailingPages::Loads) << "ServiceMqtt";
    QTest::newRow("MQTT, its page missing") << "mqtt"
                                            << "ServiceMqtt.qml" << int(FailingPages::Missing) << "";
    QTest::newRow("SYSLOG, its page not compiling") << "syslog"
                                                    << "ServiceSyslog.qml" << int(FailingPages::Broken) << "";
}

void TestConfigurationServices::clickOnATabChoosesItsService()
{
    QFETCH(QString, id);
    QFETCH(QString, component);
    QFETCH(int, failure);
    QFETCH(QString, page);
    m_failingPages.setFailure(component, FailingPages::Failure(failure));
    QVERIFY(showTab(false));
    QCOMPARE(manager()->currentServiceId(), QStringLiteral("api_server"));
    // The API server's page has to be there before the click: leaving it is what makes the
    // application record resumeApiServer(), checked further down.
    QTRY_VERIFY(loadedPage());

    // Begins after the first page has loaded, so the counts below belong to the clicked service
    // alone.
    StationTest::LogCapture capture;
    QVERIFY(click(item(QStringLiteral("serviceTab_") + id)));
    QTRY_COMPARE(manager()->currentServiceId(), id);
    QVERIFY(item(QStringLiteral("serviceTab_") + id)->property("highlighted").toBool());
    QVERIFY(!item(QStringLiteral("serviceTab_api_server"))->property("highlighted").toBool());
    QCOMPARE(item("helpPanel")->property("context").toString(), id);
    QCOMPARE(item("serviceLoader")->property("source").toUrl(),
        QUrl(QStringLiteral("qrc:/view-configuration/service-items/") + component));
    if (page.isEmpty()) {
        QTRY_COMPARE(capture.count(c_loadError + QStringLiteral(" ") + id), 1);
        QVERIFY(m_tab->property("placeholderShown").toBool());
    } else {
        QTRY_VERIFY(loadedPage());
        QCOMPARE(loadedPage()->objectName(), page);
        QCOMPARE(capture.count(c_loadError), 0);
    }
    // Leaving the API server's page has the live server listen on the saved port.
    QCOMPARE(m_application->calls(), QStringList { "resumeApiServer()" });

    // A click on the tab shown changes nothing.
    QPointer<QQuickItem> shown = loadedPage();
    QVERIFY(click(item(QStringLiteral("serviceTab_") + id)));
    QCOMPARE(manager()->currentServiceId(), id);
    // The guarded pointer turns null if the page is destroyed, so a reload would show up as a
    // difference. In the rows with the placeholder both sides are null, and the error count below
    // shows that the failed page was not tried again.
    QCOMPARE(loadedPage(), shown.data());
    QCOMPARE(capture.count(c_loadError), page.isEmpty() ? 1 : 0);
}

void TestConfigurationServices::failedPagesAreReportedAtEachLoad()
{
    m_failingPages.setFailure(QStringLiteral("ServiceSyslog.qml"), FailingPages::Missing);
    m_failingPages.setFailure(QStringLiteral("ServiceMqtt.qml"), FailingPages::Broken);
    StationTest::LogCapture capture;
    QVERIFY(showTab(false));
    QTRY_VERIFY(loadedPage());
    // Counts at the moment of the call, over everything captured since the start of the test, so a
    // second failure of the same service gives 2 and not 1.
    const auto errorsOf = [&](const QString &id) { return capture.count(c_loadError + QStringLiteral(" ") + id); };

    // One failed page after another: each is told, though the loader's status stays in error.
    QVERIFY(click(item(QStringLiteral("serviceTab_syslog"))));
    QTRY_COMPARE(errorsOf(QStringLiteral("syslog")), 1);
    QVERIFY(m_tab->property("placeholderShown").toBool());
    // This goes straight from one failed page to another, so a report tied only to a change of the
    // loader's status would miss the second one.
    QVERIFY(click(item(QStringLiteral("serviceTab_mqtt"))));
    QTRY_COMPARE(errorsOf(QStringLiteral("mqtt")), 1);
    QVERIFY(m_tab->property("placeholderShown").toBool());
    QVERIFY(!loadedPage());

    // A page that loads hides the placeholder; coming back to a failed one tells it again.
    QVERIFY(click(item(QStringLiteral("serviceTab_api_server"))));
    QTRY_VERIFY(loadedPage());
    QVERIFY(!m_tab->property("placeholderShown").toBool());
    QVERIFY(click(item(QStringLiteral("serviceTab_mqtt"))));
    QTRY_COMPARE(errorsOf(QStringLiteral("mqtt")), 2);
    QVERIFY(m_tab->property("placeholderShown").toBool());
    QCOMPARE(errorsOf(QStringLiteral("syslog")), 1);
    // The bare text matches every service: one failure of syslog and two of mqtt make 3, so no
    // other load was reported.
    QCOMPARE(capture.count(c_loadError), 3);
}

void TestConfigurationServices::unavailableServiceHasNoTab()
{
    QVERIFY(showTab(false));
    QQuickItem *menu = item("servicesMenu");
    QVERIFY(menu->isVisible());
    // Availability changes while the tab is open. The tab item stays in the tree and is only
    // hidden, unlike a service that was absent from the start and has no item.
    manager()->getService(QStringLiteral("mqtt"))->setAvailable(false);
    QTRY_VERIFY(!item(QStringLiteral("serviceTab_mqtt"))->isVisible());
    QVERIFY(!click(item(QStringLiteral("serviceTab_mqtt"))));
    QCOMPARE(manager()->currentServiceId(), QStringLiteral("api_server"));

    // Even a click that reaches the tab of an unavailable service chooses nothing.
    StationTest::LogCapture capture;
    // Emits the signal directly, passing by click() and its check for visibility, to reach the
    // handler behind the hidden tab.
    QVERIFY(QMetaObject::invokeMethod(item(QStringLiteral("serviceTab_mqtt")), "clicked"));
    QCOMPARE(manager()->currentServiceId(), QStringLiteral("api_server"));
    // The choice must also cause no such message from the manager, not merely leave the current
    // service as it was.
    QCOMPARE(capture.count(QStringLiteral("BeServicesManager: Service not available:")), 0);

    // With one service left the tab needs no menu, and the page takes its room.
    manager()->getService(QStringLiteral("syslog"))->setAvailable(false);
    QTRY_VERIFY(!menu->isVisible());
    const QQuickItem *row = item("servicesRow");
    const QQuickItem *help = item("helpPanel");
    QVERIFY(help->isVisible());
    // Only the page and the help are left in the row, hence a single gap.
    QCOMPARE(item("serviceArea")->width(), row->width() - help->width() - row->property("spacing").toReal());
}

void TestConfigurationServices::helpFollowsTheService_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("help");

    QTest::newRow("a service with its own help") << "syslog"
                                                 << "Help of the syslog client";
    QTest::newRow("a service without") << "mqtt"
                                       << "Help of the services";
}

void TestConfigurationServices::helpFollowsTheService()
{
    QFETCH(QString, id);
    QFETCH(QString, help);
    QVERIFY(showTab(false));
    // The same text item is read before and after the click; only its text is expected to change.
    QQuickItem *helpText = item("helpText");
    QVERIFY(helpText);
    // Waiting for the first service's help makes sure the later comparison sees a text that was
    // replaced, not one that had yet to appear.
    QTRY_COMPARE(helpText->property("text").toString(), QStringLiteral("Help of the API server"));

    QVERIFY(click(item(QStringLiteral("serviceTab_") + id)));
    QTRY_COMPARE(helpText->property("text").toString(), help);
    QVERIFY(item("helpPanel")->isVisible());
}

void TestConfigurationServices::withoutHelpThePageTakesTheRoom()
{
    // An empty application folder holds no help files, so the tab finds neither a service's help
    // nor the general one.
    QTemporaryDir noHelp;
    QVERIFY(noHelp.isValid());
    QVERIFY(PreConfiguration::updateData(QStringLiteral("appDirPath"), noHelp.path()));
    QQuickItem *tab = showTab(false);
    // Put back before any check of the tab can end the test early; the setting is shared by the
    // whole process and the following tests need the real help folder.
    QVERIFY(PreConfiguration::updateData(QStringLiteral("appDirPath"), m_appDir.path()));
    QVERIFY(tab);
    QVERIFY(!item("helpPanel")->isVisible());
    const QQuickItem *row = item("servicesRow");
    QCOMPARE(
        item("serviceArea")->width(), row->width() - item("servicesMenu")->width() - row->property("spacing").toReal());
}

void TestConfigurationServices::switchingDestroysAndSavesThePageLeft()
{
    // A known starting state: only the port is changed later, so the address and protocol show
    // whether saving keeps the remaining settings.
    writeFile(syslogFilePath(),
        R"({"enabled": true, "protocol": 1, "serverAddress": "10.0.0.9", "port": 1514, "tlsMode": 0})");
    const QString apiServerFile = QDir(m_configDir).filePath(QStringLiteral("config_api_server.json"));
    const QByteArray apiServerBytes = readFile(apiServerFile);
    // Without this, a missing file would read as empty both times and the comparison after the
    // switch would prove nothing.
    QVERIFY(!apiServerBytes.isEmpty());
    // The time shows a rewrite even when the bytes written are the same as before.
    const QDateTime apiServerModified = QFileInfo(apiServerFile).lastModified();

    QVERIFY(showTab(false));
    QTRY_VERIFY(loadedPage());
    // Guarded, so that waiting for it to turn null is waiting for the page to be destroyed.
    QPointer<QQuickItem> apiServerPage = loadedPage();
    QCOMPARE(apiServerPage->objectName(), QStringLiteral("ServiceApiServer"));

    // The API server's page left unchanged: its file keeps its bytes and time.
    QVERIFY(click(item(QStringLiteral("serviceTab_syslog"))));
    QTRY_VERIFY(!apiServerPage);
    QTRY_VERIFY(loadedPage());
    QPointer<QQuickItem> syslogPage = loadedPage();
    QCOMPARE(syslogPage->objectName(), QStringLiteral("ServiceSyslog"));
    QCOMPARE(readFile(apiServerFile), apiServerBytes);
    QCOMPARE(QFileInfo(apiServerFile).lastModified(), apiServerModified);

    QObject *backend = syslogPage->property("backend").value<QObject *>();
    QVERIFY(backend);
    QCOMPARE(backend->property("port").toInt(), 1514);
    // Goes through the property, as an edit in the page would, and has to mark the configuration
    // as changed while nothing is saved yet.
    backend->setProperty("port", 6514);
    QVERIFY(m_application->calls().contains(QStringLiteral("setConfigChanged()")));
    // Leaving the API server's page and changing the port have both recorded calls. Clearing them
    // lets the later comparisons state the complete list.
    m_application->clearCalls();

    // The syslog page left saves the change; the API server's page comes again.
    QVERIFY(click(item(QStringLiteral("serviceTab_api_server"))));
    QTRY_VERIFY(!syslogPage);
    QTRY_VERIFY(loadedPage());
    QCOMPARE(loadedPage()->objectName(), QStringLiteral("ServiceApiServer"));
    const QJsonObject saved = QJsonDocument::fromJson(readFile(syslogFilePath())).object();
    QCOMPARE(saved.value(QStringLiteral("port")).toInt(), 6514);
    QCOMPARE(saved.value(QStringLiteral("serverAddress")).toString(), QStringLiteral("10.0.0.9"));
    QCOMPARE(saved.value(QStringLiteral("protocol")).toInt(), 1);
    // Neither saving the syslog page nor showing the API server's page again calls the
    // application.
    QCOMPARE(m_application->calls(), QStringList());

    // A page that cannot be loaded: the API server's page goes and the live server follows its file.
    m_failingPages.setFailure(QStringLiteral("ServiceMqtt.qml"), FailingPages::Missing);
    QVERIFY(click(item(QStringLiteral("serviceTab_mqtt"))));
    QTRY_VERIFY(m_tab->property("placeholderShown").toBool());
    QTRY_VERIFY(!loadedPage());
    // One call, although the page switched to never loaded: it is the leaving of the API server's
    // page that counts, not the arrival of the next.
    QCOMPARE(m_application->calls(), QStringList { "resumeApiServer()" });
}

void TestConfigurationServices::closingTheTabSavesThePageShown()
{
    QVERIFY(showTab(false));
    QVERIFY(click(item(QStringLiteral("serviceTab_syslog"))));
    // Compares the name because the API server's page may still be loaded right after the click,
    // and guards against null for the moment between two pages.
    QTRY_COMPARE(loadedPage() ? loadedPage()->objectName() : QString(), QStringLiteral("ServiceSyslog"));
    QObject *backend = loadedPage()->property("backend").value<QObject *>();
    QVERIFY(backend);
    // There is no syslog file at this point, yet the page shows the service as enabled. Turning it
    // off is therefore a real change.
    QVERIFY(backend->property("serviceEnabled").toBool());
    backend->setProperty("serviceEnabled", false);
    // Setting the property writes nothing by itself; the file must appear only once the page is
    // destroyed below.
    QVERIFY(!QFile::exists(syslogFilePath()));

    delete m_tab.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(QFile::exists(syslogFilePath()));
    // Only the switch is stored, without an address or port that was never entered. The inner
    // parentheses keep the macro from splitting the braces at their commas.
    QCOMPARE(QJsonDocument::fromJson(readFile(syslogFilePath())).object(), (QJsonObject { { "enabled", false } }));
}

void TestConfigurationServices::visitingServicesWritesNothing()
{
    // A fresh station: no file for the clients, which are off.
    const QString mqttFile = QDir(m_configDir).filePath(QStringLiteral("config_mqtt_client.json"));
    // init() removes only the syslog file, so this one is removed here to begin without either
    // client's settings.
    QFile::remove(mqttFile);
    QVERIFY(showTab(false));
    QTRY_VERIFY(loadedPage());
    // Each click also leaves the page before it: the second one leaves syslog, and the click after
    // the loop leaves mqtt, so both pages get their chance to save.
    for (const QString &service : { QStringLiteral("syslog"), QStringLiteral("mqtt") }) {
        QVERIFY(click(item(QStringLiteral("serviceTab_") + service)));
        QTRY_VERIFY(loadedPage() && loadedPage()->objectName().startsWith(QStringLiteral("Service")));
        // Shown enabled without an address: the page says it would be saved disabled.
        QTRY_VERIFY(item(QStringLiteral("serverAddressMissingLabel"))
            && item(QStringLiteral("serverAddressMissingLabel"))->isVisible());
    }
    QVERIFY(click(item(QStringLiteral("serviceTab_api_server"))));
    QTRY_COMPARE(loadedPage() ? loadedPage()->objectName() : QString(), QStringLiteral("ServiceApiServer"));
    // Closing the tab destroys the API server's page as well, which completes the visit before the
    // files are looked for.
    delete m_tab.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Looked at and left: nothing written, so nothing turned on.
    QVERIFY(!QFile::exists(syslogFilePath()));
    QVERIFY(!QFile::exists(mqttFile));
    // Looks for this one call instead of an empty list, since leaving the API server's page
    // rightly records resumeApiServer().
    QVERIFY(!m_application->calls().contains(QStringLiteral("setConfigChanged()")));
}

// Supplies main() with an application object. The test class with its Q_OBJECT is defined in this
// source file, so the generated moc code has to be included after it for the program to link.
QTEST_MAIN(TestConfigurationServices)
#include "tst_configuration_services.moc"
