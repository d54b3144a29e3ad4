#include <station/configuration/services/be_mqtt_client.h>
#include <comm/d_certificate_manager.h>
#include <mqtt/d_mqtt_client.h>
#include <comm/d_password_crypto.h>
#include <station/common/d_system_variables.h>
#include <station/shell/glyph.h>
#include <station/common/i_application_information.h>
#include <test_support/mqtt/mosquitto_broker.h>
#include <station/configuration/tests/services/mqtt_client_test_fixture.h>
#include <test_support/quick_item_search.h>
#include <station/shell/station_qml_types.h>
#include <test_support/wait_helpers.h>

#include <QAbstractItemModel>
#include <QFont>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Also the value that {{HALVO_SERIAL}} resolves to in the topic previews.
const QString c_serial = QStringLiteral("HC-0042");
const QUrl c_settingsUrl(QStringLiteral("qrc:/view-configuration/service-items/ServiceMqttSettings.qml"));
const QUrl c_pageUrl(QStringLiteral("qrc:/view-configuration/service-items/ServiceMqtt.qml"));
// The account that initTestCase() registers with the broker; a connection test succeeds with this
// pair and is refused with another password.
const QString c_user = QStringLiteral("alice");
const QString c_userPassword = QStringLiteral("Page-Broker-Secret");

//! The first visible item among \a item and its visual descendants whose \a property is \a value.
QQuickItem *findVisibleItemWith(QQuickItem *item, const char *property, const QString &value)
{
    // A hidden item ends the search of its whole branch. Nothing is missed by that, because in Qt
    // Quick a child of a hidden item is not visible either.
    if (!item || !item->isVisible())
        return nullptr;
    // An item without the property yields an invalid QVariant, which reads as an empty string.
    // Search for non-empty values only, or the first visible item lacking the property matches.
    if (item->property(property).toString() == value)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    // Depth first, in child order: a parent is found before its children, and the search stops at
    // the first match.
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findVisibleItemWith(child, property, value))
            return found;
    }
    return nullptr;
}

/*!
 * Stands for the application object of the pages: its system variables
 * are the station's real ones, over this object's serial number; the
 * calls the page makes are recorded in order.
 */
class StandInApplication : public QObject, public IApplicationInformation
{
    Q_OBJECT
    Q_INTERFACES(IApplicationInformation)
    Q_PROPERTY(QObject *systemVariables READ systemVariables CONSTANT)
    Q_PROPERTY(bool isEditorOnly READ isEditorOnly CONSTANT)

public:
    StandInApplication()
        : m_variables(new DSystemVariables(this))
    {
    }

    QString getHalvoSerialNumber() const override { return c_serial; }
    QString version() const override { return QStringLiteral("4.2.0"); }
    QObject *systemVariables() const { return m_variables; }
    bool isEditorOnly() const { return false; }

    // Q_INVOKABLE is what lets QML call these recorders by name. Each call becomes one string,
    // such as "notifyResult(true, text)", so a test compares function and arguments in one go;
    // changing a format here means changing the expected strings too.
    Q_INVOKABLE void notifyResult(bool success, const QString &message)
    {
        calls << QStringLiteral("notifyResult(%1, %2)").arg(success ? "true" : "false", message);
    }
    Q_INVOKABLE void reportServiceError(const QString &service, const QString &message)
    {
        calls << QStringLiteral("reportServiceError(%1, %2)").arg(service, message);
    }
    Q_INVOKABLE void setConfigChanged() { calls << QStringLiteral("setConfigChanged()"); }
    Q_INVOKABLE void suspendApiServer() { calls << QStringLiteral("suspendApiServer()"); }
    Q_INVOKABLE void resumeApiServer() { calls << QStringLiteral("resumeApiServer()"); }

    // Grows across pages within one test; init() empties it between test rows.
    QStringList calls;

private:
    DSystemVariables *m_variables;
};

} // namespace

