// The printers tab as an operator uses it, over a real system object whose
// printer commands are fakes first on PATH: detect, install a detected
// printer, edit and delete installed ones, and the dialog's checks.
#include <station/configuration/tests/configuration_page_fixture.h>

#include <test_support/log_capture.h>
#include <test_support/recording_commands.h>
#include <test_support/station_texts.h>
#include <station/common/system/printer.h>
#include <station/common/system/system.h>
#include <test_support/temporary_station.h>
#include <test_support/wait_helpers.h>

#include <QJsonArray>
#include <QPrinter>
#include <QQmlProperty>
#include <QQuickItem>

using StationTest::LogCapture;
using StationTest::waitUntil;

namespace {

// Builds one entry of the printers list in the form the settings keep it. The width and height are
// dots, not millimetres: 100 x 50 mm at 300 dpi come to 1181 x 590. The address carries its scheme
// but not the port, which has a key of its own.
QJsonObject printerJson(const QString &name, const QString &address, int port)
{
    return { { "name", name }, { "address", address }, { "port", port }, { "isRaw", false }, { "width", 1181 },
        { "height", 590 }, { "dpi", 300 }, { "protocol", "socket" }, { "tracking", "Web" } };
}

} // namespace

// Each test gets a new System with the same two printers from init(), opens the page with
// showPrinters(), acts through clicks and typing, and compares the system's list with the calls
// recorded by the application and the commands. The fake commands are made once in initTestCase()
// and shared by the tests, so a test that changes what one prints has to put it back before it
// ends.
class TestConfigurationPrinter : public ConfigurationPageFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase() { stopStation(); }

    void installADetectedPrinter();
    void editAnInstalledPrintersAddress();
    void deleteAnInstalledPrinter();
    void okNeedsANameAnAddressAndAPort_data();
    void okNeedsANameAnAddressAndAPort();
    void cancelInstallsNothing();
    void refusedEditKeepsTheDialogOpen();
    void editALabelPrintersMedia_data();
    void editALabelPrintersMedia();
    void installedPrintersShowTheirQueue();
    void printSystemThatDoesNotAnswerIsShown();

private:
    QQuickItem *showPrinters();
    QQuickItem *within(const QString &listName, const QString &objectName) const;
    //! The row \a row of the list \a listName, as the view shows it.
    QQuickItem *row(const QString &listName, int row) const;
    QObject *dialog() const;
    bool dialogOpen() const { return dialog() && dialog()->property("opened").toBool(); }
    //! Replaces the text of the field \a objectName by \a text, as typed.
    bool retype(const QString &objectName, const QString &text);

    // Declared before m_commands, which is built on it, so that it is destroyed after it.
    StationTest::TemporaryStation m_fakes;
    std::unique_ptr<StationTest::RecordingCommands> m_commands;
    // The page works on this object through a plain pointer, so it has to live until the page is
    // closed; see cleanup().
    std::unique_ptr<System> m_system;
};

void TestConfigurationPrinter::initTestCase()
{
    startStation();
    QVERIFY(m_fakes.isValid());
    m_commands = std::make_unique<StationTest::RecordingCommands>(m_fakes);
    QVERIFY(m_commands->add("lpinfo",
        "network socket\n"
        "network socket://10.0.0.5:9100\n"
        "direct usb://Zebra/ZD420?serial=D4J1\n"
        "network ipp://10.0.0.6/ipp/print\n"));
    QVERIFY(m_commands->add("lp"));
    // Never the machine's print system: queues are made by a recording lpadmin.
    QVERIFY(m_commands->add("lpadmin"));
    QVERIFY(m_commands->add("lpstat", "system default destination: P1\n"));
    // Installed before init() makes the first System, so that no system object of these tests
    // exists without the fakes in place.
    QVERIFY(m_commands->install());
}

