/*
 * Runs the API server and syslog configuration pages in one shared window and compares three
 * things: what the controls show, what the back-end holds and what stands in the JSON
 * configuration file. A test usually writes the file, opens a page with openPage() or
 * openInlinePage(), acts through click() and then compares; saved values are read after
 * closePage(), because destroying the page is what writes them. ApplicationRecorder is given to
 * QML as "application" and keeps the names of the calls in one ordered list, so order can be
 * checked as well as occurrence. Files and recorder are reset before each data row and the page is
 * destroyed after it. Items are looked up by objectName, so renaming one in the QML breaks the
 * tests that use it.
 */
#include <station/configuration/services/be_api_server.h>
#include <station/configuration/services/be_service_base.h>
#include <station/configuration/services/be_syslog_client.h>
#include <comm/d_certificate_data.h>
#include <configuration/folder.h>
#include <station/shell/glyph.h>
#include <station/configuration/tests/services/service_test_fixture.h>
#include <station/shell/station_qml_types.h>
#include <test_support/free_ports.h>
#include <test_support/wait_helpers.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSValue>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTcpServer>
#include <QTest>

#include <functional>
#include <memory>

namespace {

const QString c_apiServerPage = QStringLiteral("qrc:/view-configuration/service-items/ServiceApiServer.qml");
const QString c_syslogPage = QStringLiteral("qrc:/view-configuration/service-items/ServiceSyslog.qml");
// The back-ends load and save under these names in the configuration folder. With another name
// here a page would open on its defaults instead of the settings the test wrote.
const QString c_apiServerFile = QStringLiteral("config_api_server.json");
const QString c_syslogFile = QStringLiteral("config_syslog_client.json");

/*!
 * The application object as the service pages see it: it records, in
 * order, the calls the pages make of it.
 */
class ApplicationRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isEditorOnly READ isEditorOnly NOTIFY isEditorOnlyChanged)

public:
    // Arguments of one notifyResult() call. They are kept apart from the list of call names, so
    // that a test can compare the sequence of calls as plain strings and still look at the
    // outcome.
    struct Result
    {
        bool success;
        QString message;
    };

    bool isEditorOnly() const { return m_editorOnly; }
    // Emits even when the value stays the same, so bindings in an open page are evaluated again on
    // every call.
    void setEditorOnly(bool editorOnly)
    {
        m_editorOnly = editorOnly;
        emit isEditorOnlyChanged();
    }

    // Empties the recorded lists only: the editor flag and onResume stay.
    // apiServerPageLeavesTheLiveServerServing() depends on that, as it installs its hook first and
    // clears afterwards; init() resets the other two itself.
    void clear()
    {
        calls.clear();
        results.clear();
        errors.clear();
    }

    Q_INVOKABLE void notifyResult(bool success, const QString &message)
    {
        calls << QStringLiteral("notifyResult");
        results << Result { success, message };
    }
    //! The widgets write their own errors here.
    Q_INVOKABLE void log(const QString &line) { qInfo("%s", qPrintable(line)); }

    // Names in order of arrival, without arguments. log() adds nothing here, so a message written
    // by a widget does not upset the tests that compare the whole list exactly.
    QStringList calls;
    QList<Result> results;
    // One entry for each reported error, holding the service name at index 0 and the message at
    // index 1.
    QList<QStringList> errors;
    //! Runs at resumeApiServer(), so that a test can see the files at that moment.
    std::function<void()> onResume;

public slots:
    void setConfigChanged() { calls << QStringLiteral("setConfigChanged"); }
    void reportServiceError(const QString &serviceName, const QString &errorMessage)
    {
        calls << QStringLiteral("reportServiceError");
        errors << QStringList { serviceName, errorMessage };
    }
    void suspendApiServer() { calls << QStringLiteral("suspendApiServer"); }
    // The name is recorded before the hook runs. The hook is called directly, inside the page's
    // own call, so it sees files and ports exactly as they are at that point of a self-test or of
    // the page's destruction.
    void resumeApiServer()
    {
        calls << QStringLiteral("resumeApiServer");
        // Most tests install no hook, and calling an empty std::function would throw.
        if (onResume)
            onResume();
    }

signals:
    void isEditorOnlyChanged();

private:
    bool m_editorOnly = false;
};

//! Hands \a file to \a selector as the station's file browser does when the operator picks it.
bool browserSelects(QQuickItem *selector, const QFileInfo &file)
{
    // For a file /tmp/a/ca.crt the entries are, in order, "/tmp/a/ca.crt", "ca.crt" and "/tmp/a".
    // The keys are read by the QML selector, so they have to match its spelling.
    const QVariant picked = QVariantMap { { QStringLiteral("fFPth"), file.absoluteFilePath() },
        { QStringLiteral("name"), file.fileName() }, { QStringLiteral("fPath"), file.absolutePath() } };
    // An untyped QML function takes and returns QVariant, which is why both arguments are wrapped
    // that way. The result is false for a null selector, a selector without the function, or a
    // refusal by the selector itself. True only means that the selector took the choice: a missing
    // file is taken here and refused later by the back-end.
    QVariant taken;
    return selector
        && QMetaObject::invokeMethod(selector, "processBrowserSelection", Q_RETURN_ARG(QVariant, taken),
            Q_ARG(QVariant, picked))
        && taken.toBool();
}

//! The item named \a name below \a root, in the object tree or in the visual one (where a Repeater's items are).
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    // findChild() follows QObject parents at any depth and is tried first. The root itself is not
    // tested, and it must not be null. The first match wins, so a name used in several rows, such
    // as "testButton" or "portSpinBox", needs a narrower root.
    if (auto *found = root->findChild<QQuickItem *>(name))
        return found;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == name)
            return child;
        // The recursion repeats both searches from each visual child, so an item below a
        // Repeater's delegate is reached even though no QObject parent links it to the page.
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// The service pages as the operator uses them: the program's QML from the
// resources, offscreen, over the real back-ends and their configuration
// files, driven by mouse clicks, with a recording application object.
class TestServicePages : public ServiceTestFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls these four by name: initTestCase() and cleanupTestCase() once around the whole
    // run, init() and cleanup() around each test function, and around each row where there is a
    // data table.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // A slot with the "_data" suffix fills the table for the slot of the same name without it. The
    // pair is matched by name, so both have to be renamed together.
    void rowsFollowRoleAndTlsMode_data();
    void rowsFollowRoleAndTlsMode();
    void selfSignedBoxOnlyInTheEditor_data();
    void selfSignedBoxOnlyInTheEditor();
    void uncheckingEnableDisablesEverySettingsRow();
    void contentTallerThanThePageScrolls();
    void backendErrorShowsAndReachesTheApplication();
    void apiServerPageLeavesTheLiveServerServing();
    void liveServerConnectionsGoWithThePage();
    void unchangedConfigurationKeepsTheFile_data();
    void unchangedConfigurationKeepsTheFile();
    void syslogProtocolClickIsSavedOnClose();
    void addressTypedJustBeforeClosingIsSaved();
    void testButtonReportsTheResult();
    void apiServerSelfTestFromThePage();
    void closingDuringASelfTestFreesThePortForTheLiveServer();
    void clearingThePackageDropsItFromTheBackend();
    void certificatesListCommandsReachTheBackend();
    void doubleClickReloadsACertificateUnlessReadOnly_data();
    void doubleClickReloadsACertificateUnlessReadOnly();
    void pagesCarryTheirTitleAndHelp_data();
    void pagesCarryTheirTitleAndHelp();
    void outsideValuesReachTheControls_data();
    void outsideValuesReachTheControls();
    void addressFieldKeepsWhatIsBeingTyped();
    void portSpinBoxesKeepToTheValidRange_data();
    void portSpinBoxesKeepToTheValidRange();
    void customizeRowFollowsThePageFlags_data();
    void customizeRowFollowsThePageFlags();
    void specificContentNeedsABackend_data();
    void specificContentNeedsABackend();
    void specificContentIsDisabledOnlyByARunningTest();
    void listCommandsHideTheLastError_data();
    void listCommandsHideTheLastError();
    void certificatesListShowsFileExpiryAndFingerprint();
    void fileSelectorsBrowseTheServiceFolder();
    void packageSelectorFollowsABackendSetLater();

private:
    QString configPath(const QString &fileName) const { return QDir(m_configDir).filePath(fileName); }
    // Has to be called before the page is opened, because the back-end takes its settings from the
    // file when it is created.
    void writeConfig(const QString &fileName, const QJsonObject &json) const;
    QJsonObject readConfig(const QString &fileName) const;

    //! Opens the page of \a url in the window; null (and a failed test) when it cannot be made.
    QQuickItem *openPage(const QString &url);
    //! Opens a page written by the test, in the folder of the service pages.
    QQuickItem *openInlinePage(const QByteArray &qml);
    // Shared last step of both open functions. The component may be a local of the caller, since
    // the item it makes does not need it afterwards.
    QQuickItem *createPage(QQmlComponent &component);
    void closePage();
    BeServiceBase *backend() const;
    //! The item named \a name, looked for in the item named \a within when given.
    QQuickItem *item(const QString &name, const QString &within = QString()) const;
    //! Scrolls \a target into the page's view and clicks its centre.
    void click(QQuickItem *target);
    //! Puts a copy of the test CA in the syslog client's certificates folder, as "plant-ca.crt".
    QString installSyslogCa() const;
    //! Opens the syslog page on "10.0.0.5" and types \a text over the address; null when it could not.
    QQuickItem *typeServerAddress(const QByteArray &text);

    // One engine serves the whole run, so the context properties set in initTestCase() reach each
    // page. Members are destroyed in reverse order of declaration, which lets the engine outlive
    // the window and the items in it.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    ApplicationRecorder m_application;
    // Owned by the test through this raw pointer. Placing the page in the window sets only its
    // visual parent, so the window does not delete it; closePage() does.
    QQuickItem *m_page = nullptr;
};

