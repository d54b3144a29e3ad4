// The maintenance pages as a maintenance user works them: the device test
// page and the system update page over the real application object and the
// real system object of a temporary station, barcodes sent over the real
// bus as the barcode reader sends them, and the synchronisation errors
// popup bound to a recording manager; each page shown offscreen from the
// program's own QML resources and driven with mouse clicks on items found
// by object name.
#include <station/shell/tests/application/application_station.h>

#include <station/maintenance/be_help_content.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <station/shell/glyph.h>
#include <test_support/log_capture.h>
#include <test_support/quick_page_window.h>
#include <test_support/quick_item_search.h>
#include "scripted_peer.h"
#include <station/shell/station_qml_types.h>
#include <station/common/system/system.h>

#include <access_management/access_control_manager.h>
#include <access_management/access_control_settings.h>
#include <barcode_reader/d_barcode_reader.h>
#include <configuration/d_be_configuration.h>
#include <configuration/directories.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using ApplicationTest::ApplicationStation;
using StationTest::LogCapture;
using StationTest::ScriptedPeer;

namespace {

// Each number serves twice: loadUsers() gives it to a user, and showSyncErrors() logs that user in
// by it through setUserFromId().
const QString c_operator = QStringLiteral("OP0001");
const QString c_analyst = QStringLiteral("AN0001");

// Error codes of the recording manager: one per way of resolving a file.
constexpr int c_retryOnly = 1;
// Code 1 above is matched by neither isAcknowledgeOnly() nor isRestoreOrDelete(), so a file with
// it can be retried and nothing else. Codes 2 and 3 are each claimed by exactly one of them.
constexpr int c_acknowledgeOnly = 2;
constexpr int c_restoreOrDelete = 3;

// Fills the manager from JSON built here instead of from a file, and returns false when the
// manager refuses it, which stops initTestCase().
bool loadUsers(AccessControlManager *manager)
{
    AccessControlSettings::overrideStation(
        AccessControlSettings(AccessControlSettings::DefaultGroupSet, QStringLiteral("Sup3rv1s")));
    // The operators hold role O alone, the analysts O and R. That one letter is the difference the
    // synchronisation tests rely on: the same buttons are enabled for the analyst and disabled for
    // the operator.
    const QJsonArray groups { QJsonObject { { "id", "g-O" }, { "name", "Operators" }, { "roles", "O" } },
        QJsonObject { { "id", "g-R" }, { "name", "Analysts" }, { "roles", "OR" } } };
    // The groupId has to be the id of one of the groups above, and the roles repeat those of that
    // group. Each user gets a fresh id on every run, so no test may depend on it; they go by
    // number.
    auto user = [](const QString &name, const QString &number, const QString &group, const QString &roles) {
        return QJsonObject { { "id", QUuid::createUuid().toString() }, { "name", name }, { "number", number },
            { "groupId", group }, { "roles", roles }, { "permanent", true } };
    };
    const QJsonArray users { user("Olga", c_operator, "g-O", "O"), user("Anna", c_analyst, "g-R", "OR") };
    // The two functions turn dates into text and back in the same ISO format, so a date survives
    // the round trip. Qt gives an empty text for an invalid date and an invalid date for a text it
    // can't read.
    return manager->loadUsers(QJsonObject { { "userGroups", groups }, { "users", users } },
        [](const QDate &date) { return date.toString(Qt::ISODate); },
        [](const QString &text) { return QDate::fromString(text, Qt::ISODate); });
}

} // namespace

/*!
 * A synchronisation manager that holds the files in error the test gives it
 * and records every action asked of it, as "retrySync(alias, file)" and so on.
 */
class RecordingSyncManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList errorFiles READ errorFiles NOTIFY errorFilesChanged)

public:
    QVariantList errorFiles() const { return m_errorFiles; }
    // The signal goes out even when the list is equal to the former one, so a popup bound to
    // errorFiles reads it again after each call.
    void setErrorFiles(const QVariantList &files)
    {
        m_errorFiles = files;
        emit errorFilesChanged();
    }
    // The calls in the order they came, for comparison with a whole expected list: an action asked
    // twice or an extra one fails the test as surely as a missing one. showSyncErrors() empties
    // it.
    QStringList calls;

    // The popup chooses the buttons of a row by asking these two questions about its errorCode, so
    // the codes may be the test's own numbers as long as the answers agree with them.
    Q_INVOKABLE bool isAcknowledgeOnly(int code) const { return code == c_acknowledgeOnly; }
    Q_INVOKABLE bool isRestoreOrDelete(int code) const { return code == c_restoreOrDelete; }
    Q_INVOKABLE QString errorCodeMessage(int code) const { return QStringLiteral("code %1").arg(code); }
    // Both the resynchronise and the acknowledge button of a single row end here; there is no
    // separate call for acknowledging one file. For alias "media" and file "a.png" the record
    // reads "retrySync(media, a.png)".
    Q_INVOKABLE void retrySync(const QString &alias, const QString &file)
    {
        calls << QStringLiteral("retrySync(%1, %2)").arg(alias, file);
    }
    Q_INVOKABLE void moveToTrashFile(const QString &alias, const QString &file)
    {
        calls << QStringLiteral("moveToTrashFile(%1, %2)").arg(alias, file);
    }
    // The calls for all files take no arguments: the popup leaves it to the manager to pick the
    // files concerned, so the record holds the bare name.
    Q_INVOKABLE void retryAllErrors() { calls << QStringLiteral("retryAllErrors()"); }
    Q_INVOKABLE void acknowledgeAllMissing() { calls << QStringLiteral("acknowledgeAllMissing()"); }
    Q_INVOKABLE void deleteAllDistantMissing() { calls << QStringLiteral("deleteAllDistantMissing()"); }