void TestConfigurationPrinter::init()
{
    m_system = std::make_unique<System>();
    // P1 is at index 0 and P10 at index 1, and the tests rely on these positions. Both the name
    // and the address of P1 are the beginning of those of P10, so code that matched by prefix
    // instead of the whole text would pick the wrong printer and show up here.
    m_system->loadPrintersSettings(QSharedPointer<QJsonObject>::create(QJsonObject { { "printers",
        QJsonObject { { "default_printer", "default" },
            { "list",
                QJsonArray { printerJson("P1", "socket://10.0.0.5", 9100),
                    printerJson("P10", "socket://10.0.0.50", 9100) } } } } }));
    // Bound before showPrinters() loads the page, since the page's QML looks the object up by this
    // name. The unique_ptr keeps the ownership.
    setContextObject(QStringLiteral("system"), m_system.get());
    // Cleared after the settings are loaded, so that a test counts just the commands that follow
    // from its own steps.
    m_commands->clearCalls();
}

void TestConfigurationPrinter::cleanup()
{
    // The page goes first: its bindings refer to the system object and must not outlive it.
    closePage();
    m_system.reset();
}

// Opens the printers tab and hands the system to the application object, which the fixture has
// ready once the page is shown. Gives null when the page could not be shown, so callers check the
// result before they look for items.
QQuickItem *TestConfigurationPrinter::showPrinters()
{
    QQuickItem *page = showPage(QStringLiteral("ConfigurationPrinter.qml"));
    if (page)
        m_application->setSystem(m_system.get());
    return page;
}

// Looks for an item below one list instead of in the whole page. The detected and the installed
// list both hold a "listView", so a search by that name over the page could end in the wrong one.
QQuickItem *TestConfigurationPrinter::within(const QString &listName, const QString &objectName) const
{
    QQuickItem *list = item(listName);
    return list ? StationTest::findVisualItem(list, objectName) : nullptr;
}

QQuickItem *TestConfigurationPrinter::row(const QString &listName, int row) const
{
    QQuickItem *view = within(listName, QStringLiteral("listView"));
    QQuickItem *rowItem = nullptr;
    if (view) {
        // A list view creates its row items as it lays itself out and gives null for a row it has
        // not made yet. Callers therefore wait with QTRY_VERIFY(row(...)) before they click, even
        // when the model already has the entry.
        QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, rowItem), Q_ARG(int, row));
    }
    return rowItem;
}

QObject *TestConfigurationPrinter::dialog() const
{
    // Read from the page at each call rather than kept, so there is no pointer left over from a
    // page that was closed. dialogOpen() relies on the null for a missing page.
    return m_page ? m_page->property("printerDialog").value<QObject *>() : nullptr;
}

// Clicks the field for the focus, selects all and deletes before it types. The deletion is a step
// of its own because an empty text has no key that would replace the selection; the "empty port"
// row depends on it.
bool TestConfigurationPrinter::retype(const QString &objectName, const QString &text)
{
    QQuickItem *field = item(objectName);
    if (!click(field))
        return false;
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    return type(field, text);
}