// Replaces the whole file; keys that are left out are for the back-end to fill in. A failed check
// in here marks the running test as failed but returns only from this helper, not from the test.
void TestServicePages::writeConfig(const QString &fileName, const QJsonObject &json) const
{
    QFile file(configPath(fileName));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray bytes = QJsonDocument(json).toJson();
    // The file is closed by its destructor on return, so the bytes are on disk before the page is
    // opened.
    QCOMPARE(file.write(bytes), bytes.size());
}

// Gives an empty object when the file is missing or does not hold a JSON object. A number read
// from it then comes out as 0 and a string as empty, so a comparison with 0 or with an empty
// string does not tell a missing file from a stored value.
QJsonObject TestServicePages::readConfig(const QString &fileName) const
{
    QFile file(configPath(fileName));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// The old page goes first, so that it has saved its settings and called the application before the
// new one reads anything. A page from the resources loads synchronously, which is why it can be
// created at once.
QQuickItem *TestServicePages::openPage(const QString &url)
{
    closePage();
    QQmlComponent component(&m_engine, QUrl(url));
    return createPage(component);
}

// The URL names no existing resource. It serves as the base for resolving types, which lets the
// inline text use ServiceItemBase and ServiceSyslog without an import.
QQuickItem *TestServicePages::openInlinePage(const QByteArray &qml)
{
    closePage();
    QQmlComponent component(&m_engine);
    // Beside the pages, so that they are found by name.
    component.setData(qml, QUrl(QStringLiteral("qrc:/view-configuration/service-items/InlinePage.qml")));
    return createPage(component);
}

QQuickItem *TestServicePages::createPage(QQmlComponent &component)
{
    // Sized before it completes, as a loader places it.
    QObject *made = component.beginCreate(m_engine.rootContext());
    // The cast gives null both when the QML does not compile and when its root is no visual item.
    // In the second case the object exists and has to be deleted here; in the first the delete
    // acts on null and does nothing.
    m_page = qobject_cast<QQuickItem *>(made);
    if (!m_page) {
        qWarning("%s", qPrintable(component.errorString()));
        delete made;
        return nullptr;
    }
    // Between beginCreate() and completeCreate() the page gets its window and size, so completion
    // handlers already see the final geometry. Every successful beginCreate() has to be followed
    // by completeCreate(), or the page stays half initialised.
    m_page->setParentItem(m_window->contentItem());
    m_page->setSize(m_window->size());
    component.completeCreate();
    return m_page;
}

// The direct delete makes the save and the resume call happen before this function returns, so a
// test can check both on its next line. Calling it without a page is harmless. Pointers taken
// earlier from item() or from backend(), where the page owns its back-end, dangle afterwards.
void TestServicePages::closePage()
{
    delete m_page;
    m_page = nullptr;
    // Objects released with deleteLater() would otherwise wait for an event loop and might still
    // be there when the next page opens. A null receiver means the pending deletions of all
    // objects are carried out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Null without a page, with a page whose "backend" property is unset, and for an object of another
// type. Tests use the result directly once openPage() has succeeded.
BeServiceBase *TestServicePages::backend() const
{
    return m_page ? qobject_cast<BeServiceBase *>(m_page->property("backend").value<QObject *>()) : nullptr;
}

// When the scope is named but not found the result is null; it does not fall back to the whole
// page, as that could pick an item of the same name from another row.
QQuickItem *TestServicePages::item(const QString &name, const QString &within) const
{
    if (!m_page)
        return nullptr;
    QQuickItem *scope = within.isEmpty() ? m_page : findItem(m_page, within);
    return scope ? findItem(scope, name) : nullptr;
}

void TestServicePages::click(QQuickItem *target)
{
    QVERIFY(target);
    // An invisible item still has a position, and a click there would land on whatever is drawn in
    // its place. Being disabled is deliberately not checked, because some tests click a disabled
    // control to show that nothing happens.
    QVERIFY2(target->isVisible(), qPrintable(target->objectName()));
    // A frame lays the positioners out, which they do only before drawing.
    m_window->grabWindow();
    auto *flickable = m_page->findChild<QQuickItem *>(QStringLiteral("serviceFlickable"));
    QVERIFY(flickable);
    // The Flickable moves this inner item when it scrolls, so a rectangle measured in it does not
    // depend on the current scroll position and can be compared with contentY directly.
    auto *content = flickable->property("contentItem").value<QQuickItem *>();
    const QRectF inContent = target->mapRectToItem(content, QRectF(0, 0, target->width(), target->height()));
    const qreal viewHeight = flickable->height();
    const qreal contentY = flickable->property("contentY").toReal();
    // Scrolls only when the target is not wholly in view, and then puts its top a quarter of the
    // view down. With a view of 400 at contentY 0, a target from 900 to 930 gives 900 - 100 = 800
    // and appears 100 below the top. A target at 50 would give -50, which is raised to 0.
    if (inContent.top() < contentY || inContent.bottom() > contentY + viewHeight)
        flickable->setProperty("contentY", qMax<qreal>(0, inContent.top() - viewHeight / 4));
    // Draws another frame after the scrolling, before the position is read, so that the click goes
    // where the target stands now.
    m_window->grabWindow();
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    // Fails here when the centre lies outside the window, instead of sending a click that reaches
    // nothing.
    QVERIFY(m_window->contentItem()->contains(centre));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// Call it before opening the page, so that the back-end finds the file in its folder when it
// starts. Returns the full path, or an empty string on failure. A second call within one test
// fails too, since QFile::copy() does not overwrite an existing file.
QString TestServicePages::installSyslogCa() const
{
    const QString folder = QDir(m_certificatesDir.path()).filePath(QStringLiteral("syslog"));
    const QString installed = QDir(folder).filePath(QStringLiteral("plant-ca.crt"));
    if (!QDir().mkpath(folder) || !QFile::copy(m_certificates->caCertificatePath(), installed))
        return QString();
    return installed;
}

// Returns with the focus still in the field and the edit not yet committed. Both callers need that
// state: one closes the page on it, the other changes the back-end meanwhile. The keys are sent
// one char at a time, so the text should be plain ASCII.
QQuickItem *TestServicePages::typeServerAddress(const QByteArray &text)
{
    writeConfig(c_syslogFile, { { "enabled", true }, { "tlsMode", 0 }, { "port", 514 },
                                  { "serverAddress", "10.0.0.5" }, { "protocol", 0 } });
    if (!openPage(c_syslogPage))
        return nullptr;
    QQuickItem *field = item(QStringLiteral("addressField"));
    click(field);
    if (!StationTest::waitUntil([field] { return field->hasActiveFocus(); }))
        return nullptr;
    // Focus selects the whole address; typing replaces it.
    for (const char key : text)
        QTest::keyClick(m_window.get(), key);
    return field;
}

void TestServicePages::initTestCase()
{
    // The scene graph backend can only be chosen before the first Quick window exists. The
    // software renderer needs no GPU, so grabWindow() works on machines without one.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    startStation();
    // The types and the context properties have to be in place before the first page is loaded, as
    // the pages refer to them by name while they are being created.
    registerStationQmlTypes();
    m_engine.rootContext()->setContextProperty(QStringLiteral("application"), &m_application);
    Glyph *glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
    QVERIFY(glyph);
    m_engine.rootContext()->setContextProperty(QStringLiteral("glyphFont"), glyph);
    m_window = std::make_unique<QQuickWindow>();
    // Tall enough for the syslog page with all its rows; contentTallerThanThePageScrolls() checks
    // this before it shrinks the page itself.
    m_window->resize(1600, 1500);
    m_window->show();
    // Frames and mouse events need a window that is really exposed, so the run stops here if it
    // does not appear.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestServicePages::init()
{
    clearCertificatesFolder();
    // Removing a file that does not exist just returns false, which is ignored. A test that writes
    // no file therefore starts from the back-end's defaults, for example with customising off, as
    // customizeRowFollowsThePageFlags() expects.
    QFile::remove(configPath(c_apiServerFile));
    QFile::remove(configPath(c_syslogFile));
    m_application.clear();
    // The hooks capture local variables of the test that set them by reference. One left in place
    // would write to dead variables when a later page closes.
    m_application.onResume = nullptr;
    m_application.setEditorOnly(false);
}

void TestServicePages::cleanup()
{
    // Also reached when a check has failed and the test has returned early, so a page does not
    // live on into the next row.
    closePage();
}

void TestServicePages::cleanupTestCase()
{
    // The page goes first because it saves its settings on the way out, which needs the station's
    // folders, and because it sits in the window. Only then are the window and the station taken
    // down.
    closePage();
    m_window.reset();
    stopStation();
}

void TestServicePages::rowsFollowRoleAndTlsMode_data()
{
    QTest::addColumn<bool>("server");
    // The mode as the back-end numbers it: 0 for no TLS, 1 for TLS, 2 for mutual TLS. The test
    // also uses it as an index into its list of radio buttons.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("package");
    QTest::addColumn<bool>("certificates");
    // A client presents a package only in mutual TLS and trusts servers by
    // the CA list as soon as there is TLS; a server the other way round.
    QTest::newRow("client, no TLS") << false << 0 << false << false;
    QTest::newRow("client, TLS") << false << 1 << false << true;
    QTest::newRow("client, mTLS") << false << 2 << true << true;
    QTest::newRow("server, no TLS") << true << 0 << false << false;
    QTest::newRow("server, TLS") << true << 1 << true << false;
    QTest::newRow("server, mTLS") << true << 2 << true << true;
}

void TestServicePages::rowsFollowRoleAndTlsMode()
{
    QFETCH(bool, server);
    QFETCH(int, mode);
    if (server) {
        // Customising has to be on, because the API server page hides its security rows without
        // it, whatever the mode.
        writeConfig(c_apiServerFile, { { "enabled", true }, { "customizeService", true }, { "tlsMode", 0 },
                                         { "port", 8443 } });
    } else {
        // Protocol 1 is TCP. Over UDP the page hides the row with the TLS modes and there would be
        // no radio button to click.
        writeConfig(c_syslogFile, { { "enabled", true }, { "tlsMode", 0 }, { "port", 6514 },
                                      { "serverAddress", "127.0.0.1" }, { "protocol", 1 } });
    }
    QVERIFY(openPage(server ? c_apiServerPage : c_syslogPage));
    QCOMPARE(backend()->tlsMode(), 0);

    // The operator picks the mode on the page.
    const char *radios[] = { "noTlsRadioButton", "tlsRadioButton", "mtlsRadioButton" };
    // Mode 0 is already set by the file, so those rows click nothing and show what the page does
    // when it is merely opened.
    if (mode != 0)
        click(item(QLatin1String(radios[mode]), QStringLiteral("ServiceTlsMode")));
    QTRY_COMPARE(backend()->tlsMode(), mode);
    // Checks all three buttons rather than just the chosen one, so that a group which leaves the
    // old button checked is caught.
    for (int other = 0; other < 3; ++other)
        QCOMPARE(item(QLatin1String(radios[other]))->property("checked").toBool(), other == mode);

    QCOMPARE(item(QStringLiteral("ServiceServerAddress"))->isVisible(), !server);
    QCOMPARE(item(QStringLiteral("ServiceProtocol"))->isVisible(), !server);
    QCOMPARE(item(QStringLiteral("ServiceListenPort"))->isVisible(), server);
    QCOMPARE(item(QStringLiteral("ServiceCustomizeAndCheck"))->isVisible(), server);
    QCOMPARE(item(QStringLiteral("ServiceEnableAndCheck"))->isVisible(), !server);
    QTEST(item(QStringLiteral("ServiceP12Package"))->isVisible(), "package");
    QTEST(item(QStringLiteral("ServiceCertificatesList"))->isVisible(), "certificates");
    // The list holds the certificates of the other side, hence client certificates on the server's
    // page. The expected texts are translation identifiers, which the pages show as they are when
    // no translation is installed.
    QCOMPARE(item(QStringLiteral("ServiceCertificatesList"))->property("title").toString(),
             server ? QStringLiteral("ServiceItemBase_Client_Certificates")
                    : QStringLiteral("ServiceItemBase_Server_Certificates"));
    // Only a click may report a change. For mode 0 the call must be absent, which shows that
    // opening the page and filling its controls does not count as an edit.
    QCOMPARE(m_application.calls.contains(QStringLiteral("setConfigChanged")), mode != 0);
}

void TestServicePages::selfSignedBoxOnlyInTheEditor_data()
{
    // There is no row for an API server that is not customised: its page then hides the whole
    // certificates list, and the box with it, while the syslog page keeps the list.
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("editorOnly");
    QTest::addColumn<bool>("customised");
    QTest::addColumn<bool>("shown");
    QTest::newRow("API server on a station") << c_apiServerPage << false << true << false;
    QTest::newRow("API server in the editor") << c_apiServerPage << true << true << true;
    QTest::newRow("syslog on a station") << c_syslogPage << false << true << false;
    QTest::newRow("syslog in the editor") << c_syslogPage << true << true << true;
    // The built-in settings accept self-signed roots, whatever the box would say.
    QTest::newRow("syslog in the editor, not customised") << c_syslogPage << true << false << false;
}

void TestServicePages::selfSignedBoxOnlyInTheEditor()
{
    QFETCH(QString, page);
    QFETCH(bool, editorOnly);
    QFETCH(bool, customised);
    QFETCH(bool, shown);
    // Both lists show: the server's in mutual TLS, the client's with TLS.
    writeConfig(c_apiServerFile, { { "enabled", true }, { "customizeService", customised }, { "tlsMode", 2 },
                                     { "port", 8443 } });
    writeConfig(c_syslogFile, { { "enabled", true }, { "customizeService", customised }, { "tlsMode", 2 },
                                  { "port", 6514 }, { "serverAddress", "127.0.0.1" }, { "protocol", 1 } });
    // Set before the page is created, so that the page starts in the right role instead of
    // changing over while it is open.
    m_application.setEditorOnly(editorOnly);
    QVERIFY(openPage(page));
    QCOMPARE(backend()->customizeService(), customised);
    // isVisible() is also false when a parent is hidden. Checking the list first shows that a
    // hidden box is hidden by its own condition.
    QVERIFY(item(QStringLiteral("ServiceCertificatesList"))->isVisible());

    QQuickItem *box = item(QStringLiteral("allowSelfSignedCheckBox"));
    QVERIFY(box);
    QCOMPARE(box->isVisible(), shown);
    if (!shown)
        return;
    // The file has no entry for this setting, so the back-end starts with it off and a single
    // click has to turn it on.
    QVERIFY(!backend()->allowSelfSigned());
    click(box);
    QTRY_VERIFY(backend()->allowSelfSigned());
    QVERIFY(box->property("checked").toBool());
}

void TestServicePages::uncheckingEnableDisablesEverySettingsRow()
{
    writeConfig(c_syslogFile, { { "enabled", true }, { "tlsMode", 2 }, { "port", 6514 },
                                  { "serverAddress", "10.0.0.5" }, { "protocol", 1 } });
    QVERIFY(openPage(c_syslogPage));
    // Mutual TLS over TCP is the combination that shows all of these rows at once. The row with
    // the enable box is not among them: it has to stay usable, or the service could not be
    // switched on again, so only its test button is checked.
    const QStringList rows { "ServiceServerAddress", "ServiceProtocol", "ServiceTlsMode", "ServiceP12Package",
        "ServiceCertificatesList" };
    QQuickItem *testButton = item(QStringLiteral("testButton"), QStringLiteral("ServiceEnableAndCheck"));
    QVERIFY(testButton);
    for (const QString &row : rows) {
        QVERIFY2(item(row)->isVisible(), qPrintable(row));
        QVERIFY2(item(row)->isEnabled(), qPrintable(row));
    }
    QVERIFY(testButton->isEnabled());

    click(item(QStringLiteral("enableServiceCheckBox")));
    QTRY_VERIFY(!backend()->isServiceEnabled());
    QVERIFY(m_application.calls.contains(QStringLiteral("setConfigChanged")));
    for (const QString &row : rows) {
        // The rows are greyed, not hidden, so the operator still sees the settings of a service
        // that is switched off.
        QVERIFY2(item(row)->isVisible(), qPrintable(row));
        QVERIFY2(!item(row)->isEnabled(), qPrintable(row));
    }
    QVERIFY(!testButton->isEnabled());
    // The values stay on screen.
    QCOMPARE(item(QStringLiteral("addressField"))->property("text").toString(), QStringLiteral("10.0.0.5"));
    QCOMPARE(item(QStringLiteral("portSpinBox"), QStringLiteral("ServiceServerAddress"))->property("value").toInt(),
             6514);
    QVERIFY(item(QStringLiteral("protocol1RadioButton"))->property("checked").toBool());
    QVERIFY(item(QStringLiteral("mtlsRadioButton"))->property("checked").toBool());
    // A disabled button starts no test.
    click(testButton);
    QVERIFY(!backend()->isTestRunning());

    click(item(QStringLiteral("enableServiceCheckBox")));
    QTRY_VERIFY(backend()->isServiceEnabled());
    for (const QString &row : rows)
        QVERIFY2(item(row)->isEnabled(), qPrintable(row));
    QVERIFY(testButton->isEnabled());
}

void TestServicePages::contentTallerThanThePageScrolls()
{
    writeConfig(c_syslogFile, { { "enabled", true }, { "tlsMode", 2 }, { "port", 6514 },
                                  { "serverAddress", "127.0.0.1" }, { "protocol", 1 } });
    QVERIFY(openPage(c_syslogPage));
    QQuickItem *flickable = item(QStringLiteral("serviceFlickable"));
    QQuickItem *scrollBar = item(QStringLiteral("serviceScrollBar"));
    QVERIFY(flickable && scrollBar);
    m_window->grabWindow();
    const qreal contentHeight = flickable->property("contentHeight").toReal();
    QVERIFY(contentHeight > 0);
    // In the full window everything fits, so the scroll bar must be hidden at first. This makes
    // its later appearance a result of the new height.
    QVERIFY(contentHeight < m_page->height());
    QVERIFY(!scrollBar->isVisible());

    // Half the content height forces scrolling: content of 900 in a page of 450 leaves half of it
    // out of view.
    m_page->setHeight(contentHeight / 2);
    QTRY_VERIFY(scrollBar->isVisible());
    // The certificates list at the bottom is reached by scrolling, and clicked there.
    QQuickItem *list = item(QStringLiteral("ServiceCertificatesList"));
    // Proves that the bottom of the list lies below the page before the click, so click() has to
    // scroll to bring it into view.
    QVERIFY(list->mapToItem(m_page, QPointF(0, list->height())).y() > m_page->height());
    click(list);
    QVERIFY(list->hasActiveFocus());
    QVERIFY(flickable->property("contentY").toReal() > 0);
    QVERIFY(flickable->property("contentY").toReal() <= contentHeight - flickable->height());
}

void TestServicePages::backendErrorShowsAndReachesTheApplication()
{
    writeConfig(c_syslogFile, { { "enabled", true }, { "tlsMode", 0 }, { "port", 514 },
                                  { "serverAddress", "127.0.0.1" }, { "protocol", 0 } });
    QVERIFY(openPage(c_syslogPage));
    QQuickItem *label = item(QStringLiteral("errorLabel"));
    QVERIFY(label);
    QVERIFY(!label->isVisible());

    // The spin boxes keep to 1…65535; a caller that does not is refused by the back-end.
    backend()->setPort(0);
    // The back-end's own text, not a translation identifier. The page and the application both
    // have to receive it unchanged.
    const QString message = QStringLiteral("Port invalide (doit être entre 1 et 65535)");
    QTRY_VERIFY(label->isVisible());
    QCOMPARE(label->property("text").toString(), message);
    // The list is compared as a whole, so a refused value must not be reported as a configuration
    // change as well.
    QCOMPARE(m_application.calls, QStringList { QStringLiteral("reportServiceError") });
    QCOMPARE(m_application.errors.at(0),
             (QStringList { m_page->property("serviceTitle").toString(), message }));
    QCOMPARE(m_page->property("serviceTitle").toString(), QStringLiteral("ServiceSyslog_Title"));
    QCOMPARE(backend()->port(), 514);

    // A new test hides it.
    QTcpServer peer;
    // Without a port argument the system picks a free one, which serverPort() then returns. The
    // peer accepts TCP only, so the protocol has to be changed together with the port.
    QVERIFY(peer.listen(QHostAddress::LocalHost));
    backend()->setPort(peer.serverPort());
    // The protocol belongs to the syslog client and not to the base class, hence the cast.
    qobject_cast<BeSyslogClient *>(backend())->setProtocol(BeSyslogClient::TCP);
    click(item(QStringLiteral("testButton"), QStringLiteral("ServiceEnableAndCheck")));
    QTRY_VERIFY(!label->isVisible());
    // Waits for the result so that the test is no longer running when the peer and the page go
    // away.
    QVERIFY(StationTest::waitUntil([this] { return !m_application.results.isEmpty(); }));
}

// The page alone suspends nothing; closed, it writes its settings first and
// then has the live server listen on the port written.
void TestServicePages::apiServerPageLeavesTheLiveServerServing()
{
    writeConfig(c_apiServerFile, { { "enabled", true }, { "customizeService", true }, { "tlsMode", 0 },
                                     { "port", 8080 } });
    QVERIFY(openPage(c_apiServerPage));
    QCOMPARE(m_application.calls, QStringList());
    QCOMPARE(backend()->objectName(), QStringLiteral("BeApiServer"));

    // Not customised, the security rows go and the port is kept but greyed.
    QQuickItem *listenPort = item(QStringLiteral("ServiceListenPort"));
    click(item(QStringLiteral("customizeServiceCheckBox")));
    QTRY_VERIFY(!backend()->customizeService());
    QVERIFY(listenPort->isVisible());
    QVERIFY(!listenPort->isEnabled());
    QVERIFY(!item(QStringLiteral("ServiceTlsMode"))->isVisible());
    QVERIFY(!item(QStringLiteral("ServiceP12Package"))->isVisible());
    QVERIFY(!item(QStringLiteral("ServiceCertificatesList"))->isVisible());
    click(item(QStringLiteral("customizeServiceCheckBox")));
    QTRY_VERIFY(backend()->customizeService());
    QVERIFY(listenPort->isEnabled());
    QVERIFY(item(QStringLiteral("ServiceTlsMode"))->isVisible());

    // One step adds 1 to the 8080 from the file. The new value differs from the one on disk, so
    // the later checks can tell a saved file from an untouched one.
    click(item(QStringLiteral("spinBoxIncrease"), QStringLiteral("ServiceListenPort")));
    QTRY_COMPARE(backend()->port(), 8081);

    // The live server is told once the page's settings are written.
    int portOnDiskAtResume = -1;
    m_application.onResume = [&] {
        portOnDiskAtResume = readConfig(c_apiServerFile).value(QStringLiteral("port")).toInt();
    };
    // Drops the calls caused by the clicks above, so that the comparison after closing covers the
    // closing alone. The hook stays installed.
    m_application.clear();
    closePage();
    QCOMPARE(m_application.calls, QStringList { QStringLiteral("resumeApiServer") });
    QCOMPARE(portOnDiskAtResume, 8081);
    QCOMPARE(readConfig(c_apiServerFile).value(QStringLiteral("port")).toInt(), 8081);
}

void TestServicePages::liveServerConnectionsGoWithThePage()
{
    // A back-end that outlives its page, as an embedding form may hand one in.
    BeApiServer server;
    m_engine.rootContext()->setContextProperty(QStringLiteral("handedInBackend"), &server);
    QVERIFY(openInlinePage("import QtQuick 2.15\nServiceItemBase { showListenPort: true; backend: handedInBackend }\n"));
    QCOMPARE(m_application.calls, QStringList());
    closePage();
    // The property is cleared before the object goes out of scope, so the shared root context does
    // not keep the name bound to a dead object for the tests that follow.
    m_engine.rootContext()->setContextProperty(QStringLiteral("handedInBackend"), nullptr);
    QCOMPARE(m_application.calls, QStringList { QStringLiteral("resumeApiServer") });

    // Once the page is gone, the back-end's mode changes reach the application no more.
    server.enterConfigurationMode();
    // Entering and leaving the mode would add a suspend and a resume call if a connection to the
    // application were still there. The list still has the single call made at closing.
    server.exitConfigurationMode();
    QCOMPARE(m_application.calls, QStringList { QStringLiteral("resumeApiServer") });
}

void TestServicePages::unchangedConfigurationKeepsTheFile_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QJsonObject>("content");
    QTest::newRow("API server") << c_apiServerPage << c_apiServerFile
                                << QJsonObject { { "enabled", true }, { "customizeService", true },
                                       { "tlsMode", 2 }, { "port", 8443 } };
    QTest::newRow("syslog") << c_syslogPage << c_syslogFile
                            << QJsonObject { { "enabled", true }, { "tlsMode", 1 }, { "port", 6514 },
                                   { "serverAddress", "syslog.plant" }, { "protocol", 1 } };
}

// Opens and closes the page twice. The first round lets the back-end complete and format the
// hand-written file; only the second is judged, and it must leave both the bytes and the
// modification time alone.
void TestServicePages::unchangedConfigurationKeepsTheFile()
{
    QFETCH(QString, page);
    QFETCH(QString, fileName);
    QFETCH(QJsonObject, content);
    writeConfig(fileName, content);
    // The first close writes the file in the back-end's own form.
    QVERIFY(openPage(page));
    closePage();
    QFile file(configPath(fileName));
    // Opened for writing as well, because changing the file time goes through the open handle and
    // may need write access. Nothing is written through it.
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    // Three days back, so that any rewrite would bring the time to the present and show. The
    // comparison is made in whole seconds, since a file system may store the time less precisely.
    const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-3);
    QVERIFY(file.setFileTime(past, QFileDevice::FileModificationTime));
    file.close();

    // Forgets the calls of the first round, so that the checks below concern the second opening
    // and closing only.
    m_application.clear();
    QVERIFY(openPage(page));
    // Opening a page writes nothing to its back-end.
    QVERIFY(!m_application.calls.contains(QStringLiteral("setConfigChanged")));
    closePage();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    QCOMPARE(QFileInfo(file.fileName()).lastModified().toUTC().toSecsSinceEpoch(), past.toSecsSinceEpoch());
    QVERIFY(!m_application.calls.contains(QStringLiteral("setConfigChanged")));
}

void TestServicePages::syslogProtocolClickIsSavedOnClose()
{
    writeConfig(c_syslogFile, { { "enabled", true }, { "tlsMode", 1 }, { "port", 514 },
                                  { "serverAddress", "127.0.0.1" }, { "protocol", 0 } });
    QVERIFY(openPage(c_syslogPage));
    QVERIFY(item(QStringLiteral("protocol0RadioButton"))->property("checked").toBool());
    // Over UDP there is no TLS mode to choose, and the back-end keeps its own.
    QVERIFY(!item(QStringLiteral("ServiceTlsMode"))->isVisible());

    click(item(QStringLiteral("protocol1RadioButton")));
    QTRY_COMPARE(backend()->property("protocol").toInt(), int(BeSyslogClient::TCP));
    QVERIFY(item(QStringLiteral("ServiceTlsMode"))->isVisible());
    // Mode 1 from the file was kept while its row was hidden over UDP, and shows again as soon as
    // the protocol is TCP.
    QVERIFY(item(QStringLiteral("tlsRadioButton"))->property("checked").toBool());
    QVERIFY(m_application.calls.contains(QStringLiteral("setConfigChanged")));
    // The click has changed the back-end but not the disk: the file still holds the old 0 until
    // the page closes.
    QCOMPARE(readConfig(c_syslogFile).value(QStringLiteral("protocol")).toInt(), 0);

    closePage();
    const QJsonObject saved = readConfig(c_syslogFile);
    // The protocol has to be stored as a JSON number and not as text or a flag.
    QVERIFY(saved.value(QStringLiteral("protocol")).isDouble());
    QCOMPARE(saved.value(QStringLiteral("protocol")).toInt(), 1);
    QCOMPARE(saved.value(QStringLiteral("tlsMode")).toInt(), 1);
}

void TestServicePages::addressTypedJustBeforeClosingIsSaved()
{
    QQuickItem *field = typeServerAddress("syslog.plant");
    QVERIFY(field);
    QCOMPARE(field->property("text").toString(), QStringLiteral("syslog.plant"));
    // The edit is still waiting for its commit when the page goes.
    QVERIFY(field->property("isCommitPending").toBool());
    closePage();
    QCOMPARE(readConfig(c_syslogFile).value(QStringLiteral("serverAddress")).toString(),
             QStringLiteral("syslog.plant"));
}

void TestServicePages::testButtonReportsTheResult()
{
    QTcpServer peer;
    // Listening is enough for the connection test to succeed: the system completes the connection
    // on its own, so no accepting code is needed in this thread.
    QVERIFY(peer.listen(QHostAddress::LocalHost));
    writeConfig(c_syslogFile, { { "enabled", true }, { "tlsMode", 0 }, { "port", int(peer.serverPort()) },
                                  { "serverAddress", "127.0.0.1" }, { "protocol", 1 } });
    QVERIFY(openPage(c_syslogPage));
    QQuickItem *column = item(QStringLiteral("serviceMainColumn"));
    QQuickItem *testButton = item(QStringLiteral("testButton"), QStringLiteral("ServiceEnableAndCheck"));
    click(testButton);
    // While it runs the page takes no input and shows that it works.
    QVERIFY(backend()->isTestRunning());
    QVERIFY(!column->isEnabled());
    QVERIFY(!testButton->isEnabled());
    QVERIFY(!item(QStringLiteral("ServiceServerAddress"))->isEnabled());
    QVERIFY(item(QStringLiteral("testBusyIndicator"))->property("running").toBool());
    QVERIFY(StationTest::waitUntil([this] { return !m_application.results.isEmpty(); }));
    QCOMPARE(m_application.results.size(), 1);
    QVERIFY(m_application.results.at(0).success);
    QCOMPARE(m_application.results.at(0).message, qtTrId("BeServiceBase_TCP_connection_OK"));
    // Shows that the reported success rests on a real connection. It may already be queued in the
    // server; if not, waitForNewConnection(0) picks it up without waiting.
    QVERIFY(peer.hasPendingConnections() || peer.waitForNewConnection(0));
    QTRY_VERIFY(column->isEnabled());
    QVERIFY(!item(QStringLiteral("testBusyIndicator"))->property("running").toBool());
}

void TestServicePages::apiServerSelfTestFromThePage()
{
    // The self-test opens a real server, so it needs a port that nobody holds. The helper returns
    // 0 when it finds none.
    const int port = StationTest::freeStationPort();
    QVERIFY(port != 0);
    writeConfig(c_apiServerFile, { { "enabled", true }, { "customizeService", true }, { "tlsMode", 0 },
                                     { "port", port } });
    QVERIFY(openPage(c_apiServerPage));
    click(item(QStringLiteral("testButton"), QStringLiteral("ServiceCustomizeAndCheck")));
    QVERIFY(StationTest::waitUntil([this] { return !m_application.results.isEmpty(); }));
    QCOMPARE(m_application.results.size(), 1);
    // On failure the service's own message is printed, as the reason for a failed self-test cannot
    // be seen from the flag alone.
    QVERIFY2(m_application.results.at(0).success, qPrintable(m_application.results.at(0).message));
    QVERIFY(m_application.results.at(0).message.contains(QString::number(port)));
    // The live server gives its port up for the test only, and has it back before the result shows.
    QCOMPARE(m_application.calls, (QStringList { QStringLiteral("suspendApiServer"), QStringLiteral("resumeApiServer"),
                                      QStringLiteral("notifyResult") }));
}

void TestServicePages::closingDuringASelfTestFreesThePortForTheLiveServer()
{
    const quint16 port = StationTest::freeStationPort();
    QVERIFY(port != 0);
    writeConfig(c_apiServerFile, { { "enabled", true }, { "customizeService", true }, { "tlsMode", 0 },
                                     { "port", int(port) } });
    QVERIFY(openPage(c_apiServerPage));
    click(item(QStringLiteral("testButton"), QStringLiteral("ServiceCustomizeAndCheck")));
    // The test starts from the event loop; only that step runs, so that the
    // page closes while the test server holds the port.
    QCoreApplication::sendPostedEvents(backend(), QEvent::MetaCall);
    QVERIFY(backend()->isTestRunning());
    QTcpServer probe;
    // Failing to bind proves that the test server holds the port. The probe itself ends up holding
    // nothing, so it does not disturb the check that follows.
    QVERIFY(!probe.listen(QHostAddress::Any, port));

    // The live server starts again as it is told to resume.
    bool portFreeAtResume = false;
    m_application.onResume = [&] {
        // Local to the hook, so the port is released again when the hook returns. It binds at the
        // very moment the page tells the live server to resume; if the test server were stopped
        // later than that, listening would fail.
        QTcpServer live;
        portFreeAtResume = live.listen(QHostAddress::Any, port);
    };
    closePage();
    QVERIFY(portFreeAtResume);
    // A self-test cut short by closing the page reports no result at all, neither success nor
    // failure.
    QVERIFY(m_application.results.isEmpty());
}

void TestServicePages::clearingThePackageDropsItFromTheBackend()
{
    writeConfig(c_apiServerFile, { { "enabled", true }, { "customizeService", true }, { "tlsMode", 1 },
                                     { "port", 8443 } });
    QVERIFY(openPage(c_apiServerPage));
    QQuickItem *selector = item(QStringLiteral("p12FileSelector"));
    QVERIFY(selector && selector->isVisible());
    // The password row depends on a package being set, so at this point it must still be hidden.
    QVERIFY(!item(QStringLiteral("p12PasswordField"))->isVisible());

    // A file the back-end refuses is not left on screen.
    const QFileInfo missing(QDir(m_certificates->path()).filePath(QStringLiteral("missing.p12")));
    // The selector takes the choice, because it does not look at the file. The refusal comes from
    // the back-end, and the display then has to return to empty.
    QVERIFY(browserSelects(selector, missing));
    QTRY_VERIFY(item(QStringLiteral("errorLabel"))->isVisible());
    QCOMPARE(m_application.calls, QStringList { QStringLiteral("reportServiceError") });
    QCOMPARE(selector->property("displayedValue").toString(), QString());
    QVERIFY(backend()->getP12FileName().isEmpty());

    // What the file browser hands back for the server's package.
    const QFileInfo package(m_certificates->server().p12Path);
    QVERIFY(browserSelects(selector, package));
    QTRY_COMPARE(backend()->getP12FileName(), package.fileName());
    QVERIFY(!item(QStringLiteral("errorLabel"))->isVisible());
    // The package is copied into the service's own folder, so the configuration does not depend on
    // the place it was picked from.
    QVERIFY(QFileInfo::exists(QDir(backend()->getCertificatesPath()).filePath(package.fileName())));
    QCOMPARE(selector->property("displayedValue").toString(), package.fileName());
    QQuickItem *password = item(QStringLiteral("p12PasswordField"));
    QVERIFY(password->isVisible());

    // The password typed reaches the back-end on Enter.
    click(password);
    QTRY_VERIFY(password->hasActiveFocus());
    for (const char key : QByteArrayLiteral("s3cret"))
        QTest::keyClick(m_window.get(), key);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    // Compared at once, since Enter commits the edit without the delay that applies to plain
    // typing.
    QCOMPARE(backend()->getP12Password(), QStringLiteral("s3cret"));

    click(item(QStringLiteral("clearButton"), QStringLiteral("p12FileSelector")));
    QTRY_VERIFY(backend()->getP12FileName().isEmpty());
    QCOMPARE(selector->property("displayedValue").toString(), QString());
    QVERIFY(!password->isVisible());
    closePage();
    // An empty string is also what a missing entry gives, so the check passes whether the back-end
    // writes an empty value or leaves the key out.
    QCOMPARE(readConfig(c_apiServerFile).value(QStringLiteral("p12FilePath")).toString(), QString());
}

void TestServicePages::certificatesListCommandsReachTheBackend()
{
    writeConfig(c_syslogFile, { { "enabled", true }, { "tlsMode", 1 }, { "port", 6514 },
                                  { "serverAddress", "127.0.0.1" }, { "protocol", 1 } });
    QVERIFY(openPage(c_syslogPage));
    QQuickItem *list = item(QStringLiteral("ServiceCertificatesList"));
    QVERIFY(list->isVisible());
    QCOMPARE(list->property("count").toInt(), 0);
    QQuickItem *remove = item(QStringLiteral("deleteCertificateButton"));
    // Without a selected row there is nothing to delete, so the command is greyed while the list
    // is empty.
    QVERIFY(remove && !remove->isEnabled());

    QQuickItem *add = item(QStringLiteral("addCertificateSelector"));
    QVERIFY(add);
    const QFileInfo ca(m_certificates->caCertificatePath());
    QVERIFY(browserSelects(add, ca));
    QTRY_COMPARE(list->property("count").toInt(), 1);
    const QString copied = QDir(backend()->getCertificatesPath()).filePath(ca.fileName());
    QVERIFY(QFileInfo::exists(copied));
    // Adding a certificate selects nothing. The delete command needs a click on the row first,
    // which guards against removing a file just added.
    QCOMPARE(list->property("currentIndex").toInt(), -1);

    // A click selects the row; the delete command removes it and its file.
    QQuickItem *cell = item(QStringLiteral("itemCell0"), QStringLiteral("ServiceCertificatesList"));
    QTRY_VERIFY(cell && cell->isVisible());
    QCOMPARE(cell->property("text").toString(), ca.fileName());
    click(cell);
    QTRY_COMPARE(list->property("currentIndex").toInt(), 0);
    QVERIFY(remove->isEnabled());
    click(remove);
    QTRY_COMPARE(list->property("count").toInt(), 0);
    QVERIFY(!QFileInfo::exists(copied));
}

void TestServicePages::doubleClickReloadsACertificateUnlessReadOnly_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("editable") << false;
    QTest::newRow("read-only") << true;
}

void TestServicePages::doubleClickReloadsACertificateUnlessReadOnly()
{
    QFETCH(bool, readOnly);
    // Customising and the editor role are both needed here to show the self-signed box, so that
    // its read-only state can be checked along with the commands.
    writeConfig(c_syslogFile, { { "enabled", true }, { "customizeService", true }, { "tlsMode", 1 },
                                  { "port", 6514 }, { "serverAddress", "127.0.0.1" }, { "protocol", 1 } });
    const QString installed = installSyslogCa();
    QVERIFY(!installed.isEmpty());
    m_application.setEditorOnly(true);
    QVERIFY(openPage(c_syslogPage));
    QQuickItem *list = item(QStringLiteral("ServiceCertificatesList"));
    QCOMPARE(list->property("count").toInt(), 1);
    // Set from outside, as neither page is read-only by itself in this test. The commands have to
    // disappear, while the box stays visible and is only greyed.
    list->setProperty("readOnly", readOnly);
    for (const char *command : { "addCertificateSelector", "reloadCertificateButton", "deleteCertificateButton" })
        QCOMPARE(item(QLatin1String(command))->isVisible(), !readOnly);
    QQuickItem *box = item(QStringLiteral("allowSelfSignedCheckBox"));
    QVERIFY(box->isVisible());
    QCOMPARE(box->isEnabled(), !readOnly);

    // The file is replaced on disk; a double click reads it again.
    QQuickItem *fingerprint = item(QStringLiteral("itemCell2"), QStringLiteral("ServiceCertificatesList"));
    QVERIFY(fingerprint);
    const QString before = fingerprint->property("text").toString();
    QVERIFY(!before.isEmpty());
    // The old file has to be removed first, because QFile::copy() refuses to overwrite. The name
    // stays the same, so only the content, and with it the fingerprint, can reveal a reload.
    QVERIFY(QFile::remove(installed));
    QVERIFY(QFile::copy(m_certificates->foreignCaCertificatePath(), installed));
    // The single click selects the row and scrolls it into view. The centre is computed after
    // that, because click() may have moved the cell.
    click(fingerprint);
    QTRY_COMPARE(list->property("currentIndex").toInt(), 0);
    const QPointF centre = fingerprint->mapToScene(QPointF(fingerprint->width() / 2, fingerprint->height() / 2));
    QTest::mouseDClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    // A reload gives the list its rows anew.
    const auto shownFingerprint = [this] {
        // The cell is looked up on every call. The pointer from before the reload may belong to a
        // destroyed row, and for a moment there may be no row at all, which gives an empty string.
        QQuickItem *cell = item(QStringLiteral("itemCell2"), QStringLiteral("ServiceCertificatesList"));
        return cell ? cell->property("text").toString() : QString();
    };
    if (readOnly) {
        // Something that must not happen cannot be waited for, so the pending events are processed
        // once and the old fingerprint must still be there.
        QCoreApplication::processEvents();
        QCOMPARE(shownFingerprint(), before);
    } else {
        // Requires a text as well as a difference, so that the moment without rows does not pass
        // for a successful reload.
        QTRY_VERIFY(!shownFingerprint().isEmpty() && shownFingerprint() != before);
    }
}

void TestServicePages::pagesCarryTheirTitleAndHelp_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("helpPage");
    QTest::addColumn<QString>("helpTitle");
    QTest::addColumn<QString>("helpDescription");
    QTest::addColumn<QString>("backendName");
    QTest::newRow("API server") << c_apiServerPage << QStringLiteral("ServiceApiServer_Title")
                                << QStringLiteral("ConfiguationServices_api_server")
                                << QStringLiteral("ServiceApiServer_Http_API_server_HelpTitle")
                                << QStringLiteral("ServiceApiServer_Http_API_server_HelpDesc")
                                << QStringLiteral("BeApiServer");
    QTest::newRow("syslog") << c_syslogPage << QStringLiteral("ServiceSyslog_Title")
                            << QStringLiteral("ConfiguationServices_syslog_client")
                            << QStringLiteral("ServiceSyslog_Title") << QStringLiteral("ServiceSyslog_HelpDesc")
                            << QStringLiteral("ServiceSyslog.be");
}