// Qt Test runs initTestCase() once, then init() and cleanup() around each test function and each
// of its data rows, and cleanupTestCase() at the end. Whatever a test changes outside its own
// locals therefore has to be undone in init() or cleanup().
class TestServiceMqttPage : public MqttClientTestFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void rowsShowTheirTexts_data();
    void rowsShowTheirTexts();
    void controlsShowTheFileAndWriteNothingBack();
    void typingChangesTheSavedFile_data();
    void typingChangesTheSavedFile();
    void keepAliveAndCleanSession();
    void topicPreview_data();
    void topicPreview();
    void topicsOfferTheSystemVariables();
    void rowsFollowTheServiceSwitch();

    void pageOnTheGenericFrame_data();
    void pageOnTheGenericFrame();
    void closingThePageSavesWhatWasTyped();
    void testButtonReportsThroughTheApplication_data();
    void testButtonReportsThroughTheApplication();

private:

    //! Shows the component of \a url in the window; null when it does not load.
    QQuickItem *show(const QUrl &url, const QVariantMap &properties);
    //! Shows the MQTT rows over \a backend in the window.
    QQuickItem *showSettings(BeMqttClient *backend);
    //! Shows the whole MQTT page; returns its own back-end.
    BeMqttClient *showPage();
    //! Destroys the page, as leaving the service does.
    void closePage();
    // Searches the whole window rather than m_page, so it depends on show() having removed the
    // previous page: two pages at once would carry the same object names.
    QQuickItem *item(const QString &name) const { return StationTest::findVisualItem(m_window->contentItem(), name); }
    //! Clicks into \a field, replaces its text with \a text and, with \a commit, commits it with Return.
    void type(QQuickItem *field, const QString &text, bool commit = true);
    void click(QQuickItem *target);

    // Left to the destructor, members go in reverse order, which would destroy the application
    // before the engine that refers to it. cleanupTestCase() therefore resets them by hand.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<StandInApplication> m_application;
    std::unique_ptr<QQuickWindow> m_window;
    // Owns the page. The window's content item is just its visual parent and does not delete it.
    std::unique_ptr<QQuickItem> m_page;
    StationTest::MosquittoBroker m_broker;
};

void TestServiceMqttPage::initTestCase()
{
    // The offscreen platform has no OpenGL: the window draws in software.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    startStation();
    registerStationQmlTypes();
    m_application = std::make_unique<StandInApplication>();
    m_engine = std::make_unique<QQmlEngine>();
    // The context keeps a plain pointer and takes no ownership, so the application object must
    // outlive the engine. Set before any component is created, since the pages look the name up
    // while they load.
    m_engine->rootContext()->setContextProperty(QStringLiteral("application"), m_application.get());
    // The icons of the buttons come from the program's glyph table.
    Glyph *glyphs = Glyph::registerClass(QStringLiteral(":/fonts/"));
    QVERIFY(glyphs);
    m_engine->rootContext()->setContextProperty(QStringLiteral("glyphFont"), glyphs);
    m_window = std::make_unique<QQuickWindow>();
    // Wider than the 1400 that show() gives a page, so the full width of the rows lies within the
    // window and can be clicked.
    m_window->resize(1600, 1000);
    m_window->show();
    // Frames are drawn and show() can wait for them only once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY2(m_broker.addUser(c_user, c_userPassword), qPrintable(m_broker.errorString()));
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
}

void TestServiceMqttPage::init()
{
    // Without the file a new back-end starts from its defaults, which several tests rely on. The
    // result is ignored because the file may not exist yet.
    QFile::remove(configPath());
    m_application->calls.clear();
}

void TestServiceMqttPage::cleanup()
{
    // The page goes here even when a test stopped at a failed check, so the next row starts with
    // an empty window.
    closePage();
    // The override is global to DMqttClient; left in place, it would decide the transport for the
    // tests that follow.
    DMqttClient::clearMqttAvailableOverride();
}

void TestServiceMqttPage::cleanupTestCase()
{
    // The page leaves the window before the window is destroyed, and the engine goes before the
    // application object its context points to.
    m_page.reset();
    m_window.reset();
    m_engine.reset();
    m_application.reset();
    m_broker.stop();
    stopStation();
}