// Follows a printer from detection through the dialog to the system's list, the lpadmin call and
// the saved configuration file.
void TestConfigurationPrinter::installADetectedPrinter()
{
    QVERIFY(showPrinters());
    QCOMPARE(within("detectedPrintersList", "installPrinterButton")->isEnabled(), false);

    QVERIFY(click(item("updatePrintersButton")));
    // Both conditions are needed: the list may be full while the detection still runs, and the
    // detection is not running before it has started.
    QVERIFY(waitUntil([this] { return m_system->netPrinters()->length() == 2 && !m_system->isPrinterDetectionRunning(); }));
    QCOMPARE(m_commands->calls("lpinfo"), (QList<QStringList> { { "--timeout", "5", "-v" } }));
    QTRY_VERIFY(row("detectedPrintersList", 1));

    // The second detected printer, 10.0.0.6, installed as "Label".
    QVERIFY(click(row("detectedPrintersList", 1)));
    QTRY_VERIFY(item("installPrinterButton")->isEnabled());
    QVERIFY(click(item("installPrinterButton")));
    QTRY_VERIFY(dialogOpen());
    QCOMPARE(dialog()->property("addMode").toBool(), true);
    QCOMPARE(dialog()->property("protocol").toString(), QStringLiteral("socket"));
    QCOMPARE(item("printerAddressField")->property("text").toString(), QStringLiteral("10.0.0.6"));
    QCOMPARE(item("printerPortField")->property("text").toString(), QStringLiteral("9100"));
    QVERIFY(!item("printTestButton")->isVisible());
    QVERIFY(!item("okButton")->isEnabled()); // no name yet

    QVERIFY(type(item("printerNameField"), QStringLiteral("Label")));
    QTRY_VERIFY(item("okButton")->isEnabled());
    QVERIFY(click(item("okButton")));
    QTRY_VERIFY(!dialogOpen());

    QCOMPARE(m_system->listKnownPrinterNames(), (QStringList { "P1", "P10", "Label" }));
    // Its queue is made in the print system, the device as the dialog gave it.
    QVERIFY(waitUntil([this] { return !m_commands->calls("lpadmin").isEmpty(); }));
    QCOMPARE(m_commands->calls("lpadmin"),
        (QList<QStringList> { { "-p", "Label", "-v", "socket://10.0.0.6:9100", "-E" } }));
    QVERIFY(m_application->calls().contains(QStringLiteral("setConfigChanged()")));
    QTRY_VERIFY(row("installedPrintersList", 2));
    // The first two texts of a row are name and device. The third is the state of the queue, left
    // out here and checked in installedPrintersShowTheirQueue().
    QCOMPARE(row("installedPrintersList", 2)->property("model").toStringList().mid(0, 2),
        (QStringList { "Label", "socket://10.0.0.6:9100" }));

    // Saved and read back from disk, because the list in memory does not show how the entry is
    // written: there the port is a number beside the address, not a part of it.
    m_application->saveConfigurationToFile();
    const QJsonArray list = configurationFile().value("printers").toObject().value("list").toArray();
    QCOMPARE(list.size(), 3);
    const QJsonObject label = list.at(2).toObject();
    QCOMPARE(label.value("name").toString(), QStringLiteral("Label"));
    QCOMPARE(label.value("address").toString(), QStringLiteral("socket://10.0.0.6"));
    QCOMPARE(label.value("port").toInt(), 9100);
    // A socket printer gets an A4 page at 300 dpi.
    QCOMPARE(label.value("width").toInt(), 2480);
    // The dots are cut off, not rounded: 297 mm at 300 dpi are 3507.87 dots and give 3507, as 210
    // mm are 2480.3 and give 2480.
    QCOMPARE(label.value("height").toInt(), 3507);
    QCOMPARE(label.value("dpi").toInt(), 300);
    // Adding a printer leaves the default printer as it was loaded.
    QCOMPARE(configurationFile().value("printers").toObject().value("default_printer").toString(),
        QStringLiteral("default"));
}

// Opens P1 by a double click, prints a test page from the dialog, then changes the address and
// checks that the entry is altered in place.
void TestConfigurationPrinter::editAnInstalledPrintersAddress()
{
    QPrinter pdf;
    pdf.setOutputFormat(QPrinter::PdfFormat);
    const QString pdfPath = m_fakes.filePath(QStringLiteral("dialog-test-page.pdf"));
    pdf.setOutputFileName(pdfPath);
    // The test page goes to a PDF file, so that the file's existence shows the button has printed.
    // The system is given a pointer, so pdf has to stay alive until the button has been clicked.
    m_system->setTestPagePrinter(&pdf);
    // Kept from before the edit, to show at the end that the neighbour of the edited printer is
    // unchanged in all its fields.
    const QJsonObject p10 = m_system->printers()->m_items.at(1)->toJson();

    QVERIFY(showPrinters());
    QTRY_VERIFY(row("installedPrintersList", 0));
    QVERIFY(doubleClick(row("installedPrintersList", 0)));
    QTRY_VERIFY(dialogOpen());
    QCOMPARE(dialog()->property("editMode").toBool(), true);
    QCOMPARE(dialog()->property("atIndex").toInt(), 0);
    QCOMPARE(item("printerNameField")->property("text").toString(), QStringLiteral("P1"));
    QCOMPARE(item("printerAddressField")->property("text").toString(), QStringLiteral("10.0.0.5"));

    QVERIFY(click(item("printTestButton")));
    QVERIFY(QFile::exists(pdfPath));

    // Starts here so that the search for "Cannot add printer" covers the edit and not the opening
    // of the page or the test page.
    LogCapture log;
    QVERIFY(retype(QStringLiteral("printerAddressField"), QStringLiteral("10.0.0.6")));
    QTRY_COMPARE(item("printerAddressField")->property("text").toString(), QStringLiteral("10.0.0.6"));
    // The address the dialog opened with stays what it was.
    QCOMPARE(dialog()->property("originalAddress").toString(), QStringLiteral("socket://10.0.0.5"));
    QTRY_VERIFY(item("okButton")->isEnabled());
    QVERIFY(click(item("okButton")));
    QTRY_VERIFY(!dialogOpen());

    QVERIFY(!log.contains(QStringLiteral("Cannot add printer")));
    const Printer &p1 = *m_system->printers()->m_items.at(0);
    QCOMPARE(p1.name(), QStringLiteral("P1"));
    QCOMPARE(p1.address(), QStringLiteral("socket://10.0.0.6"));
    QCOMPARE(p1.port(), 9100);
    QCOMPARE(m_system->printers()->m_items.at(1)->toJson(), p10);
    QVERIFY(m_application->calls().contains(QStringLiteral("setConfigChanged()")));
}