void TestServicePages::pagesCarryTheirTitleAndHelp()
{
    QFETCH(QString, page);
    QVERIFY(openPage(page));
    QTEST(m_page->property("serviceTitle").toString(), "title");
    QTEST(item(QStringLiteral("titleLabel"))->property("text").toString(), "title");
    // Searched as a plain QObject, because item() finds only visual items.
    QObject *help = m_page->findChild<QObject *>(QStringLiteral("helpPanelInfo"));
    QVERIFY(help);
    QTEST(help->property("page").toString(), "helpPage");
    QTEST(help->property("title").toString(), "helpTitle");
    QTEST(help->property("description").toString(), "helpDescription");
    QTEST(backend()->objectName(), "backendName");
}

void TestServicePages::outsideValuesReachTheControls_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    // Names the row to search in when the control's name occurs in more than one of them; empty
    // means the whole page.
    QTest::addColumn<QString>("within");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("shownAs");
    QTest::addColumn<QVariant>("shown");
    // The back-end changed by something else than the page: a reload, a
    // service page's own binding, another screen.
    QTest::newRow("server address") << c_syslogPage << QByteArray("serverAddress") << QVariant("plant-log")
                                    << QString() << QStringLiteral("addressField") << QByteArray("text")
                                    << QVariant("plant-log");
    QTest::newRow("server port") << c_syslogPage << QByteArray("port") << QVariant(1514)
                                 << QStringLiteral("ServiceServerAddress") << QStringLiteral("portSpinBox")
                                 << QByteArray("value") << QVariant(1514);
    QTest::newRow("protocol") << c_syslogPage << QByteArray("protocol") << QVariant(1) << QString()
                              << QStringLiteral("protocol1RadioButton") << QByteArray("checked") << QVariant(true);
    QTest::newRow("TLS mode") << c_syslogPage << QByteArray("tlsMode") << QVariant(2) << QString()
                              << QStringLiteral("mtlsRadioButton") << QByteArray("checked") << QVariant(true);
    QTest::newRow("enabled") << c_syslogPage << QByteArray("serviceEnabled") << QVariant(false) << QString()
                             << QStringLiteral("enableServiceCheckBox") << QByteArray("checked")
                             << QVariant(false);
    QTest::newRow("listen port") << c_apiServerPage << QByteArray("port") << QVariant(9443)
                                 << QStringLiteral("ServiceListenPort") << QStringLiteral("portSpinBox")
                                 << QByteArray("value") << QVariant(9443);
    QTest::newRow("customised") << c_apiServerPage << QByteArray("customizeService") << QVariant(false)
                                << QString() << QStringLiteral("customizeServiceCheckBox")
                                << QByteArray("checked") << QVariant(false);
    QTest::newRow("package") << c_apiServerPage << QByteArray("p12FilePath") << QVariant("server.p12")
                             << QString() << QStringLiteral("p12FileSelector") << QByteArray("displayedValue")
                             << QVariant("server.p12");
    QTest::newRow("package password") << c_apiServerPage << QByteArray("p12Password") << QVariant("s3cret")
                                      << QString() << QStringLiteral("p12PasswordField") << QByteArray("text")
                                      << QVariant("s3cret");
}