QQuickItem *TestServiceMqttPage::show(const QUrl &url, const QVariantMap &properties)
{
    // The old page goes first, so that a lookup by name cannot find its items instead of the new
    // ones.
    m_page.reset();
    // A qrc URL loads synchronously by default, so the component is ready or in error as soon as
    // it is constructed. The component can be a local: the created object does not depend on its
    // lifetime.
    QQmlComponent component(m_engine.get(), url);
    if (!component.isReady()) {
        qWarning() << component.errorString();
        return nullptr;
    }
    // Works on a copy, in which the fixed width replaces a width the caller may have passed.
    QVariantMap initial = properties;
    initial.insert(QStringLiteral("width"), 1400);
    QObject *object = component.createWithInitialProperties(initial);
    auto *page = qobject_cast<QQuickItem *>(object);
    // Reached both when creation failed and when the root object is no QQuickItem. In the second
    // case the object exists and has to be deleted here; in the first, deleting null does nothing.
    if (!page) {
        qWarning() << component.errorString();
        delete object;
        return nullptr;
    }
    // Keeps the QML garbage collector away from the page, because m_page deletes it.
    QQmlEngine::setObjectOwnership(page, QQmlEngine::CppOwnership);
    page->setParentItem(m_window->contentItem());
    // A component that brings no height of its own gets the window's, 1000; one with a height
    // keeps it.
    if (page->height() <= 0)
        page->setHeight(m_window->height());
    m_page.reset(page);
    // The columns place their rows when the window polishes before a frame.
    QSignalSpy frames(m_window.get(), &QQuickWindow::frameSwapped);
    m_window->update();
    if (!frames.wait(StationTest::c_eventuallyMs))
        qWarning("The window drew no frame");
    return page;
}

QQuickItem *TestServiceMqttPage::showSettings(BeMqttClient *backend)
{
    // The property is passed as a QObject pointer and the caller stays the owner of the back-end.
    return show(c_settingsUrl, { { QStringLiteral("backend"), QVariant::fromValue<QObject *>(backend) } });
}

BeMqttClient *TestServiceMqttPage::showPage()
{
    // No back-end is passed in; the one the page made is read from its property. Null means that
    // the page did not load or holds another type. Use the pointer only until closePage().
    QQuickItem *page = show(c_pageUrl, {});
    return page ? qobject_cast<BeMqttClient *>(page->property("backend").value<QObject *>()) : nullptr;
}