// Deleting works on the selected row: the button is grey until a row is clicked, and no dialog
// comes up in between. Row 1 is P10, so P1 has to remain.
void TestConfigurationPrinter::deleteAnInstalledPrinter()
{
    QVERIFY(showPrinters());
    QQuickItem *deleteButton = within("installedPrintersList", "deleteButton");
    QVERIFY(deleteButton);
    QVERIFY(!deleteButton->isEnabled());
    QTRY_VERIFY(row("installedPrintersList", 1));
    QVERIFY(click(row("installedPrintersList", 1)));
    QTRY_VERIFY(deleteButton->isEnabled());
    QVERIFY(click(deleteButton));
    QTRY_COMPARE(m_system->listKnownPrinterNames(), QStringList { "P1" });
    // Compared with the exact list, so that a deletion reported twice fails as well as one not
    // reported.
    QCOMPARE(m_application->calls(), QStringList { "setConfigChanged()" });
    QVERIFY(!dialogOpen());
}

// Each refused row differs from "all given" in a single value, so a failure points at the check
// for that value. For the port both ends are tried: 65535 is accepted and 0 refused.
void TestConfigurationPrinter::okNeedsANameAnAddressAndAPort_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("all given") << "P2" << "10.0.0.7" << "9100" << true;
    QTest::newRow("highest port") << "P2" << "10.0.0.7" << "65535" << true;
    QTest::newRow("empty name") << "" << "10.0.0.7" << "9100" << false;
    QTest::newRow("empty address") << "P2" << "" << "9100" << false;
    QTest::newRow("address with a path") << "P2" << "10.0.0.7/x" << "9100" << false;
    QTest::newRow("port 0") << "P2" << "10.0.0.7" << "0" << false;
    QTest::newRow("empty port") << "P2" << "10.0.0.7" << "" << false;
}

void TestConfigurationPrinter::okNeedsANameAnAddressAndAPort()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(bool, enabled);

    QVERIFY(showPrinters());
    QVERIFY(click(within("installedPrintersList", "addButton")));
    QTRY_VERIFY(dialogOpen());
    // The add button of the installed list opens the dialog in installMode, while installing a
    // detected printer opens it in addMode.
    QCOMPARE(dialog()->property("installMode").toBool(), true);
    QVERIFY(item("printerPortField")->isVisible());
    QVERIFY(!item("printerWidthField")->isVisible());

    // An empty name or address is left untyped, since the dialog opens with these fields blank.
    // The port is retyped in every row, so whatever the field starts with does not count.
    if (!name.isEmpty())
        QVERIFY(type(item("printerNameField"), name));
    if (!address.isEmpty())
        QVERIFY(type(item("printerAddressField"), address));
    QVERIFY(retype(QStringLiteral("printerPortField"), port));
    // Waits for the text itself first; otherwise the button's state could be compared before the
    // last key had reached the field.
    QTRY_COMPARE(item("printerPortField")->property("text").toString(), port);
    QTRY_COMPARE(item("okButton")->isEnabled(), enabled);

    // The button is clicked anyway: a disabled one installs nothing.
    QVERIFY(click(item("okButton")));
    if (!enabled) {
        QVERIFY(dialogOpen());
        QCOMPARE(m_system->printers()->length(), 2);
        QVERIFY(!m_application->calls().contains(QStringLiteral("setConfigChanged()")));
        return;
    }
    QTRY_VERIFY(!dialogOpen());
    QCOMPARE(m_system->listKnownPrinterNames(), (QStringList { "P1", "P10", name }));
    // A new printer is appended, so it is at index 2, behind P1 and P10.
    const Printer &added = *m_system->printers()->m_items.at(2);
    QCOMPARE(added.address(), QStringLiteral("socket://") + address);
    QCOMPARE(added.port(), port.toInt());
    QCOMPARE(m_application->calls(), QStringList { "setConfigChanged()" });
}