void TestServicePages::outsideValuesReachTheControls()
{
    QFETCH(QString, page);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(QString, within);
    QFETCH(QString, control);
    QFETCH(QByteArray, shownAs);
    QFETCH(QVariant, shown);
    writeConfig(c_syslogFile, { { "enabled", true }, { "tlsMode", 1 }, { "port", 514 },
                                  { "serverAddress", "10.0.0.5" }, { "protocol", 0 } });
    writeConfig(c_apiServerFile, { { "enabled", true }, { "customizeService", true }, { "tlsMode", 1 },
                                     { "port", 8443 } });
    QVERIFY(openPage(page));
    QQuickItem *target = item(control, within);
    QVERIFY(target);
    // The control must not show the expected value yet, or the row would pass without the page
    // doing anything. The protocol row, for example, starts from 0 in the file, so the button for
    // 1 is unchecked.
    QVERIFY(target->property(shownAs.constData()) != shown);

    // setProperty() returns true only for a declared property. A misspelt name in the table would
    // create a dynamic one, return false and fail here.
    QVERIFY(backend()->setProperty(property.constData(), value));
    QTRY_COMPARE(target->property(shownAs.constData()), shown);
    // Shown, not written back over it ("p12FilePath" reads back as the full path).
    const char *readBack = property == "p12FilePath" ? "p12FileName" : property.constData();
    // A control that follows the back-end may send its own value back. Reading the property after
    // the control has changed catches a control that altered it on the way.
    QCOMPARE(backend()->property(readBack), value);
    QVERIFY(m_application.errors.isEmpty());
}