void TestServiceMqttPage::closePage()
{
    // Deletes the page at once rather than through the event loop, so its closing work has run
    // when this call returns and a test can read the file straight away.
    m_page.reset();
    // What the page left for later deletion goes with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestServiceMqttPage::click(QQuickItem *target)
{
    // A failed check returns from this helper only. The calling test runs on, already marked as
    // failed.
    QVERIFY(target);
    QVERIFY(target->isVisible() && target->isEnabled());
    // Scene coordinates are window coordinates: an item of 200 by 40 at (100, 50) is clicked at
    // (200, 70).
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void TestServiceMqttPage::type(QQuickItem *field, const QString &text, bool commit)
{
    click(field);
    // Key events go to the window, which passes them to the item with the focus, so typing must
    // wait until an item has it.
    QTRY_VERIFY(m_window->activeFocusItem() != nullptr);
    // Selecting everything first makes this a replacement; otherwise the new text would join what
    // the field already shows.
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_window.get(), Qt::Key_Delete);
    // One key click per character, as a user types. toLatin1() gives 0 for a character outside
    // Latin-1, so the text must stay within that set.
    for (const QChar character : text)
        QTest::keyClick(m_window.get(), character.toLatin1());
    // Without Return the text stays typed but uncommitted, the state
    // closingThePageSavesWhatWasTyped() needs.
    if (commit)
        QTest::keyClick(m_window.get(), Qt::Key_Return);
}

void TestServiceMqttPage::rowsShowTheirTexts_data()
{
    // No translation is loaded: each text shows as its identifier.
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("id");
    QTest::newRow("client id") << "text" << "ServiceMqtt_Client_ID";
    QTest::newRow("login") << "text" << "ServiceMqtt_Login";
    QTest::newRow("user name") << "title" << "ServiceMqtt_Username";
    QTest::newRow("password") << "title" << "ServiceMqtt_Password";
    QTest::newRow("keep-alive") << "text" << "ServiceMqtt_Keep_Alive";
    QTest::newRow("clean session") << "text" << "ServiceMqtt_Clean_Session";
    QTest::newRow("root topic") << "text" << "ServiceMqtt_Root_Topic";
    QTest::newRow("root topic's example") << "placeholderText" << "ServiceMqtt_Root_Topic_Placeholder";
    QTest::newRow("command topic") << "text" << "ServiceMqtt_Command_Topic";
    QTest::newRow("response topic") << "text" << "ServiceMqtt_Response_Topic";
    QTest::newRow("accepted senders") << "text" << "ServiceMqtt_Accepted_Senders";
}

void TestServiceMqttPage::rowsShowTheirTexts()
{
    QFETCH(QString, property);
    QFETCH(QString, id);
    BeMqttClient backend;
    QVERIFY(showSettings(&backend));
    // The item must be visible as well as carry the text, so a row that exists but is hidden fails
    // here.
    QVERIFY2(findVisibleItemWith(m_page.get(), qPrintable(property), id), qPrintable(id));
}

void TestServiceMqttPage::controlsShowTheFileAndWriteNothingBack()
{
    {
        // A first back-end writes the file and is gone at the end of the block; the one under test
        // then has to get its values from the file.
        BeMqttClient client;
        client.setServerAddress(QStringLiteral("broker.plant"));
        client.setClientId(QStringLiteral("station-12"));
        client.setUsername(QStringLiteral("alice"));
        client.setPassword(QStringLiteral("secret"));
        client.setKeepAlive(45);
        client.setCleanSession(false);
        client.setRootTopic(QStringLiteral("FACTORY/{{HALVO_SERIAL}}"));
        client.setAcceptedSenders({ QStringLiteral("mes-1"), QStringLiteral("mes-2") });
        client.saveConfiguration();
    }
    const QByteArray bytes = readBytes();
    QFile file(configPath());
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Moves the file's time ten seconds back. A rewrite with the same bytes would set the current
    // time, and the gap makes it show even on a file system with coarse time stamps. Setting the
    // time needs the file open, hence the ReadWrite above.
    const QDateTime stamped = QFileInfo(configPath()).fileTime(QFileDevice::FileModificationTime).addSecs(-10);
    QVERIFY(file.setFileTime(stamped, QFileDevice::FileModificationTime));
    file.close();

    BeMqttClient backend;
    // Watches from before the controls exist, so a control that writes its initial value back
    // while loading is counted.
    QSignalSpy changed(&backend, &BeServiceBase::configurationChanged);
    QVERIFY(showSettings(&backend));
    QCOMPARE(item(QStringLiteral("ServiceMqtt_clientId"))->property("text").toString(), QStringLiteral("station-12"));
    QCOMPARE(item(QStringLiteral("ServiceMqtt_username"))->property("text").toString(), QStringLiteral("alice"));
    QCOMPARE(item(QStringLiteral("ServiceMqtt_password"))->property("text").toString(), QStringLiteral("secret"));
    QCOMPARE(item(QStringLiteral("ServiceMqtt_keepAlive"))->property("value").toInt(), 45);
    QCOMPARE(item(QStringLiteral("ServiceMqtt_cleanSession"))->property("checked").toBool(), false);
    QCOMPARE(item(QStringLiteral("ServiceMqtt_rootTopic_input"))->property("text").toString(),
        QStringLiteral("FACTORY/{{HALVO_SERIAL}}"));
    // The command topic was not set above, so this is the default.
    QCOMPARE(item(QStringLiteral("ServiceMqtt_commandTopic_input"))->property("text").toString(),
        QStringLiteral("COMMAND"));
    // The list is shown as one line, joined with a comma and a space.
    QCOMPARE(item(QStringLiteral("ServiceMqtt_acceptedSenders"))->property("text").toString(),
        QStringLiteral("mes-1, mes-2"));

    // Showing the values wrote none back: no change, and the file stays as it was.
    QCOMPARE(changed.count(), 0);
    // Saving without a change must not touch the file: the bytes and the time stamp set above both
    // have to survive.
    backend.saveConfiguration();
    QCOMPARE(readBytes(), bytes);
    QCOMPARE(QFileInfo(configPath()).fileTime(QFileDevice::FileModificationTime), stamped);
}

void TestServiceMqttPage::typingChangesTheSavedFile_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("key");
    // A QJsonValue column lets the plain strings and the array of senders share one comparison.
    QTest::addColumn<QJsonValue>("saved");

    QTest::newRow("client id") << "ServiceMqtt_clientId" << "station-7" << "clientId" << QJsonValue("station-7");
    QTest::newRow("user name") << "ServiceMqtt_username" << "carol" << "username" << QJsonValue("carol");
    QTest::newRow("root topic as typed") << "ServiceMqtt_rootTopic_input" << "PLANT" << "rootTopic"
                                         << QJsonValue("PLANT");
    QTest::newRow("command topic") << "ServiceMqtt_commandTopic_input" << "CMD" << "commandTopic"
                                   << QJsonValue("CMD");
    QTest::newRow("response topic") << "ServiceMqtt_responseTopic_input" << "ANSWER" << "responseTopic"
                                    << QJsonValue("ANSWER");
    // The text is split at commas, each part is trimmed and blank parts are dropped: "mes-1,
    // ,mes-2 " has three parts and leaves two senders.
    QTest::newRow("accepted senders, comma-separated")
        << "ServiceMqtt_acceptedSenders" << "mes-1, ,mes-2 " << "acceptedSenders"
        << QJsonValue(QJsonArray({ QStringLiteral("mes-1"), QStringLiteral("mes-2") }));
}