// Cancelling has to leave both the system and the changed mark alone, and must not carry the
// abandoned entries into the next opening.
void TestConfigurationPrinter::cancelInstallsNothing()
{
    QVERIFY(showPrinters());
    QVERIFY(click(within("installedPrintersList", "addButton")));
    QTRY_VERIFY(dialogOpen());
    QVERIFY(type(item("printerNameField"), QStringLiteral("P3")));
    QVERIFY(type(item("printerAddressField"), QStringLiteral("10.0.0.8")));
    QVERIFY(click(item("cancelButton")));
    QTRY_VERIFY(!dialogOpen());
    QCOMPARE(m_system->printers()->length(), 2);
    QVERIFY(m_application->calls().isEmpty());

    // The dialog opens clean the next time.
    QVERIFY(click(within("installedPrintersList", "addButton")));
    QTRY_VERIFY(dialogOpen());
    QCOMPARE(item("printerNameField")->property("text").toString(), QString());
    QCOMPARE(item("printerAddressField")->property("text").toString(), QString());
}

// The printer the dialog opened goes from the list while it is open: the
// system refuses the change, and the dialog stays open with the operator's
// entries and says why; nothing is marked changed.
void TestConfigurationPrinter::refusedEditKeepsTheDialogOpen()
{
    QVERIFY(showPrinters());
    QTRY_VERIFY(row("installedPrintersList", 1));
    QVERIFY(doubleClick(row("installedPrintersList", 1)));
    QTRY_VERIFY(dialogOpen());
    QCOMPARE(item("printerNameField")->property("text").toString(), QStringLiteral("P10"));
    QVERIFY(retype(QStringLiteral("printerNameField"), QStringLiteral("P10-new")));
    QTRY_VERIFY(item("okButton")->isEnabled());

    // Removes P10 straight from the system, behind the back of the open dialog, so that the change
    // it is about to send has no printer to apply to.
    m_system->deletePrinter(1);
    // Removing the printer may itself be reported as a change; clearing the calls here makes the
    // later check speak of the refused edit alone.
    m_application->clearCalls();
    // The band that tells why covers the header's buttons for a second.
    QVERIFY(dialog()->setProperty("bandDuration", 1000));
    LogCapture log;
    QVERIFY(click(item("okButton")));
    QVERIFY(log.contains(QStringLiteral("Cannot add printer")));
    QVERIFY(dialogOpen());
    QCOMPARE(dialog()->property("bandMessage").toString(), qtTrId("PrinterDialog_Printer_not_saved"));
    QCOMPARE(item("printerNameField")->property("text").toString(), QStringLiteral("P10-new"));
    // The refused edit brings P10 back neither under its old name nor as "P10-new".
    QCOMPARE(m_system->listKnownPrinterNames(), QStringList { "P1" });
    QVERIFY(!m_application->calls().contains(QStringLiteral("setConfigChanged()")));

    // Cancelled once the band is gone, it closes as ever.
    QTRY_VERIFY(!dialog()->property("bandShown").toBool());
    QVERIFY(click(item("cancelButton")));
    QTRY_VERIFY(!dialogOpen());
}