void TestServicePages::addressFieldKeepsWhatIsBeingTyped()
{
    QQuickItem *field = typeServerAddress("new-host");
    QVERIFY(field);

    // The back-end changing meanwhile does not overwrite the typing.
    backend()->setServerAddress(QStringLiteral("elsewhere"));
    QCOMPARE(field->property("text").toString(), QStringLiteral("new-host"));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    // The commit on Enter replaces "elsewhere", so the last deliberate action of the operator wins
    // over the change made in between.
    QCOMPARE(backend()->serverAddress(), QStringLiteral("new-host"));

    // Once the operator has left the field, it shows the back-end's value again.
    QQuickItem *portEditor = item(QStringLiteral("spinBoxEditor"), QStringLiteral("ServiceServerAddress"));
    // The port editor is used just as another place for the focus. As long as the address field
    // has the focus it holds back values from outside.
    click(portEditor);
    QTRY_VERIFY(portEditor->hasActiveFocus());
    QVERIFY(!field->hasActiveFocus());
    backend()->setServerAddress(QStringLiteral("later"));
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("later"));
    // The field has only displayed the new value; had it committed its old text on the way,
    // "new-host" would be back here.
    QCOMPARE(backend()->serverAddress(), QStringLiteral("later"));
}

void TestServicePages::portSpinBoxesKeepToTheValidRange_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("row");
    QTest::newRow("listen port") << c_apiServerPage << QStringLiteral("ServiceListenPort");
    QTest::newRow("server port") << c_syslogPage << QStringLiteral("ServiceServerAddress");
}