signals:
    void errorFilesChanged();

private:
    QVariantList m_errorFiles;
};

/*!
 * The products database as the update page asks it for its version: the
 * text the test gives it, and how many times it was asked.
 */
class VersionedTopology : public QObject
{
    Q_OBJECT

public:
    explicit VersionedTopology(const QString &version)
        : m_version(version)
    {
    }
    // Reached by name from QML, through the context property "topology" that showPage() sets,
    // hence invokable.
    Q_INVOKABLE QString getDatabaseVersion()
    {
        ++asked;
        return m_version;
    }
    // Tells a database that answered with an empty version from one never asked, as both leave the
    // same text on the page.
    int asked = 0;

private:
    QString m_version;
};

// The station, application, system and bus peer are built once and shared by all tests, while each
// page gets its own engine and window. A test that changes a shared object has to put it back,
// since later tests start from what it leaves.
class TestMaintenancePages : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the other private slots in the order declared here, with cleanup() after each
    // test and each of its data rows. A slot whose name ends in _data supplies the rows of the
    // test of the same name.
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void deviceTestTakesBarcodesForItsLifetime();
    void deviceTestWithoutPrinterOffersNoTestPage();
    void deviceTestPrintsOnTheChosenPrinter();
    void systemUpdateShowsTheStationIdentity();
    void systemUpdateShowsTheProductDatabaseVersion_data();
    void systemUpdateShowsTheProductDatabaseVersion();
    void systemUpdateRefusesAnUpdateThatDoesNotLoad();
    void systemUpdateOpensTheUpdateLogs_data();
    void systemUpdateOpensTheUpdateLogs();
    void thirdPartyLibrariesAreThoseTheStationUses();
    void pagesShowTheirHelp_data();
    void pagesShowTheirHelp();
    void syncErrorsActions_data();
    void syncErrorsActions();
    void syncErrorsConfirmBeforeDeleting_data();
    void syncErrorsConfirmBeforeDeleting();
    void syncErrorsWithoutFiles();

private:
    //! Shows the page at \a url, or made of \a text as if read from there, in a window offscreen.
    QQuickItem *showPage(const QString &url, const QVariantMap &properties = {}, const QByteArray &text = {});
    void closePage();
    // The search starts at the window's content item and not at the page, because an open popup is
    // placed in the window's overlay, outside the page's own items. It gives null before a page is
    // shown and after closePage().
    QQuickItem *item(const QString &objectName) const
    {
        return m_window ? StationTest::findVisualItem(m_window->contentItem(), objectName) : nullptr;
    }
    // Returns false without clicking when the item is null, hidden or in another window. A
    // disabled item is clicked all the same and gives true: syncErrorsActions() needs this to show
    // that a disabled button does nothing.
    bool click(QQuickItem *target) const
    {
        if (!target || !target->isVisible() || target->window() != m_window.get())
            return false;
        // The click goes to the middle of the item in window coordinates: an item of 100 by 40 at
        // (200, 300) is clicked at (250, 320). Whatever lies on top at that point receives it, as
        // with a real mouse.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        return true;
    }
    //! Sends a scan's command to the application as the barcode reader sends it.
    void scan(const QString &command, const QString &rawData)
    {
        // Nothing is waited for here. The command travels over the bus and is handled in the event
        // loop, so a caller has to follow with QTRY_COMPARE or a signal spy's wait() before
        // checking its effect.
        m_peer->send(Application::c_messengerId, IMessenger::Command,
            { { QStringLiteral("code"), command },
                { QStringLiteral("data"), QVariantMap { { QStringLiteral("rawData"), rawData } } } },
            DBarcodeReader::Id);
    }
    //! Opens the synchronisation errors popup over \a files, logged in as \a userNumber.
    QObject *showSyncErrors(const QVariantList &files, const QString &userNumber);
    // One entry of the manager's errorFiles. The place of an entry in the list gives the number in
    // the object name of its row: the first is syncErrorRow_0.
    static QVariantMap errorFile(const QString &alias, const QString &file, int code)
    {
        return { { QStringLiteral("aliasName"), alias }, { QStringLiteral("fileName"), file },
            { QStringLiteral("errorCode"), code } };
    }

    std::unique_ptr<ApplicationStation> m_station;
    // Obtained from m_station in initTestCase() and not deleted here; not to be used once
    // cleanupTestCase() has reset the station.
    Application *m_application = nullptr;
    AccessControlManager *m_access = nullptr;
    std::unique_ptr<System> m_system;
    std::unique_ptr<ScriptedPeer> m_peer;
    // Shared by the synchronisation tests and alive longer than any engine that points to it, so
    // its contents carry over until showSyncErrors() replaces them.
    RecordingSyncManager m_syncManager;
    // The products database of the next page shown; none when null.
    QObject *m_topology = nullptr;
    Glyph *m_glyph = nullptr;
    // Declared before the window so that, even without closePage(), the window is destroyed first
    // and the engine after it.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Becomes null by itself when the page is destroyed, so closePage() can be called again
    // without deleting twice.
    QPointer<QQuickItem> m_page;
};