// The limits are tried on both sides: a width of 1200 mm is accepted and 1201 refused, 900 dpi
// accepted and 901 refused, and a height of 0 refused. Each row changes one field and leaves the
// others as loaded.
void TestConfigurationPrinter::editALabelPrintersMedia_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("new resolution") << "printerDpiField" << "203" << true;
    QTest::newRow("widest page") << "printerWidthField" << "1200" << true;
    QTest::newRow("too wide") << "printerWidthField" << "1201" << false;
    QTest::newRow("no height") << "printerHeightField" << "0" << false;
    QTest::newRow("highest resolution") << "printerDpiField" << "900" << true;
    QTest::newRow("resolution too high") << "printerDpiField" << "901" << false;
}

void TestConfigurationPrinter::editALabelPrintersMedia()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, enabled);

    // A USB label printer of 100 x 50 mm at 300 dpi on marked media.
    QJsonObject label { { "name", "Label" }, { "address", "usb://Zebra/ZD420?serial=D4J1" }, { "port", 0 },
        { "isRaw", false }, { "width", 1181 }, { "height", 590 }, { "dpi", 300 }, { "protocol", "usb" },
        { "tracking", "Mark" } };
    // Takes the place of the two printers from init(), so the label printer is at index 0. It has
    // to happen before the page is shown, as the page opens with this list.
    m_system->loadPrintersSettings(QSharedPointer<QJsonObject>::create(
        QJsonObject { { "printers", QJsonObject { { "list", QJsonArray { label } } } } }));

    QVERIFY(showPrinters());
    QTRY_VERIFY(row("installedPrintersList", 0));
    QVERIFY(doubleClick(row("installedPrintersList", 0)));
    QTRY_VERIFY(dialogOpen());
    QCOMPARE(dialog()->property("editMode").toBool(), true);
    QCOMPARE(dialog()->property("isUsb").toBool(), true);
    QCOMPARE(item("printerAddressField")->property("text").toString(), QStringLiteral("Zebra/ZD420?serial=D4J1"));
    QVERIFY(!item("printerPortField")->isVisible());
    QVERIFY(item("printerWidthField")->isVisible());
    QVERIFY(item("printTestButton")->isVisible());
    // The dialog shows whole millimetres worked out from the dots: 1181 dots at 300 dpi are 99.99
    // mm and 590 are 49.95 mm, shown as 100 and 50.
    QCOMPARE(item("printerWidthField")->property("text").toString(), QStringLiteral("100"));
    QCOMPARE(item("printerHeightField")->property("text").toString(), QStringLiteral("50"));
    QCOMPARE(item("printerDpiField")->property("text").toString(), QStringLiteral("300"));
    QCOMPARE(item("printerTrackingBox")->property("currentIndex").toInt(), 1);

    QVERIFY(retype(field, text));
    QTRY_COMPARE(item(field)->property("text").toString(), text);
    QTRY_COMPARE(item("okButton")->isEnabled(), enabled);
    QVERIFY(click(item("okButton")));
    const Printer &printer = *m_system->printers()->m_items.at(0);
    // A disabled button leaves the printer with its loaded values, although the dialog still shows
    // the refused entry.
    if (!enabled) {
        QVERIFY(dialogOpen());
        QCOMPARE(printer.dpi(), 300);
        QCOMPARE(printer.widthDots(), 1181);
        QCOMPARE(printer.heightDots(), 590);
        return;
    }
    QTRY_VERIFY(!dialogOpen());
    QCOMPARE(printer.address(), QStringLiteral("usb://Zebra/ZD420?serial=D4J1"));
    QCOMPARE(printer.tracking(), QStringLiteral("Mark"));
    // The expected values: the edited field takes the new text, the others keep 300 dpi and 100
    // mm.
    const int dpi = field == QLatin1String("printerDpiField") ? text.toInt() : 300;
    const int widthMm = field == QLatin1String("printerWidthField") ? text.toInt() : 100;
    QCOMPARE(printer.dpi(), dpi);
    // The millimetres of the dialog, as dots at the resolution it gives.
    QCOMPARE(printer.widthDots(), int(widthMm / 1000.0 * 39.37007874 * dpi));
    // 39.37007874 is the number of inches in a metre, and int() cuts off the fraction. At 203 dpi
    // 100 x 50 mm become 799 x 399 dots, so a new resolution changes the dots though the
    // millimetres stay; a width of 1200 mm at 300 dpi gives 14173.
    QCOMPARE(printer.heightDots(), int(50 / 1000.0 * 39.37007874 * dpi));
    // Read back in millimetres the width must be whole again: 799 dots at 203 dpi are 99.97 mm,
    // yet 100 is expected.
    QCOMPARE(printer.getWidth(), widthMm);
    QCOMPARE(m_application->calls(), QStringList { "setConfigChanged()" });
}