void TestServicePages::portSpinBoxesKeepToTheValidRange()
{
    QFETCH(QString, page);
    QFETCH(QString, row);
    writeConfig(c_syslogFile, { { "enabled", true }, { "tlsMode", 0 }, { "port", 514 },
                                  { "serverAddress", "10.0.0.5" }, { "protocol", 0 } });
    writeConfig(c_apiServerFile, { { "enabled", true }, { "customizeService", true }, { "tlsMode", 0 },
                                     { "port", 8080 } });
    QVERIFY(openPage(page));
    QQuickItem *decrease = item(QStringLiteral("spinBoxDecrease"), row);
    QQuickItem *increase = item(QStringLiteral("spinBoxIncrease"), row);
    QVERIFY(decrease && increase);

    // One step above the lower limit, so a single click reaches 1. The same is done below with
    // 65534, one step under 65535, the highest 16-bit port.
    backend()->setPort(2);
    QTRY_VERIFY(decrease->isEnabled());
    click(decrease);
    QTRY_COMPARE(backend()->port(), 1);
    // Port 0 cannot be asked for.
    QTRY_VERIFY(!decrease->isEnabled());
    // click() accepts a disabled target, so this really presses the greyed button at its place and
    // shows that the port stays at 1.
    click(decrease);
    QCOMPARE(backend()->port(), 1);

    backend()->setPort(65534);
    QTRY_VERIFY(increase->isEnabled());
    click(increase);
    QTRY_COMPARE(backend()->port(), 65535);
    QTRY_VERIFY(!increase->isEnabled());
    click(increase);
    QCOMPARE(backend()->port(), 65535);
    // The limits are kept by the spin box itself. An error here would mean that an invalid port
    // had been sent to the back-end and refused there.
    QVERIFY(m_application.errors.isEmpty());
}