// The station comes first, as everything after it is meant to work inside that temporary station.
// A failed check returns at once, and Qt Test then runs none of the test functions.
void TestMaintenancePages::initTestCase()
{
    // The offscreen platform has no OpenGL: windows draw in software.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    m_station = std::make_unique<ApplicationStation>();
    QVERIFY(m_station->isValid());
    m_application = m_station->makeApplication();
    m_application->loadBarcodeCommands();
    QVERIFY(DBeConfiguration::getInstance());
    // QML resolves its imports when a component is loaded, so the types have to be registered
    // before the first showPage().
    registerStationQmlTypes();
    m_glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
    QVERIFY(m_glyph);
    m_access = AccessControlManager::getInstance(QString());
    QVERIFY(loadUsers(m_access));
    m_system = std::make_unique<System>();
    m_peer = std::make_unique<ScriptedPeer>();
    QVERIFY(m_peer->connectToRelay());
}

// Runs after a failed test too, which returns in the middle with its page still open. The logout
// matters to the "nobody logged in" row: without it the user of the row before would still be
// there.
void TestMaintenancePages::cleanup()
{
    closePage();
    m_access->logout();
}

// Takes things down in reverse order of creation, with the station last, so that the peer and the
// system end while it still exists.
void TestMaintenancePages::cleanupTestCase()
{
    closePage();
    m_peer.reset();
    m_system.reset();
    m_station.reset();
}

// Starts from a new engine and window each time, so no QML state passes from one page to the next;
// only the C++ objects handed over below are the same. Pointers to items of the former page are
// invalid after this call.
QQuickItem *TestMaintenancePages::showPage(const QString &url, const QVariantMap &properties, const QByteArray &text)
{
    closePage();
    m_engine = std::make_unique<QQmlEngine>();
    QQmlContext *context = m_engine->rootContext();
    DBeConfiguration *configuration = DBeConfiguration::getInstance();
    // All context properties are set before the page is created, because its bindings are
    // evaluated during creation and look these names up then.
    context->setContextProperty(QStringLiteral("application"), m_application);
    context->setContextProperty(QStringLiteral("system"), m_system.get());
    context->setContextProperty(QStringLiteral("accessControlManager"), m_access);
    context->setContextProperty(QStringLiteral("glyphFont"), m_glyph);
    context->setContextProperty(QStringLiteral("beConfig"), configuration);
    context->setContextProperty(QStringLiteral("directories"), configuration->directories());
    // Without a database the name is left undefined in QML, not set to null: that is the state of
    // a station that has none.
    if (m_topology)
        context->setContextProperty(QStringLiteral("topology"), m_topology);
    m_window = std::make_unique<QQuickWindow>();
    // Large enough for the items the tests click to lie inside the window; click() computes a
    // position and does not scroll to it.
    m_window->resize(1600, 900);

    QQmlComponent component(m_engine.get());
    // A page given as text still gets a URL, against which its relative imports are resolved:
    // "../panels" in a text placed at qrc:/header/SyncErrorsHolder.qml means qrc:/panels. No file
    // has to exist at that URL.
    if (text.isEmpty())
        component.loadUrl(QUrl(url));
    else
        component.setData(text, QUrl(url));
    // The component is local and ends with this method; the page created from it lives on until
    // closePage().
    m_page = StationTest::showPageInWindow(component, *m_window, properties);
    return m_page;
}

// Goes from the inside out: the page, whatever it left for later deletion, the window, then the
// engine, which QML objects need as long as they live. With nothing open every step does nothing,
// so it can be called at any time.
void TestMaintenancePages::closePage()
{
    delete m_page.data();
    // Objects released with deleteLater() would otherwise wait for the next turn of the event loop
    // and could outlive the engine. This destroys them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_window.reset();
    m_engine.reset();
}

// While open, the page takes every read for itself; closing it gives the reads back to the
// application. The two spies tell the two routes apart: each read must show up in exactly one of
// them.
void TestMaintenancePages::deviceTestTakesBarcodesForItsLifetime()
{
    QSignalSpy starts(m_application, &Application::sigCmdCbStart);
    QSignalSpy shown(m_application, &Application::sigMaintenanceCbReceived);
    QVERIFY(showPage(QStringLiteral("qrc:/maintenance/MaintenanceDeviceTest.qml")));
    QQuickItem *field = item(QStringLiteral("barcodeField"));
    QVERIFY(field);
    QVERIFY(field->property("readOnly").toBool());

    // A start command read while the page is open lands in the field and starts nothing.
    scan(QStringLiteral("startCommand"), QStringLiteral("%START"));
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("%START"));
    // The text differs from the first so that its arrival can be seen. It also shows that a new
    // read replaces the old one instead of being added to it, and that the page keeps taking reads
    // after the first.
    scan(QStringLiteral("startCommand"), QStringLiteral("%START again"));
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("%START again"));
    QCOMPARE(shown.count(), 2);
    // Checked only after both reads have reached the field; earlier, a zero could merely mean that
    // they were still on their way.
    QCOMPARE(starts.count(), 0);

    // Once the page is gone, the same read is a command again.
    closePage();
    scan(QStringLiteral("startCommand"), QStringLiteral("%START"));
    QVERIFY(starts.wait());
    QCOMPARE(starts.count(), 1);
    // Still 2: the third read went to the command and not to the page's signal as well.
    QCOMPARE(shown.count(), 2);
}