void TestServiceMqttPage::typingChangesTheSavedFile()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, key);
    QFETCH(QJsonValue, saved);

    BeMqttClient backend;
    QSignalSpy changed(&backend, &BeServiceBase::configurationChanged);
    QVERIFY(showSettings(&backend));
    type(item(field), typed);
    // The commit reaches the back-end through the control, so the save waits for the change;
    // saving earlier could write the old value.
    QTRY_VERIFY(changed.count() > 0);
    backend.saveConfiguration();
    QCOMPARE(readConfig().value(key), saved);
}

void TestServiceMqttPage::keepAliveAndCleanSession()
{
    BeMqttClient backend;
    QVERIFY(showSettings(&backend));
    QQuickItem *spin = item(QStringLiteral("ServiceMqtt_keepAlive"));
    QVERIFY(spin);
    // The keep-alive of MQTT is a 16-bit number of seconds, which gives the upper limit; 0 turns
    // it off.
    QCOMPARE(spin->property("to").toInt(), 65535);
    QCOMPARE(spin->property("from").toInt(), 0);
    QCOMPARE(spin->property("decimals").toInt(), 0);
    // Searched for inside the spin box, so that the button of another one cannot be taken. With no
    // file the box starts at its default, and one press must bring the back-end to 16.
    click(StationTest::findVisualItem(spin, QStringLiteral("spinBoxIncrease")));
    QTRY_COMPARE(backend.keepAlive(), 16);

    // One click has to end at false, so the default is on.
    click(item(QStringLiteral("ServiceMqtt_cleanSession")));
    QTRY_COMPARE(backend.cleanSession(), false);

    // The password field hides what is typed; the back-end gets it in clear, the file scrambled.
    QQuickItem *password = item(QStringLiteral("ServiceMqtt_password"));
    QVERIFY(password->property("passwordMode").toBool());
    type(password, QStringLiteral("Typed-Secret"));
    QTRY_COMPARE(backend.password(), QStringLiteral("Typed-Secret"));

    backend.saveConfiguration();
    const QJsonObject json = readConfig();
    QCOMPARE(json.value(QStringLiteral("keepAlive")).toInt(), 16);
    // The fallback is true, so a missing key fails the comparison; only a stored false passes.
    QCOMPARE(json.value(QStringLiteral("cleanSession")).toBool(true), false);
    QCOMPARE(DPasswordCrypto::decrypt(json.value(QStringLiteral("password")).toString(), false),
        QStringLiteral("Typed-Secret"));
    // Looks at the raw bytes, so the clear text may not appear under another key either.
    QVERIFY(!readBytes().contains("Typed-Secret"));

    // A later load reaches the controls.
    writeConfig(R"({"enabled": true, "keepAlive": 90, "cleanSession": true})");
    backend.loadConfiguration();
    QTRY_COMPARE(spin->property("value").toInt(), 90);
    QTRY_COMPARE(item(QStringLiteral("ServiceMqtt_cleanSession"))->property("checked").toBool(), true);
}