// The list joins the configured printers with the queues lpstat reports. P1 is in both, P10 is
// configured without a queue, and Shelf is a queue without a configured printer and comes last.
// Shelf is disabled and also not accepting jobs; the rejection is what the row shows.
void TestConfigurationPrinter::installedPrintersShowTheirQueue()
{
    QVERIFY(m_commands->setOutputFor("lpstat", { "-d", "-v", "-a", "-p" },
        "system default destination: P1\n"
        "device for P1: socket://10.0.0.5:9100\n"
        "device for Shelf: usb://Zebra/ZD420\n"
        "P1 accepting requests since Fri Jan  1 04:56:08 2027\n"
        "Shelf not accepting requests since Fri Jan  1 04:56:08 2027 -\n\tribbon out\n"
        "printer P1 is idle.  enabled since Fri Jan  1 04:56:08 2027\n"
        "printer Shelf disabled since Fri Jan  1 04:56:08 2027 -\n\tribbon out\n"));
    // The words the operator reads.
    StationTest::ScopedStationTexts texts(QStringLiteral("en_GB"));
    QVERIFY(showPrinters());
    // The page asks for the queues as it opens.
    QTRY_VERIFY_WITH_TIMEOUT(row("installedPrintersList", 2), StationTest::c_eventuallyMs);
    QCOMPARE(row("installedPrintersList", 0)->property("model").toStringList(),
        (QStringList { "P1", "socket://10.0.0.5:9100", "Idle" }));
    // P10 has no queue behind it; Shelf is CUPS's, rejecting its jobs.
    QTRY_COMPARE(row("installedPrintersList", 1)->property("model").toStringList().value(2), QStringLiteral("No print queue"));
    QCOMPARE(row("installedPrintersList", 2)->property("model").toStringList(),
        (QStringList { "Shelf", "usb://Zebra/ZD420", "Rejecting jobs" }));
    QVERIFY(!item("printSystemMessage")->isVisible());
    // The fakes outlive this test, so the later ones get the short answer back.
    QVERIFY(m_commands->setOutputFor("lpstat", { "-d", "-v", "-a", "-p" }, "system default destination: P1\n"));
}

// With lpstat held up and lpinfo printing an error, the page has to show one plain sentence to the
// operator instead of the text of the command.
void TestConfigurationPrinter::printSystemThatDoesNotAnswerIsShown()
{
    m_system->setPrintSystemCallTimeout(500);
    QVERIFY(m_commands->setDelay("lpstat", 5));
    QVERIFY(m_commands->setOutput("lpinfo", "lpinfo: Bad file descriptor\n", 1));
    StationTest::ScopedStationTexts texts(QStringLiteral("en_GB"));
    QVERIFY(showPrinters());
    QVERIFY(click(item("updatePrintersButton")));
    QQuickItem *message = item("printSystemMessage");
    QTRY_VERIFY_WITH_TIMEOUT(message->isVisible(), StationTest::c_eventuallyMs);
    QCOMPARE(message->property("text").toString(), QStringLiteral("The print system does not answer"));
    // Both fakes are shared, so the delay is taken off and lpinfo gets the same four lines as in
    // initTestCase(). The short timeout needs no such step, as init() makes a new System.
    QVERIFY(m_commands->setDelay("lpstat", 0));
    QVERIFY(m_commands->setOutput("lpinfo",
        "network socket\n"
        "network socket://10.0.0.5:9100\n"
        "direct usb://Zebra/ZD420?serial=D4J1\n"
        "network ipp://10.0.0.6/ipp/print\n"));
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included below it
// for the meta-object code to be built.
QTEST_MAIN(TestConfigurationPrinter)
#include "tst_configuration_printer.moc"