void TestMaintenancePages::deviceTestWithoutPrinterOffersNoTestPage()
{
    // The system of a fresh station knows no printer: only the empty entry.
    QCOMPARE(m_system->listPrinterNames(), QStringList { QString() });
    QVERIFY(showPage(QStringLiteral("qrc:/maintenance/MaintenanceDeviceTest.qml")));
    QQuickItem *printers = item(QStringLiteral("printerComboBox"));
    QQuickItem *printButton = item(QStringLiteral("printTestPageButton"));
    QVERIFY(printers && printButton);
    QCOMPARE(printers->property("count").toInt(), 1);
    QCOMPARE(printers->property("currentIndex").toInt(), 0);
    QVERIFY(printButton->isVisible());
    QVERIFY(!printButton->isEnabled());

    // No NFC reader on this station: the RFID row stays hidden.
    QVERIFY(!m_application->nfcEnabled());
    QQuickItem *rfidRow = item(QStringLiteral("rfidRow"));
    QVERIFY(rfidRow);
    QVERIFY(!rfidRow->isVisible());
}

// Chooses the second of two printers, so that a page that always printed on the first, or ignored
// the choice, would fail.
void TestMaintenancePages::deviceTestPrintsOnTheChosenPrinter()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed to read the test page back");
    m_system->installNewPrinter(QStringLiteral("P1"), QStringLiteral("socket://10.0.0.5"), 9100);
    m_system->installNewPrinter(QStringLiteral("P2"), QStringLiteral("socket://10.0.0.6"), 9100);
    const QString pdf = m_station->folder().filePath(QStringLiteral("device-test-page.pdf"));
    // Nothing may be left from an earlier print, since a file with content is what shows below
    // that the page was printed.
    QFile::remove(pdf);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    m_system->setTestPagePrinter(&printer);
    // Runs on every way out, including a failed check. Being declared after the printer it also
    // runs before the printer is destroyed, so the system never keeps a pointer to it, and the
    // next tests find no printers again.
    const auto restore = qScopeGuard([this] {
        m_system->setTestPagePrinter(nullptr);
        m_system->clearPrinters();
    });

    QVERIFY(showPage(QStringLiteral("qrc:/maintenance/MaintenanceDeviceTest.qml")));
    QQuickItem *printers = item(QStringLiteral("printerComboBox"));
    QQuickItem *printButton = item(QStringLiteral("printTestPageButton"));
    QVERIFY(printers && printButton);
    // The empty entry, P1 and P2: index 0 is no printer and index 2 is P2.
    QCOMPARE(printers->property("count").toInt(), 3);
    // No printer chosen at first, even with printers installed.
    QCOMPARE(printers->property("currentIndex").toInt(), 0);
    QVERIFY(!printButton->isEnabled());

    printers->setProperty("currentIndex", 2);
    QVERIFY(printButton->isEnabled());
    QVERIFY(click(printButton));
    // A file that does not exist has size 0 too, so this waits both for its creation and for its
    // first content.
    QTRY_VERIFY(QFileInfo(pdf).size() > 0);

    QProcess reader;
    // The "-" makes pdftotext write the text to its standard output instead of to a file beside
    // the PDF.
    reader.start(pdftotext, { pdf, QStringLiteral("-") });
    QVERIFY(reader.waitForFinished(60000));
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    QVERIFY2(text.contains(QLatin1String("Printer name: P2")), qPrintable(text));

    // Back on the empty entry, there is nothing to print on.
    printers->setProperty("currentIndex", 0);
    QVERIFY(!printButton->isEnabled());
}

// The labels are expected to hold the translation key itself followed by the value, so the
// comparison is exact down to the colon and the spaces at the end of the keys.
void TestMaintenancePages::systemUpdateShowsTheStationIdentity()
{
    QVERIFY(showPage(QStringLiteral("qrc:/maintenance/MaintenanceSystemUpdate.qml")));
    const auto text = [this](const char *name) { return item(QLatin1String(name))->property("text").toString(); };
    QCOMPARE(text("serialNumberLabel"),
        QStringLiteral("MaintenanceSystemUpdate_serial_number: ") + m_application->getHalvoSerialNumber());
    QCOMPARE(text("softwareVersionLabel"),
        QStringLiteral("MaintenanceSystemUpdate_Software_version_ ") + m_application->version());
    QCOMPARE(text("osVersionLabel"),
        QStringLiteral("MaintenanceSystemUpdate_operating_system_version_ ") + m_application->osVersion());

    // Nothing chosen yet: nothing to install, no error.
    QVERIFY(!item(QStringLiteral("updateButton"))->isEnabled());
    QVERIFY(!item(QStringLiteral("updateErrorLabel"))->isVisible());
    // No update logs dialog on this station: its button stays hidden.
    QVERIFY(!item(QStringLiteral("updateLogsButton"))->isVisible());
}

void TestMaintenancePages::systemUpdateShowsTheProductDatabaseVersion_data()
{
    QTest::addColumn<bool>("withDatabase");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("database") << true << QStringLiteral("4.2.17")
                              << QStringLiteral("MaintenanceSystemUpdate_Product_database_version_ 4.2.17");
    // This row and the next expect the same line; only the count of questions asked, checked at
    // the end of the test, separates them.
    QTest::newRow("emptyVersion") << true << QString()
                                  << QStringLiteral("MaintenanceSystemUpdate_Product_database_version_ ");
    QTest::newRow("noDatabase") << false << QString()
                                << QStringLiteral("MaintenanceSystemUpdate_Product_database_version_ ");
}