void TestServiceMqttPage::topicPreview_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("preview");

    // The preview is an arrow, a space and the topic with its variables replaced:
    // "FACTORY/{{HALVO_SERIAL}}" becomes "FACTORY/HC-0042" behind the arrow.
    QTest::newRow("the serial resolved") << "ServiceMqtt_rootTopic" << "FACTORY/{{HALVO_SERIAL}}" << true
                                         << QStringLiteral("\u2192 FACTORY/") + c_serial;
    // The preview column is not compared when nothing is shown.
    QTest::newRow("no variable, no preview") << "ServiceMqtt_commandTopic" << "CMD" << false << "";
    QTest::newRow("an unknown variable stays") << "ServiceMqtt_responseTopic" << "R/{{NOPE}}" << true
                                               << QStringLiteral("\u2192 R/{{NOPE}}");
}

void TestServiceMqttPage::topicPreview()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, shown);
    QFETCH(QString, preview);

    BeMqttClient backend;
    QVERIFY(showSettings(&backend));
    // The column holds the common stem of two object names: the editable field and the line below
    // it.
    QQuickItem *input = item(field + QStringLiteral("_input"));
    QQuickItem *line = item(field + QStringLiteral("_preview"));
    QVERIFY(input);
    QVERIFY(line);
    type(input, typed);
    QTRY_COMPARE(input->property("text").toString(), typed);
    // Checked without waiting: once the field has its text, the preview must already have
    // followed.
    QCOMPARE(line->isVisible(), shown);
    if (shown) {
        QCOMPARE(line->property("text").toString(), preview);
        // A long topic loses its middle, not its end; in italics it reads as no input.
        QCOMPARE(line->property("elide").toInt(), int(Qt::ElideMiddle));
        QVERIFY(line->property("font").value<QFont>().italic());
        // Under the field, in the fields' column, not under the label.
        QCOMPARE(line->mapToScene(QPointF()).x(), input->mapToScene(QPointF()).x());
    }
}

void TestServiceMqttPage::topicsOfferTheSystemVariables()
{
    BeMqttClient backend;
    QVERIFY(showSettings(&backend));
    auto *variables = qobject_cast<DSystemVariables *>(m_application->systemVariables());
    QVERIFY(variables);
    for (const QString &name :
        { QStringLiteral("ServiceMqtt_rootTopic_input"), QStringLiteral("ServiceMqtt_commandTopic_input"),
            QStringLiteral("ServiceMqtt_responseTopic_input") }) {
        QQuickItem *input = item(name);
        QVERIFY2(input, qPrintable(name));
        QQuickItem *menu = StationTest::findVisualItem(input, QStringLiteral("insertVariableItem"));
        QVERIFY(menu);
        QVERIFY(menu->isVisible());
        // Compares pointers: the menus of the three topics have to offer the same model object,
        // the one of the application's system variables.
        QCOMPARE(menu->property("model").value<QObject *>(), variables->getStaticVariables());
        QVERIFY(menu->property("hasVariables").toBool());
    }

    // A variable picked from the root topic's menu goes into the topic.
    QQuickItem *input = item(QStringLiteral("ServiceMqtt_rootTopic_input"));
    type(input, QStringLiteral("LINE/"));
    QQuickItem *menu = StationTest::findVisualItem(input, QStringLiteral("insertVariableItem"));
    // Calls the menu's method by name, as a pick would, with the bare variable name. The braces
    // are added on the way: "LINE/" becomes "LINE/{{HALVO_SERIAL}}". The call returns false if the
    // menu has no such method.
    QVERIFY(QMetaObject::invokeMethod(menu, "insertText", Q_ARG(QString, QStringLiteral("HALVO_SERIAL"))));
    QTRY_COMPARE(backend.rootTopic(), QStringLiteral("LINE/{{HALVO_SERIAL}}"));
    // The typed "LINE/" holds no variable, so the preview appears only through the insertion.
    QTRY_VERIFY(item(QStringLiteral("ServiceMqtt_rootTopic_preview"))->isVisible());
}