void TestServicePages::customizeRowFollowsThePageFlags_data()
{
    QTest::addColumn<bool>("customizeEnabled");
    QTest::addColumn<bool>("showTestButton");
    QTest::newRow("defaults") << true << true;
    // An inherited configuration may not be customised here.
    QTest::newRow("customising not allowed") << false << true;
    QTest::newRow("no test") << true << false;
}

void TestServicePages::customizeRowFollowsThePageFlags()
{
    QFETCH(bool, customizeEnabled);
    QFETCH(bool, showTestButton);
    QVERIFY(openPage(c_apiServerPage));
    // The flags are changed on the finished page, as a form that embeds it would do, so the row
    // has to follow them through bindings and not only at creation.
    m_page->setProperty("customizeEnabled", customizeEnabled);
    m_page->setProperty("showTestButton", showTestButton);
    QQuickItem *box = item(QStringLiteral("customizeServiceCheckBox"));
    QQuickItem *testButton = item(QStringLiteral("testButton"), QStringLiteral("ServiceCustomizeAndCheck"));
    QVERIFY(box && testButton);
    QCOMPARE(box->isEnabled(), customizeEnabled);
    QCOMPARE(testButton->isVisible(), showTestButton);
    // With no configuration file customising starts off, so the click below would turn it on if
    // the box were enabled.
    QVERIFY(!backend()->customizeService());

    click(box);
    if (customizeEnabled) {
        QTRY_VERIFY(backend()->customizeService());
        QVERIFY(box->property("checked").toBool());
    } else {
        QCoreApplication::processEvents();
        QVERIFY(!backend()->customizeService());
        QVERIFY(!box->property("checked").toBool());
        QVERIFY(!m_application.calls.contains(QStringLiteral("setConfigChanged")));
    }
}

void TestServicePages::specificContentNeedsABackend_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("loaded");
    // Ends with the brace that closes the page, so each row adds only its own opening line.
    // ServiceSyslog brings a back-end with it, while a bare ServiceItemBase has none.
    const QByteArray content = "    serviceSpecificContent: Component { Item { objectName: \"specificItem\"; "
                               "implicitHeight: 40 } }\n}\n";
    QTest::newRow("with a back-end") << QByteArray("import QtQuick 2.15\nServiceSyslog {\n" + content) << true;
    QTest::newRow("without") << QByteArray("import QtQuick 2.15\nServiceItemBase {\n" + content) << false;
}

void TestServicePages::specificContentNeedsABackend()
{
    QFETCH(QByteArray, page);
    QFETCH(bool, loaded);
    QVERIFY(openInlinePage(page));
    QQuickItem *loader = item(QStringLiteral("serviceSpecificLoader"));
    QVERIFY(loader);
    QCOMPARE(loader->property("active").toBool(), loaded);
    QQuickItem *content = item(QStringLiteral("specificItem"));
    // Checks the item and not just the loader's flag: without a back-end the content must not be
    // created at all, since its bindings could rely on one.
    QCOMPARE(content != nullptr, loaded);
    if (!loaded) {
        // Nothing to edit yet: the enable row is offered, but greyed with every field.
        QVERIFY(item(QStringLiteral("ServiceEnableAndCheck"))->isVisible());
        QVERIFY(!item(QStringLiteral("testButton"), QStringLiteral("ServiceEnableAndCheck"))->isEnabled());
        QVERIFY(!item(QStringLiteral("ServiceTlsMode"))->isEnabled());
        return;
    }
    QVERIFY(content->isVisible());
    // The frame makes the column lay out its children, so that the widths compared next are final.
    m_window->grabWindow();
    QCOMPARE(content->width(), item(QStringLiteral("serviceMainColumn"))->width());
}

void TestServicePages::specificContentIsDisabledOnlyByARunningTest()
{
    QTcpServer peer;
    QVERIFY(peer.listen(QHostAddress::LocalHost));
    writeConfig(c_syslogFile, { { "enabled", true }, { "tlsMode", 0 }, { "port", int(peer.serverPort()) },
                                  { "serverAddress", "127.0.0.1" }, { "protocol", 1 } });
    QVERIFY(openInlinePage("import QtQuick 2.15\n"
                           "ServiceSyslog {\n"
                           "    serviceSpecificContent: Component { Item { objectName: \"specificItem\"; "
                           "implicitHeight: 40 } }\n"
                           "}\n"));
    QQuickItem *content = item(QStringLiteral("specificItem"));
    // The pointer stays valid for the whole test, because the content is disabled and enabled
    // again but not reloaded.
    QVERIFY(content && content->isEnabled());

    // The service's own fields are the service page's to grey by its state.
    click(item(QStringLiteral("enableServiceCheckBox")));
    QTRY_VERIFY(!backend()->isServiceEnabled());
    QVERIFY(!item(QStringLiteral("ServiceServerAddress"))->isEnabled());
    QVERIFY(content->isEnabled());
    click(item(QStringLiteral("enableServiceCheckBox")));
    QTRY_VERIFY(backend()->isServiceEnabled());

    click(item(QStringLiteral("testButton"), QStringLiteral("ServiceEnableAndCheck")));
    // Read immediately after the click, before the connection to the local peer can end the test.
    QVERIFY(backend()->isTestRunning());
    QVERIFY(!content->isEnabled());
    QVERIFY(StationTest::waitUntil([this] { return !m_application.results.isEmpty(); }));
    QTRY_VERIFY(content->isEnabled());
}