// The version line shows what the products database answers; a station
// without one shows the title alone instead of failing the page.
void TestMaintenancePages::systemUpdateShowsTheProductDatabaseVersion()
{
    QFETCH(bool, withDatabase);
    QFETCH(QString, version);
    QFETCH(QString, expected);
    VersionedTopology topology(version);
    m_topology = withDatabase ? &topology : nullptr;
    // The database is a local object that the page points to, so the page has to go first.
    // Declared after it, this guard runs before it is destroyed, also when a check fails.
    auto forget = qScopeGuard([this] {
        closePage();
        m_topology = nullptr;
    });
    QVERIFY(showPage(QStringLiteral("qrc:/maintenance/MaintenanceSystemUpdate.qml")));
    QQuickItem *line = item(QStringLiteral("databaseVersionLabel"));
    QVERIFY(line && line->isVisible());
    QCOMPARE(line->property("text").toString(), expected);
    // With a database it must have been asked at least once; without one the object exists all the
    // same but must not have been reached, so its count stays 0.
    QCOMPARE(topology.asked > 0, withDatabase);
}

void TestMaintenancePages::systemUpdateRefusesAnUpdateThatDoesNotLoad()
{
    const QString usbFolder = m_station->folder().makeFolder(QStringLiteral("usb"));
    const QString updateFile = QDir(usbFolder).filePath(QStringLiteral("station.update"));
    {
        // The block closes the file, and so writes it out, before the page is shown.
        QFile file(updateFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("update") > 0);
    }
    // Has to exist before the button is clicked, as the messages of the load are checked further
    // down.
    LogCapture log;
    QQuickItem *page = showPage(QStringLiteral("qrc:/maintenance/MaintenanceSystemUpdate.qml"));
    QVERIFY(page);
    QQuickItem *selector = item(QStringLiteral("updateFileSelector"));
    QQuickItem *button = item(QStringLiteral("updateButton"));
    QQuickItem *error = item(QStringLiteral("updateErrorLabel"));
    QVERIFY(selector && button && error);
    QCOMPARE(selector->property("folderRole").toString(), QStringLiteral("usb"));
    QCOMPARE(selector->property("fileTypeFilter").toStringList(),
        (QStringList { QStringLiteral("*.update"), QStringLiteral("*.upgrade") }));
    QCOMPARE(selector->property("targetUsage").toString(), QStringLiteral("update"));

    // The file browser's answer for the chosen file.
    const QVariant chosen = QVariantMap { { QStringLiteral("fFPth"), updateFile },
        { QStringLiteral("fPath"), usbFolder }, { QStringLiteral("name"), QStringLiteral("station.update") } };
    // A function written in QML takes and returns QVariant as seen from C++, so both the argument
    // and the result have to be declared as such for invokeMethod() to find it.
    QVariant taken;
    QVERIFY(QMetaObject::invokeMethod(selector, "processBrowserSelection", Q_RETURN_ARG(QVariant, taken),
        Q_ARG(QVariant, chosen)));
    QVERIFY(taken.toBool());
    QVERIFY(button->isEnabled());

    // No installer: the load fails, the page says so and offers no restart.
    QVERIFY(click(button));
    QTRY_VERIFY(error->isVisible());
    QCOMPARE(error->property("text").toString(), QStringLiteral("MaintenanceSystemUpdate_Error__invalid_update_file"));
    QVERIFY(error->property("isError").toBool());
    QVERIFY(!page->property("restartPopup").value<QObject *>()->property("opened").toBool());
    // The choice survives the failure: the user can try again without picking the file anew.
    QVERIFY(button->isEnabled());
    // Exactly one message, so one click asked for one load.
    QCOMPARE(log.count(QStringLiteral("not loaded: no update installer is available")), 1);
    // The application was asked about the chosen file itself.
    QVERIFY(log.contains(updateFile));

    // Choosing a file again hides the error line.
    QVERIFY(QMetaObject::invokeMethod(selector, "processBrowserSelection", Q_RETURN_ARG(QVariant, taken),
        Q_ARG(QVariant, chosen)));
    // The file is the same as before, so the error line goes by the act of choosing and does not
    // need the path to change.
    QVERIFY(!error->isVisible());
}

void TestMaintenancePages::systemUpdateOpensTheUpdateLogs_data()
{
    QTest::addColumn<bool>("empty");
    QTest::newRow("with logs") << false;
    QTest::newRow("without logs") << true;
}

// The dialog is written to a temporary file and given to the page by its updateLogsSource
// property. The button must show only when the dialog loads and reports that it is not empty; the
// empty case ends there, as there is nothing to click.
void TestMaintenancePages::systemUpdateOpensTheUpdateLogs()
{
    QFETCH(bool, empty);

    // An update logs dialog, a popup as the real one is, that counts how often it opens.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile dialog(folder.filePath(QStringLiteral("UpdateLogsPopup.qml")));
    QVERIFY(dialog.open(QIODevice::WriteOnly));
    dialog.write(QByteArrayLiteral("import QtQuick 2.15\nimport QtQuick.Controls 2.15\n"
                                   "Popup { property bool isEmpty: ")
        + (empty ? "true" : "false") + "\n property int shown: 0\n onOpened: ++shown }\n");
    // Closing writes the text to disk; the page reads the file by its path right after.
    dialog.close();

    QQuickItem *page = showPage(QStringLiteral("qrc:/maintenance/MaintenanceSystemUpdate.qml"),
        { { QStringLiteral("updateLogsSource"), QUrl::fromLocalFile(dialog.fileName()) } });
    QVERIFY(page);
    QQuickItem *button = item(QStringLiteral("updateLogsButton"));
    QVERIFY(button);
    QCOMPARE(button->isVisible(), !empty);
    if (empty)
        return;
    QVERIFY(click(button));
    QObject *logs = page->property("updateLogs").value<QObject *>();
    QVERIFY(logs);
    QTRY_VERIFY(logs->property("opened").toBool());
    // The dialog counts its own openings, so a click that opened it twice would give 2 here.
    QCOMPARE(logs->property("shown").toInt(), 1);
}