void TestServiceMqttPage::rowsFollowTheServiceSwitch()
{
    BeMqttClient backend;
    QVERIFY(showSettings(&backend));
    const QStringList controls { QStringLiteral("ServiceMqtt_clientId"), QStringLiteral("ServiceMqtt_username"),
        QStringLiteral("ServiceMqtt_password"), QStringLiteral("ServiceMqtt_keepAlive"),
        QStringLiteral("ServiceMqtt_cleanSession"), QStringLiteral("ServiceMqtt_rootTopic_input"),
        QStringLiteral("ServiceMqtt_commandTopic_input"), QStringLiteral("ServiceMqtt_responseTopic_input"),
        QStringLiteral("ServiceMqtt_acceptedSenders") };
    // Confirms the starting state; without it, controls that are disabled from the outset would
    // pass the second loop.
    for (const QString &name : controls)
        QVERIFY2(item(name)->isEnabled(), qPrintable(name));
    backend.setServiceEnabled(false);
    // isEnabled() also counts disabled ancestors, so it does not matter whether the switch
    // disables each row or their container.
    for (const QString &name : controls)
        QVERIFY2(!item(name)->isEnabled(), qPrintable(name));
    // The values stay on screen.
    QCOMPARE(item(QStringLiteral("ServiceMqtt_commandTopic_input"))->property("text").toString(),
        QStringLiteral("COMMAND"));
}

void TestServiceMqttPage::pageOnTheGenericFrame_data()
{
    // The other columns say whether the certificate list and the package row are visible in that
    // mode.
    QTest::addColumn<int>("tlsMode");
    QTest::addColumn<bool>("certificates");
    QTest::addColumn<bool>("package");
    // A client: the broker's CA from TLS on, its own package with mutual TLS only.
    QTest::newRow("no TLS") << 0 << false << false;
    QTest::newRow("TLS") << 1 << true << false;
    QTest::newRow("mutual TLS") << 2 << true << true;
}

void TestServiceMqttPage::pageOnTheGenericFrame()
{
    QFETCH(int, tlsMode);
    BeMqttClient *backend = showPage();
    QVERIFY(backend);
    QCOMPARE(backend->objectName(), QStringLiteral("ServiceMqtt.be"));
    QCOMPARE(m_page->objectName(), QStringLiteral("ServiceMqtt"));
    QCOMPARE(m_page->property("helpPageId").toString(), QStringLiteral("ConfiguationServices_mqtt_client"));
    QCOMPARE(m_page->property("serviceTitle").toString(), QStringLiteral("ServiceMqtt_Title"));
    QCOMPARE(m_page->property("helpTitle").toString(), QStringLiteral("ServiceMqtt_Title"));
    QCOMPARE(m_page->property("helpDescription").toString(), QStringLiteral("ServiceMqtt_HelpDesc"));

    QQuickItem *address = item(QStringLiteral("ServiceServerAddress"));
    QVERIFY(address && address->isVisible());
    QCOMPARE(address->property("label").toString(), QStringLiteral("ServiceMqtt_Broker"));
    // The frame still contains the row for a listening port, as the lookup finds it; for this
    // client it has to be hidden.
    QVERIFY(!item(QStringLiteral("ServiceListenPort"))->isVisible());
    QQuickItem *tls = item(QStringLiteral("ServiceTlsMode"));
    QVERIFY(tls && tls->isVisible());

    // The client's own rows come below the security rows.
    QQuickItem *settings = item(QStringLiteral("ServiceMqttSettings"));
    QVERIFY(settings && settings->isVisible());
    QVERIFY(settings->mapToScene(QPointF()).y() > tls->mapToScene(QPointF()).y());

    // Changed on the open page: the certificate rows must follow the back-end without the page
    // being shown again.
    backend->setTlsMode(tlsMode);
    // QTEST compares with the data column of the given name, so these two columns need no QFETCH.
    QTEST(item(QStringLiteral("ServiceCertificatesList"))->isVisible(), "certificates");
    QTEST(item(QStringLiteral("ServiceP12Package"))->isVisible(), "package");
}