void TestServicePages::listCommandsHideTheLastError_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("add") << QStringLiteral("add");
    QTest::newRow("reload") << QStringLiteral("reload");
    QTest::newRow("delete") << QStringLiteral("delete");
}

void TestServicePages::listCommandsHideTheLastError()
{
    QFETCH(QString, command);
    writeConfig(c_syslogFile, { { "enabled", true }, { "tlsMode", 1 }, { "port", 6514 },
                                  { "serverAddress", "127.0.0.1" }, { "protocol", 1 } });
    const QString installed = installSyslogCa();
    QVERIFY(!installed.isEmpty());
    QVERIFY(openPage(c_syslogPage));
    QQuickItem *list = item(QStringLiteral("ServiceCertificatesList"));
    QCOMPARE(list->property("count").toInt(), 1);
    QQuickItem *label = item(QStringLiteral("errorLabel"));
    // A refused port is the simplest way to raise an error that has nothing to do with
    // certificates, so that its disappearance can only come from the list command.
    backend()->setPort(0);
    QTRY_VERIFY(label->isVisible());

    const auto shownFingerprint = [this] {
        QQuickItem *cell = item(QStringLiteral("itemCell2"), QStringLiteral("ServiceCertificatesList"));
        return cell ? cell->property("text").toString() : QString();
    };
    if (command == QLatin1String("add")) {
        QVERIFY(browserSelects(item(QStringLiteral("addCertificateSelector")),
                               QFileInfo(m_certificates->foreignCaCertificatePath())));
        QTRY_COMPARE(list->property("count").toInt(), 2);
    } else {
        click(item(QStringLiteral("itemCell0"), QStringLiteral("ServiceCertificatesList")));
        QTRY_COMPARE(list->property("currentIndex").toInt(), 0);
        if (command == QLatin1String("reload")) {
            const QString before = shownFingerprint();
            QVERIFY(!before.isEmpty());
            // The content is exchanged under the same name, so the reload shows in the fingerprint
            // while the number of rows stays at 1.
            QVERIFY(QFile::remove(installed));
            QVERIFY(QFile::copy(m_certificates->foreignCaCertificatePath(), installed));
            click(item(QStringLiteral("reloadCertificateButton")));
            QTRY_VERIFY(!shownFingerprint().isEmpty() && shownFingerprint() != before);
        } else {
            click(item(QStringLiteral("deleteCertificateButton")));
            QTRY_COMPARE(list->property("count").toInt(), 0);
            QVERIFY(!QFileInfo::exists(installed));
        }
    }
    QTRY_VERIFY(!label->isVisible());
    // Only the error provoked above has been reported. The command has hidden it without raising a
    // new one.
    QCOMPARE(m_application.errors.size(), 1);
}

void TestServicePages::certificatesListShowsFileExpiryAndFingerprint()
{
    writeConfig(c_syslogFile, { { "enabled", true }, { "tlsMode", 1 }, { "port", 6514 },
                                  { "serverAddress", "127.0.0.1" }, { "protocol", 1 } });
    QVERIFY(!installSyslogCa().isEmpty());
    QVERIFY(openPage(c_syslogPage));
    const QString list = QStringLiteral("ServiceCertificatesList");
    QVariant row;
    // Calls the list's "item" function through the meta-object system, the way QML would, and gets
    // the first certificate wrapped in a QVariant.
    QVERIFY(QMetaObject::invokeMethod(backend()->getServerCertificates(), "item", Q_RETURN_ARG(QVariant, row),
                                      Q_ARG(int, 0)));
    QObject *certificate = row.value<QObject *>();
    QVERIFY(certificate);

    // What one column is expected to show: its header, the text of the first row, its part of the
    // total width and how a long text is cut.
    struct Column
    {
        const char *header;
        QString text;
        double share;
        Qt::TextElideMode elide;
    };
    // Expiry and fingerprint are read from the certificate object instead of being written out
    // here, so the test does not depend on the test CA in use. The shares add up to 1, and the
    // expiry is the one column that must not be cut.
    const Column columns[] = {
        { "ServiceItem_Cert_File", QStringLiteral("plant-ca.crt"), 0.35, Qt::ElideRight },
        { "ServiceItem_Cert_Expiration", certificate->property("expiration").toString(), 0.20, Qt::ElideNone },
        { "ServiceItem_Cert_Fingerprint", certificate->property("fingerprint").toString(), 0.45, Qt::ElideRight },
    };
    // Without this, an unreadable certificate would give empty texts on both sides and the
    // comparisons below would still succeed.
    QVERIFY(!columns[1].text.isEmpty() && !columns[2].text.isEmpty());
    QList<QQuickItem *> cells;
    for (int column = 0; column < 3; ++column) {
        QQuickItem *header = item(QStringLiteral("headerCell%1").arg(column), list);
        QQuickItem *cell = item(QStringLiteral("itemCell%1").arg(column), list);
        QVERIFY(header && cell);
        QCOMPARE(header->property("text").toString(), QLatin1String(columns[column].header));
        QCOMPARE(cell->property("text").toString(), columns[column].text);
        QCOMPARE(cell->property("elide").toInt(), int(columns[column].elide));
        QCOMPARE(header->property("horizontalAlignment").toInt(), int(Qt::AlignLeft));
        QCOMPARE(cell->property("horizontalAlignment").toInt(), int(Qt::AlignLeft));
        cells << cell;
    }
    // The widths are shares of what the spacing leaves.
    const auto total = [&cells] { return cells[0]->width() + cells[1]->width() + cells[2]->width(); };
    // With 1000 pixels for the three cells, 350, 200 and 450 are expected, and less than 10 either
    // way is allowed for rounding. The first column is waited for until the layout has settled;
    // the others are then checked directly.
    QTRY_VERIFY(total() > 0 && qAbs(cells[0]->width() / total() - columns[0].share) < 0.01);
    for (int column = 0; column < 3; ++column)
        QVERIFY2(qAbs(cells[column]->width() / total() - columns[column].share) < 0.01,
                 qPrintable(QString::number(column)));
}

void TestServicePages::fileSelectorsBrowseTheServiceFolder()
{
    // A server in mutual TLS shows both the package and the certificates list, so both selectors
    // can be checked on one page.
    writeConfig(c_apiServerFile, { { "enabled", true }, { "customizeService", true }, { "tlsMode", 2 },
                                     { "port", 8443 } });
    QVERIFY(openPage(c_apiServerPage));
    QQuickItem *package = item(QStringLiteral("p12FileSelector"));
    QQuickItem *addCertificate = item(QStringLiteral("addCertificateSelector"));
    QVERIFY(package && addCertificate);
    QVERIFY(package->isVisible() && addCertificate->isVisible());
    const auto filters = [](QQuickItem *selector) {
        // A JavaScript array held in a QML property arrives in C++ as a QJSValue, so it has to be
        // turned into a variant list before it can be read as strings.
        return selector->property("fileTypeFilter").value<QJSValue>().toVariant().toStringList();
    };
    QCOMPARE(filters(package), (QStringList { "*.p12", "*.pfx" }));
    QCOMPARE(filters(addCertificate), (QStringList { "*.pem", "*.crt", "*.cer", "*.der" }));
    for (QQuickItem *selector : { package, addCertificate })
        QCOMPARE(selector->property("folderRole").toString(), Folder::C_folderRoleCertificates);
    QCOMPARE(package->property("targetUsage").toString(), QStringLiteral("p12File"));
    QCOMPARE(addCertificate->property("targetUsage").toString(), QStringLiteral("certificateFile"));
    // The package is looked for where the service keeps it.
    QCOMPARE(package->property("path").toString(), backend()->getCertificatesPath());
    QVERIFY(backend()->getCertificatesPath().endsWith(QLatin1String("/api_server")));
}

void TestServicePages::packageSelectorFollowsABackendSetLater()
{
    writeConfig(c_apiServerFile, { { "enabled", true }, { "customizeService", true }, { "tlsMode", 1 },
                                     { "port", 8443 } });
    // A page whose back-end comes after it, as an embedding form hands one in.
    QVERIFY(openInlinePage("import QtQuick 2.15\nServiceItemBase { showListenPort: true }\n"));
    // The page is its parent, so closePage() deletes it as well. It reads its settings on
    // creation, which is why the file is written at the start of the test.
    auto *server = new BeApiServer(m_page);
    // The value is passed as a plain QObject pointer, the type in which backend() reads it back.
    // The check fails if the page declares no such property.
    QVERIFY(m_page->setProperty("backend", QVariant::fromValue<QObject *>(server)));
    QCOMPARE(backend(), server);
    QQuickItem *package = item(QStringLiteral("p12FileSelector"));
    QTRY_VERIFY(package->isVisible());
    // The path was empty of any back-end when the page was created, so this shows that the
    // selector follows the property instead of reading it once.
    QCOMPARE(package->property("path").toString(), server->getCertificatesPath());
    QCOMPARE(item(QStringLiteral("portSpinBox"), QStringLiteral("ServiceListenPort"))->property("value").toInt(),
             8443);
}

// Supplies main() with an application object and runs the slots. The generated moc file has to be
// included after it because both Q_OBJECT classes are defined in a source file and not in a
// header.
QTEST_MAIN(TestServicePages)
#include "tst_service_pages.moc"