// Compares the list shown on the page with the libraries mapped into this very process, in both
// directions: each one listed must be loaded, and each one in the table below must be listed.
void TestMaintenancePages::thirdPartyLibrariesAreThoseTheStationUses()
{
    QVERIFY(showPage(QStringLiteral("qrc:/maintenance/MaintenanceSystemUpdate.qml")));
    QStringList names;
    // Rows are numbered from 0 without a gap, so the first number not found ends the list. An
    // empty list gets through the loop and is caught by the count at the end.
    for (int row = 0;; ++row) {
        QQuickItem *line = item(QStringLiteral("thirdPartyLibrary_%1").arg(row));
        if (!line)
            break;
        const QString text = line->property("text").toString();
        // Splits name from address at the first " - ". For a line starting "Qt - " the cut is 2,
        // the name is "Qt" and the address starts at 5. A cut of -1 means no separator and 0 means
        // no name; both are refused.
        const int cut = text.indexOf(QLatin1String(" - "));
        QVERIFY2(cut > 0, qPrintable(text));
        QVERIFY2(text.mid(cut + 3).startsWith(QLatin1String("https://")), qPrintable(text));
        names << text.left(cut);
    }
    QStringList sorted = names;
    // Case is ignored, so "libzip" comes before "OpenSSL"; a plain comparison would put all names
    // in lower case after those starting with a capital.
    std::sort(sorted.begin(), sorted.end(),
        [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QCOMPARE(names, sorted);

    // What the station runs loads them: the printing back-end, the SQLite driver.
    QPrinterInfo::availablePrinterNames();
    {
        // The inner block ends this handle before removeDatabase(), which otherwise warns that the
        // connection is still in use.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        database.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(database.open());
        database.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    // Linux lists here each file mapped into the process, with its path. It has to be read after
    // the two steps above, as plugins and back-ends are mapped only when first used.
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QString mapped = QString::fromUtf8(maps.readAll());
    // The slash in front and ".so" behind keep similar names apart: "/libz.so" is found in neither
    // "/libzip.so" nor "/libzint.so". A version number after ".so" does not matter.
    const QHash<QString, QString> sharedObjects {
        { QStringLiteral("CUPS"), QStringLiteral("/libcups.so") },
        { QStringLiteral("libmosquitto"), QStringLiteral("/libmosquitto.so") },
        { QStringLiteral("libzip"), QStringLiteral("/libzip.so") },
        { QStringLiteral("OpenSSL"), QStringLiteral("/libssl.so") },
        { QStringLiteral("Poppler"), QStringLiteral("/libpoppler.so") },
        { QStringLiteral("Qt"), QStringLiteral("/libQt5Core.so") },
        { QStringLiteral("SQLite"), QStringLiteral("/libsqlite3.so") },
        { QStringLiteral("Zint"), QStringLiteral("/libzint.so") },
        { QStringLiteral("zlib"), QStringLiteral("/libz.so") },
    };
    for (const QString &name : qAsConst(names)) {
        QVERIFY2(sharedObjects.contains(name), qPrintable(name + QStringLiteral(" is not a library this test knows")));
        QVERIFY2(mapped.contains(sharedObjects.value(name)), qPrintable(name + QStringLiteral(" is not loaded")));
    }
    // Those the station does without are not listed.
    for (const char *absent : { "LibNFC", "LimeReport", "QuickQanava" })
        QVERIFY(!names.contains(QLatin1String(absent)));
    // Each name was found in the table above, so a smaller count means that a library in use is
    // missing from the page.
    QCOMPARE(names.size(), sharedObjects.size());
}

// Returns null as soon as a step fails, so a test has to check the popup before using it. An empty
// user number logs nobody in and relies on cleanup() having logged out the user before.
QObject *TestMaintenancePages::showSyncErrors(const QVariantList &files, const QString &userNumber)
{
    m_syncManager.calls.clear();
    m_syncManager.setErrorFiles(files);
    if (!userNumber.isEmpty() && !m_access->setUserFromId(userNumber))
        return nullptr;
    // The popup opens over a page of the window, as the notification bar opens it.
    QQuickItem *holder = showPage(QStringLiteral("qrc:/header/SyncErrorsHolder.qml"), {},
        "import QtQuick 2.15\nimport \"../panels\"\n"
        "Item { readonly property alias popup: popup\n SyncErrorsPopup { id: popup } }\n");
    if (!holder)
        return nullptr;
    QObject *popup = holder->property("popup").value<QObject *>();
    if (!popup)
        return nullptr;
    // Unless bound to another, the popup works on the station's own manager.
    QObject *stationManager
        = DBeConfiguration::getInstance()->directories()->property("syncManager").value<QObject *>();
    if (!stationManager || popup->property("syncManager").value<QObject *>() != stationManager) {
        qWarning("The popup is not bound to the station's synchronisation manager");
        return nullptr;
    }
    // Only now is the recording manager put in place, after the check that the popup came bound to
    // the station's own one. From here the buttons act on the record and leave the station's files
    // alone.
    popup->setProperty("syncManager", QVariant::fromValue<QObject *>(&m_syncManager));
    QMetaObject::invokeMethod(popup, "open");
    // A popup reports "opened" only once its opening transition is over, so the tests click on
    // items that have reached their place.
    if (!QTest::qWaitFor([popup] { return popup->property("opened").toBool(); }))
        return nullptr;
    return popup;
}

void TestMaintenancePages::pagesShowTheirHelp_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("helpName");
    // The help name is not simply that of the page: here "Devicetest" has a small t. The name
    // becomes a file name, and on a file system that tells case apart the other spelling would not
    // be found.
    QTest::newRow("device test") << "qrc:/maintenance/MaintenanceDeviceTest.qml" << "MaintenanceDevicetest";
    QTest::newRow("system update") << "qrc:/maintenance/MaintenanceSystemUpdate.qml" << "MaintenanceSystemUpdate";
}

// Each page shows its own help file in the tile at its right; without the
// file the tile stays hidden.
void TestMaintenancePages::pagesShowTheirHelp()
{
    QFETCH(QString, page);
    QFETCH(QString, helpName);
    // A program folder of the test's own: the help the build lays beside the
    // test programs stays as it is.
    QTemporaryDir programFolder;
    QVERIFY(programFolder.isValid());
    const QString programPath = PreConfiguration::getData(QStringLiteral("appDirPath")).toString();
    QVERIFY(PreConfiguration::updateData(QStringLiteral("appDirPath"), programFolder.path()));
    // Puts the former path back on every way out, before the temporary folder is removed, so later
    // pages don't look for their help in a folder that is gone.
    auto restoreProgramPath
        = qScopeGuard([&] { PreConfiguration::updateData(QStringLiteral("appDirPath"), programPath); });
    // Worked out after the program path was changed, so that it leads into the temporary folder.
    const QString helpPath = BeHelpContent::helpDirectoryPath() + QLatin1Char('/') + helpName + QLatin1Char('.')
        + BeHelpContent::c_extension;
    // Only the folder is made at first. The first showing therefore meets a help folder without
    // the file, and the second, after the file is written, is a new page that looks again.
    QVERIFY(QDir().mkpath(QFileInfo(helpPath).absolutePath()));

    QVERIFY(showPage(page));
    QQuickItem *help = item(QStringLiteral("helpPanel"));
    QVERIFY(help);
    QVERIFY(!help->isVisible());
    closePage();

    {
        QFile file(helpPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("Help of " + helpName.toUtf8()) > 0);
    }
    QVERIFY(showPage(page));
    // Looked up anew, since the panel found before was destroyed together with its page.
    help = item(QStringLiteral("helpPanel"));
    QVERIFY(help && help->isVisible());
    QVERIFY(help->width() > 0);
    QVERIFY(item(QStringLiteral("helpText"))->property("text").toString().contains(QStringLiteral("Help of ") + helpName));
}

void TestMaintenancePages::syncErrorsActions_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("calls");

    const QString retry = QStringLiteral("retrySync(media, a.png)");
    QTest::newRow("resynchronise one") << c_analyst << "syncErrorRow_0/syncErrorResync" << QStringList { retry };
    // Acknowledging a single file is carried out as a retry of it, so this row expects retrySync()
    // for b.png, the file in the second row.
    QTest::newRow("acknowledge one") << c_analyst << "syncErrorRow_1/syncErrorAcknowledge"
                                     << QStringList { QStringLiteral("retrySync(media, b.png)") };
    QTest::newRow("resynchronise all") << c_analyst << "syncErrorsResyncAll"
                                       << QStringList { QStringLiteral("retryAllErrors()") };
    QTest::newRow("acknowledge all") << c_analyst << "syncErrorsAcknowledgeAll"
                                     << QStringList { QStringLiteral("acknowledgeAllMissing()") };
    // An empty list of calls stands for two things in the test: the button must be disabled, and
    // clicking it must record nothing.
    QTest::newRow("operator resynchronises nothing") << c_operator << "syncErrorRow_0/syncErrorResync"
                                                     << QStringList();
    QTest::newRow("operator acknowledges nothing") << c_operator << "syncErrorsAcknowledgeAll" << QStringList();
    QTest::newRow("operator deletes nothing") << c_operator << "syncErrorRow_2/syncErrorDelete" << QStringList();
    QTest::newRow("nobody logged in") << QString() << "syncErrorsResyncAll" << QStringList();
}

void TestMaintenancePages::syncErrorsActions()
{
    QFETCH(QString, user);
    QFETCH(QString, button);
    QFETCH(QStringList, calls);

    QObject *popup = showSyncErrors({ errorFile("media", "a.png", c_retryOnly),
                                        errorFile("media", "b.png", c_acknowledgeOnly),
                                        errorFile("sequences", "c.seq", c_restoreOrDelete) },
        user);
    QVERIFY(popup);
    QCOMPARE(popup->property("ackCount").toInt(), 1);
    QCOMPARE(popup->property("distantMissingCount").toInt(), 1);
    // Of the three files, a.png and c.seq can be retried; b.png can only be acknowledged. The
    // title below counts all 3.
    QCOMPARE(popup->property("retryableCount").toInt(), 2);
    QCOMPARE(item(QStringLiteral("syncErrorsTitle"))->property("text").toString(),
        QStringLiteral("SyncErrorsPopup_title___1_ 3"));
    QVERIFY(!item(QStringLiteral("syncErrorsNone"))->isVisible());

    // Each row offers the actions its code allows, and the list stays visible for everyone.
    QQuickItem *acknowledgeRow = item(QStringLiteral("syncErrorRow_1"));
    QVERIFY(acknowledgeRow);
    QVERIFY(!StationTest::findVisualItem(acknowledgeRow, QStringLiteral("syncErrorResync"))->isVisible());
    QVERIFY(!StationTest::findVisualItem(acknowledgeRow, QStringLiteral("syncErrorDelete"))->isVisible());
    QVERIFY(!StationTest::findVisualItem(item(QStringLiteral("syncErrorRow_0")), QStringLiteral("syncErrorDelete"))
                 ->isVisible());

    // The rows share the object names of their buttons, so a button in a row is written
    // "row/button" and searched inside that row alone. "syncErrorRow_0/syncErrorResync" gives two
    // parts, "syncErrorsResyncAll" one, which is searched in the whole window.
    const QStringList path = button.split(QLatin1Char('/'));
    QQuickItem *target = path.size() == 2 ? StationTest::findVisualItem(item(path.first()), path.last())
                                          : item(button);
    QVERIFY(target);
    // The button stays visible for those who may not use it and is merely disabled, so the click
    // below is really made and the empty record means something.
    QCOMPARE(target->isEnabled(), !calls.isEmpty());
    QVERIFY(click(target));
    QCOMPARE(m_syncManager.calls, calls);
}

void TestMaintenancePages::syncErrorsConfirmBeforeDeleting_data()
{
    QTest::addColumn<QString>("button");
    // The number of the button pressed in the confirmation: 0 confirms and 1 cancels.
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("one, confirmed") << "syncErrorRow_1/syncErrorDelete" << 0
                                    << QStringList { QStringLiteral("moveToTrashFile(sequences, d.seq)") };
    QTest::newRow("one, cancelled") << "syncErrorRow_1/syncErrorDelete" << 1 << QStringList();
    QTest::newRow("all, confirmed") << "syncErrorsDeleteAll" << 0
                                    << QStringList { QStringLiteral("deleteAllDistantMissing()") };
    QTest::newRow("all, cancelled") << "syncErrorsDeleteAll" << 1 << QStringList();
}

void TestMaintenancePages::syncErrorsConfirmBeforeDeleting()
{
    QFETCH(QString, button);
    QFETCH(int, choice);
    QFETCH(QStringList, calls);

    // Only a missing file here: nothing to acknowledge, even with other errors.
    QObject *popup = showSyncErrors({ errorFile("sequences", "c.seq", c_retryOnly),
                                        errorFile("sequences", "d.seq", c_restoreOrDelete) },
        c_analyst);
    QVERIFY(popup);
    QVERIFY(!item(QStringLiteral("syncErrorsAcknowledgeAll"))->isEnabled());
    QVERIFY(item(QStringLiteral("syncErrorsResyncAll"))->isEnabled());

    const QStringList path = button.split(QLatin1Char('/'));
    QQuickItem *target = path.size() == 2 ? StationTest::findVisualItem(item(path.first()), path.last())
                                          : item(button);
    // This click must do no more than open the confirmation; the record is checked to be still
    // empty before a choice is made.
    QVERIFY(click(target));
    QObject *confirm = popup->property("confirmPopup").value<QObject *>();
    QVERIFY(confirm);
    QTRY_VERIFY(confirm->property("opened").toBool());
    QVERIFY(m_syncManager.calls.isEmpty());
    // For one file the question ends with its name, for all files with how many would be deleted:
    // 1, though two files are in error, because c.seq can only be retried.
    QVERIFY(confirm->property("messageText").toString().endsWith(path.size() == 2 ? QLatin1String(" d.seq")
                                                                                 : QLatin1String(" 1")));
    QVERIFY(click(item(QStringLiteral("choiceButton%1").arg(choice))));
    QCOMPARE(m_syncManager.calls, calls);
}

// The user is an analyst, allowed to use these buttons, so they can only be disabled here because
// there is nothing to act on.
void TestMaintenancePages::syncErrorsWithoutFiles()
{
    QObject *popup = showSyncErrors({}, c_analyst);
    QVERIFY(popup);
    QVERIFY(item(QStringLiteral("syncErrorsNone"))->isVisible());
    QVERIFY(!item(QStringLiteral("syncErrorsList"))->isVisible());
    for (const char *name : { "syncErrorsResyncAll", "syncErrorsAcknowledgeAll", "syncErrorsDeleteAll" })
        QVERIFY2(!item(QLatin1String(name))->isEnabled(), name);
    QVERIFY(click(item(QStringLiteral("syncErrorsCloseButton"))));
    // The popup stays visible during its closing transition, hence the wait instead of an
    // immediate check.
    QTRY_VERIFY(!popup->property("visible").toBool());
}

// Supplies main() with the Qt application the pages need. The include after it brings in the
// generated code of the Q_OBJECT classes defined in this source file, without which it does not
// link.
QTEST_MAIN(TestMaintenancePages)
#include "tst_maintenance_pages.moc"