void TestServiceMqttPage::closingThePageSavesWhatWasTyped()
{
    writeConfig(R"({"enabled": true, "serverAddress": "broker.plant"})");
    BeMqttClient *backend = showPage();
    QVERIFY(backend);
    // Opening a page on an existing file must not announce a change.
    QCOMPARE(m_application->calls.count(QStringLiteral("setConfigChanged()")), 0);
    type(item(QStringLiteral("ServiceMqtt_commandTopic_input")), QStringLiteral("CMD"));
    QTRY_COMPARE(backend->commandTopic(), QStringLiteral("CMD"));
    QVERIFY(m_application->calls.contains(QStringLiteral("setConfigChanged()")));
    // Still within the pause before its commit when the page goes.
    QQuickItem *clientId = item(QStringLiteral("ServiceMqtt_clientId"));
    type(clientId, QStringLiteral("station-typed"), false);
    // Makes sure the text is still uncommitted. Had it been committed by now, the close below
    // would no longer prove that pending input is saved.
    QVERIFY(clientId->property("isCommitPending").toBool());
    closePage();

    // No save is requested by the test itself; both values can have reached the file only through
    // the page. One was committed, the other was still pending.
    const QJsonObject json = readConfig();
    QCOMPARE(json.value(QStringLiteral("commandTopic")).toString(), QStringLiteral("CMD"));
    QCOMPARE(json.value(QStringLiteral("clientId")).toString(), QStringLiteral("station-typed"));

    // Opening and closing again without an edit leaves the file as it is.
    const QByteArray bytes = readBytes();
    QVERIFY(showPage());
    QCOMPARE(item(QStringLiteral("ServiceMqtt_clientId"))->property("text").toString(),
        QStringLiteral("station-typed"));
    closePage();
    QCOMPARE(readBytes(), bytes);
}

void TestServiceMqttPage::testButtonReportsThroughTheApplication_data()
{
    QTest::addColumn<bool>("transport");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("result");
    // No translation is loaded: each verdict is the identifier of its text.
    QTest::newRow("right credentials")
        << true << c_userPassword
        << QStringLiteral("notifyResult(true, %1)").arg(qtTrId("BeMqttClient_Connection_successful"));
    QTest::newRow("wrong password")
        << true << "guess"
        << QStringLiteral("notifyResult(false, %1)").arg(qtTrId("BeMqttClient_Broker_refused_connection"));
    QTest::newRow("no transport in this build")
        << false << c_userPassword
        << QStringLiteral("notifyResult(false, %1)").arg(qtTrId("BeMqttClient_MQTT_not_available"));
}

void TestServiceMqttPage::testButtonReportsThroughTheApplication()
{
    QFETCH(bool, transport);
    QFETCH(QString, password);
    QFETCH(QString, result);
    // Set before the page creates its back-end, and taken back in cleanup() even if a check below
    // fails.
    DMqttClient::overrideMqttAvailable(transport);
    BeMqttClient *backend = showPage();
    QVERIFY(backend);
    // These values go straight to the back-end, as the subject here is the button and its report,
    // not the fields.
    backend->setServerAddress(QStringLiteral("127.0.0.1"));
    backend->setPort(m_broker.port());
    backend->setUsername(c_user);
    backend->setPassword(password);
    // The setters above may have recorded calls of their own; counting starts from here.
    m_application->calls.clear();

    QQuickItem *button = item(QStringLiteral("testButton"));
    QVERIFY(button);
    // The second press shows that a finished test leaves the page ready for another. The list is
    // not cleared in between, so the same result has to be there once after the first press and
    // twice after the second.
    for (int press = 0; press < 2; ++press) {
        // The button is usable again once the result is out.
        QTRY_VERIFY(button->isEnabled());
        click(button);
        QVERIFY(StationTest::waitUntil([&] { return m_application->calls.count(result) == press + 1; }));
        // The result can be out before the back-end has finished; the next press waits for that
        // end.
        QTRY_VERIFY(!backend->isTestRunning());
    }
    // Counts every notifyResult entry whatever its arguments, so an extra report with a different
    // verdict fails here.
    QCOMPARE(m_application->calls.filter(QStringLiteral("notifyResult")).size(), 2);
}

// The test classes are defined in a .cpp file, so their moc output has to be included at its end;
// without it the meta-object code of the Q_OBJECT classes is not built in.
QTEST_MAIN(TestServiceMqttPage)
#include "tst_service_mqtt_page.moc"

