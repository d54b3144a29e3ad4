/*
 * Drives the report templates page with clicks and typed text, then compares what it shows with
 * the files in the templates folder, the configuration object and the calls and changed flag kept
 * by the application object. init() first puts the folder and the stored texts into one known
 * state, so the tests can expect exact row counts and file names. The helpers find items by object
 * name and return false when a step fails, which lets the calling QVERIFY report it. The station
 * is started once for the whole run, while the page is shown by each test and closed after it.
 */
#include <station/configuration/tests/configuration_file_choice.h>
#include <station/configuration/tests/configuration_page_fixture.h>

#include <sequencer/controller/lib_sequencer.h>
#include <report_engine/report_engine.h>
#include <test_support/wait_helpers.h>

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>

// The Report templates tab as an operator uses it: the templates of the
// station's templates folder, added, previewed and deleted, and the
// company logo, address and footer every report carries, checked in the
// folder, in the configuration and in config_system.json.
class TestConfigurationTemplates : public ConfigurationPageFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { stopStation(); }
    void init();
    void cleanup() { closePage(); }

    void templatesOfTheFolderAreListed();
    void deletingLeavesTheChangedFlagAsItWas_data();
    void deletingLeavesTheChangedFlagAsItWas();
    void addingATemplateCopiesItIn();
    void previewShowsTheReportOrTheMessage_data();
    void previewShowsTheReportOrTheMessage();
    void addressAndFooterAreStored();
    void anUnchangedTextIsStoredWithoutAChange();
    void companyLogoIsInstalledAndShown();
    void editorOnlyStationHasNoBranding_data();
    void editorOnlyStationHasNoBranding();

private:
    // Asked of the configuration on every call and not kept, so the tests look into the folder the
    // configuration names at that moment.
    QString templatesDirectory() const { return configuration()->templatesDirectoryPath(); }
    //! Puts the report engine's default template into the templates folder as \a name.
    bool installTemplate(const QString &name) const
    {
        const QString target = QDir(templatesDirectory()).filePath(name);
        // QFile::copy() does not overwrite and returns false for an existing target, so a file
        // already there counts as installed and keeps its content.
        return QFile::exists(target) || QFile::copy(ReportEngine::defaultTemplatePath(), target);
    }
    QQuickItem *showTemplatesPage(bool editorOnly = false)
    {
        QQuickItem *page = showPage(QStringLiteral("ConfigurationTemplates.qml"), {}, editorOnly, QSize(1600, 1100));
        // init() changes the files directly, so the directories are reloaded before a test looks
        // at the list. A page that could not be shown is passed on as null for the caller's
        // QVERIFY.
        if (page)
            configuration()->directories()->reload();
        return page;
    }
    //! Selects the row of \a name in the templates list with a click.
    bool selectTemplate(const QString &name);
    bool chooseFile(const QString &selectorName, const QString &fullPath)
    {
        // The shared helper is a free function, so it gets the fixture's click() as a callback for
        // the selector's button.
        return ConfigurationTest::chooseFile(
            item(selectorName), fullPath, [this](QQuickItem *button) { return click(button); });
    }
    QString writePdf(const QString &fileName) const;
    // Searches below one named item only, since a general name such as listView does not tell
    // which list it belongs to.
    QQuickItem *within(const QString &parent, const QString &child) const
    {
        return StationTest::findVisualItem(item(parent), child);
    }

    // Holds the files the tests pick or show, apart from the templates folder. It lives as long as
    // the test object, so a file written by one test is still there for the next.
    QTemporaryDir m_files;
};

void TestConfigurationTemplates::initTestCase()
{
    // Comes first, as templatesDirectory() below reads the configuration.
    startStation();
    // The media singleton comes with the sequencer's types.
    Sequencer::registerQmlTypes();
    // QTemporaryDir reports a failed creation only here; unchecked, it would turn up later as a
    // puzzling file error.
    QVERIFY(m_files.isValid());
    // mkpath() also returns true for a folder that exists already.
    QVERIFY(QDir().mkpath(templatesDirectory()));
}

// Runs before each test and each data row. The row counts expected below, such as 2 at first, 1
// after a deletion and 3 after an addition, rest on the folder holding just line_A.lrxml and
// line_B.lrxml here.
void TestConfigurationTemplates::init()
{
    QDir templates(templatesDirectory());
    for (const QString &name : templates.entryList({ QStringLiteral("*.lrxml") }, QDir::Files))
        QVERIFY(templates.remove(name));
    QVERIFY(installTemplate(QStringLiteral("line_A.lrxml")));
    QVERIFY(installTemplate(QStringLiteral("line_B.lrxml")));
    // Empties the stored texts and the logo, so that a value left by an earlier test cannot pass
    // for the result of the current one.
    configuration()->saveTemplateParameters(QString(), QString());
    configuration()->setCompanyLogo(QString());
}

// Waits for rows, scrolls the wanted one into view, finds its cell by the text and clicks it. The
// result is true only if the page then names this template as the selected one.
bool TestConfigurationTemplates::selectTemplate(const QString &name)
{
    QQuickItem *list = within(QStringLiteral("templatesList"), QStringLiteral("listView"));
    // An empty list ends in false once the wait is over, so this helper needs at least one
    // template in the folder.
    if (!list || !StationTest::waitUntil([list] { return list->property("count").toInt() > 0; }))
        return false;
    const QStringList names = configuration()->directories()->templatesList();
    // The index in the configuration's list is used as the row of the view, so both must keep the
    // same order.
    const int row = names.indexOf(name);
    if (row < 0)
        return false;
    // A list view creates items only for rows in or near its visible part, so the row must be
    // brought there before its cell can be found.
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0));
    // The rows of the list: the first cell of each, in the order of the view.
    QQuickItem *contentItem = list->property("contentItem").value<QQuickItem *>();
    for (QQuickItem *delegate : contentItem->childItems()) {
        // Children without this cell, such as a highlight, are no rows and are passed over.
        QQuickItem *cell = StationTest::findVisualItem(delegate, QStringLiteral("itemCell0"));
        if (cell && cell->property("text").toString() == name)
            return click(cell) && m_page->property("selectedTemplate").toString() == name;
    }
    return false;
}

// Writes a PDF of a single page, as no new page is ever started; the preview test expects a
// pageCount of 1 because of it. Returns the path, or an empty string if painting cannot begin or
// end.
QString TestConfigurationTemplates::writePdf(const QString &fileName) const
{
    const QString path = m_files.filePath(fileName);
    QPdfWriter writer(path);
    // At 72 dots per inch one unit is one point. A4 is then about 595 by 842 units, so the square
    // of 200 and the text at 50, 300 both lie on the page.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter;
    if (!painter.begin(&writer))
        return QString();
    painter.fillRect(QRect(0, 0, 200, 200), Qt::darkBlue);
    painter.drawText(QPointF(50, 300), QStringLiteral("Example report"));
    // end() completes the document, so the path is handed out only when a reader can open the
    // whole file.
    return painter.end() ? path : QString();
}

void TestConfigurationTemplates::templatesOfTheFolderAreListed()
{
    QVERIFY(showTemplatesPage());
    QQuickItem *list = within(QStringLiteral("templatesList"), QStringLiteral("listView"));
    // The rows may appear after the page does, hence the wait; 2 is what init() installed.
    QTRY_COMPARE(list->property("count").toInt(), 2);
    // Nothing is selected at first, so neither preview nor deletion is offered.
    QCOMPARE(m_page->property("selectedTemplate").toString(), QString());
    QVERIFY(!item(QStringLiteral("previewButton"))->isEnabled());
    QVERIFY(!item(QStringLiteral("deleteTemplateButton"))->isEnabled());
    QVERIFY(selectTemplate(QStringLiteral("line_B.lrxml")));
    QVERIFY(item(QStringLiteral("previewButton"))->isEnabled());
    QVERIFY(item(QStringLiteral("deleteTemplateButton"))->isEnabled());
}

// A deletion touches the folder and not the configuration. Starting from false shows a flag
// wrongly set, starting from true one wrongly cleared.
void TestConfigurationTemplates::deletingLeavesTheChangedFlagAsItWas_data()
{
    QTest::addColumn<bool>("changedBefore");
    QTest::newRow("unchanged") << false;
    QTest::newRow("changed") << true;
}

void TestConfigurationTemplates::deletingLeavesTheChangedFlagAsItWas()
{
    QFETCH(bool, changedBefore);
    QVERIFY(showTemplatesPage());
    if (changedBefore)
        m_application->setConfigChanged();
    // Must follow the setup above, whose own setConfigChanged() would otherwise be found by the
    // last check.
    m_application->clearCalls();
    QVERIFY(selectTemplate(QStringLiteral("line_A.lrxml")));

    QVERIFY(click(item(QStringLiteral("deleteTemplateButton"))));
    QVERIFY(!QFile::exists(QDir(templatesDirectory()).filePath(QStringLiteral("line_A.lrxml"))));
    QVERIFY(QFile::exists(QDir(templatesDirectory()).filePath(QStringLiteral("line_B.lrxml"))));
    QQuickItem *list = within(QStringLiteral("templatesList"), QStringLiteral("listView"));
    QTRY_COMPARE(list->property("count").toInt(), 1);
    QCOMPARE(m_page->property("selectedTemplate").toString(), QString());
    QCOMPARE(m_application->configChanged(), changedBefore);
    // In the row that starts with true the flag looks the same if it is set again, so the recorded
    // calls are checked as well.
    QVERIFY(!m_application->calls().contains(QStringLiteral("setConfigChanged()")));
}

void TestConfigurationTemplates::addingATemplateCopiesItIn()
{
    QVERIFY(showTemplatesPage());
    QVERIFY(selectTemplate(QStringLiteral("line_A.lrxml")));
    // Listed before the others.
    const QString source = m_files.filePath(QStringLiteral("a_layout.lrxml"));
    // A copy onto an existing file would fail. The result is ignored because the file is normally
    // absent.
    QFile::remove(source);
    QVERIFY(QFile::copy(ReportEngine::defaultTemplatePath(), source));

    QVERIFY(chooseFile(QStringLiteral("addTemplateSelector"), source));
    QVERIFY(QFile::exists(QDir(templatesDirectory()).filePath(QStringLiteral("a_layout.lrxml"))));
    QQuickItem *list = within(QStringLiteral("templatesList"), QStringLiteral("listView"));
    // The two templates of init() and the new one.
    QTRY_COMPARE(list->property("count").toInt(), 3);
    // a_layout.lrxml takes row 0 and moves line_A.lrxml from 0 to 1. A page that remembered only
    // the row number would now point at the new file and delete the wrong one below.
    QCOMPARE(configuration()->directories()->templatesList().indexOf(QStringLiteral("a_layout.lrxml")), 0);
    QVERIFY(!m_application->configChanged());

    // The template selected before stays selected, at its new row, and is the one deleted.
    QCOMPARE(m_page->property("selectedTemplate").toString(), QStringLiteral("line_A.lrxml"));
    QCOMPARE(list->property("currentIndex").toInt(), 1);
    QVERIFY(click(item(QStringLiteral("deleteTemplateButton"))));
    QVERIFY(!QFile::exists(QDir(templatesDirectory()).filePath(QStringLiteral("line_A.lrxml"))));
    QVERIFY(QFile::exists(QDir(templatesDirectory()).filePath(QStringLiteral("a_layout.lrxml"))));
}

// Two rows cover both outcomes and both ways to open the preview, not all four combinations.
void TestConfigurationTemplates::previewShowsTheReportOrTheMessage_data()
{
    QTest::addColumn<bool>("doneOk");
    QTest::addColumn<bool>("byDoubleClick");
    QTest::newRow("report, from the button") << true << false;
    QTest::newRow("failure, from a double click") << false << true;
}

// The test plays the part of the report generator: it emits the done signal itself, and so decides
// when the busy state ends and with which outcome.
void TestConfigurationTemplates::previewShowsTheReportOrTheMessage()
{
    QFETCH(bool, doneOk);
    QFETCH(bool, byDoubleClick);
    QVERIFY(showTemplatesPage());
    QVERIFY(selectTemplate(QStringLiteral("line_B.lrxml")));
    m_application->clearCalls();

    if (byDoubleClick) {
        QQuickItem *list = within(QStringLiteral("templatesList"), QStringLiteral("listView"));
        // The row that selectTemplate() clicked is the list's current one.
        QQuickItem *current = list->property("currentItem").value<QQuickItem *>();
        QVERIFY(doubleClick(current));
    } else {
        QVERIFY(click(item(QStringLiteral("previewButton"))));
    }
    // The popup's items join the window when it opens.
    QQuickItem *busy = nullptr;
    // item() is asked anew on every try, since the text cannot be found before the popup is open;
    // the assignment keeps the item for the checks below.
    QTRY_VERIFY((busy = item(QStringLiteral("previewBusyText"))) && busy->isVisible());
    // Comparing the whole list also proves that a double click asks for one preview only, and that
    // the file name is passed without its folder.
    QCOMPARE(m_application->calls(), QStringList { QStringLiteral("generateReportExamplePreview(line_B.lrxml)") });
    QQuickItem *pdf = item(QStringLiteral("previewPdf"));
    QQuickItem *message = item(QStringLiteral("previewMessage"));
    QVERIFY(!pdf->isVisible());
    QVERIFY(!message->isVisible());

    if (doneOk) {
        const QString report = writePdf(QStringLiteral("example.pdf"));
        QVERIFY(!report.isEmpty());
        // The second argument is the path of the PDF on success and the error text on failure.
        Q_EMIT m_application->sigReportExamplePreviewDone(true, report);
        QTRY_VERIFY(pdf->isVisible());
        QTRY_VERIFY(pdf->property("loaded").toBool());
        QCOMPARE(pdf->property("pageCount").toInt(), 1);
        QVERIFY(!busy->isVisible());
        QVERIFY(!message->isVisible());
        QVERIFY(click(item(QStringLiteral("hidePreviewButton"))));
    } else {
        Q_EMIT m_application->sigReportExamplePreviewDone(false, QStringLiteral("Template file not found: x"));
        QTRY_VERIFY(message->isVisible());
        QCOMPARE(message->property("text").toString(), QStringLiteral("Template file not found: x"));
        QVERIFY(!busy->isVisible());
        QVERIFY(!pdf->isVisible());
        pressKey(Qt::Key_Escape);
    }
    // Reached through a property of the page, because a QML popup is not itself a visual item that
    // item() could find.
    QObject *popup = m_page->property("previewPopup").value<QObject *>();
    QTRY_VERIFY(!popup->property("visible").toBool());
    // Closing clears it: an answer that comes late shows nothing.
    QCOMPARE(pdf->property("source").toString(), QString());
    Q_EMIT m_application->sigReportExamplePreviewDone(false, QStringLiteral("late"));
    // In the failure row this text was "Template file not found: x" before the closing, so an
    // empty one shows both that closing cleared it and that the late answer was ignored.
    QCOMPARE(message->property("text").toString(), QString());
    QVERIFY(!m_application->configChanged());
}

void TestConfigurationTemplates::addressAndFooterAreStored()
{
    QVERIFY(showTemplatesPage());
    QQuickItem *address = item(QStringLiteral("companyAddressArea"));
    QQuickItem *footer = item(QStringLiteral("reportFooterField"));
    QVERIFY(address && address->isVisible());
    QVERIFY(footer && footer->isVisible());

    QVERIFY(type(address, QStringLiteral("ACME Works")));
    // Leaving the address commits it at once.
    QVERIFY(type(footer, QStringLiteral("Page end")));
    QTRY_COMPARE(configuration()->companyAddress(), QStringLiteral("ACME Works"));
    QTRY_COMPARE(configuration()->reportFooter(), QStringLiteral("Page end"));
    // The address is compared again once the footer is stored. saveTemplateParameters() takes both
    // texts together, so a commit of the footer could bring back an older address.
    QCOMPARE(configuration()->companyAddress(), QStringLiteral("ACME Works"));
    QVERIFY(m_application->configChanged());

    // Reading the saved file back catches a value that reached the configuration object but not
    // its JSON.
    m_application->saveConfigurationToFile();
    const QJsonObject templates = configurationFile().value(QStringLiteral("templates")).toObject();
    QCOMPARE(templates.value(QStringLiteral("company_address")).toString(), QStringLiteral("ACME Works"));
    QCOMPARE(templates.value(QStringLiteral("report_footer")).toString(), QStringLiteral("Page end"));
}

void TestConfigurationTemplates::anUnchangedTextIsStoredWithoutAChange()
{
    configuration()->saveTemplateParameters(QStringLiteral("Quay 4"), QStringLiteral("Foot"));
    QVERIFY(showTemplatesPage());
    QQuickItem *footer = item(QStringLiteral("reportFooterField"));
    QTRY_COMPARE(footer->property("text").toString(), QStringLiteral("Foot"));
    // Created after the field shows its text, so that signals from the setup and the loading of
    // the page are not counted.
    QSignalSpy stored(configuration(), &DBeConfiguration::sigConfigurationChanged);

    // The stored text committed again, with Enter.
    QVERIFY(click(footer));
    pressKey(Qt::Key_Return);
    // Committing an equal text still announces the configuration once, yet leaves the changed flag
    // alone.
    QCOMPARE(stored.count(), 1);
    QCOMPARE(configuration()->reportFooter(), QStringLiteral("Foot"));
    QCOMPARE(configuration()->companyAddress(), QStringLiteral("Quay 4"));
    QVERIFY(!m_application->configChanged());

    // A new text is a change.
    QVERIFY(type(footer, QStringLiteral("s")));
    QTRY_COMPARE(configuration()->reportFooter(), QStringLiteral("Foots"));
    QVERIFY(m_application->configChanged());
    QCOMPARE(configuration()->companyAddress(), QStringLiteral("Quay 4"));
}

void TestConfigurationTemplates::companyLogoIsInstalledAndShown()
{
    QVERIFY(showTemplatesPage());
    const QString logo = m_files.filePath(QStringLiteral("brand.png"));
    // The sides differ, so the size check below would notice width and height being swapped.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(logo));
    QVERIFY(item(QStringLiteral("companyLogoSelector"))->property("fileTypeFilter").toStringList().contains(
        QStringLiteral("*.png")));

    QVERIFY(chooseFile(QStringLiteral("companyLogoSelector"), logo));
    // The configuration keeps the bare file name; the picture itself is expected in the media
    // folder.
    QCOMPARE(configuration()->companyLogo(), QStringLiteral("brand.png"));
    QVERIFY(QFile::exists(QDir(configuration()->mediaDirectoryPath()).filePath(QStringLiteral("brand.png"))));
    QVERIFY(m_application->configChanged());
    QQuickItem *image = item(QStringLiteral("companyLogoImage"));
    // The picture may load after the choice, and its size means something only once it is ready.
    QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
    QCOMPARE(image->property("sourceSize").toSize(), QSize(40, 20));

    m_application->saveConfigurationToFile();
    // Compared as a JSON value, so a missing key or a value that is not a string fails too.
    QCOMPARE(configurationFile().value(QStringLiteral("templates")).toObject().value(QStringLiteral("company_logo")),
        QJsonValue(QStringLiteral("brand.png")));
}

void TestConfigurationTemplates::editorOnlyStationHasNoBranding_data()
{
    QTest::addColumn<bool>("editorOnly");
    QTest::newRow("station") << false;
    QTest::newRow("editor only") << true;
}

void TestConfigurationTemplates::editorOnlyStationHasNoBranding()
{
    QFETCH(bool, editorOnly);
    QVERIFY(showTemplatesPage(editorOnly));
    QVERIFY(item(QStringLiteral("templatesList"))->isVisible());
    // The items are expected to exist in both rows and to differ in visibility only. The station
    // row proves that they can be seen at all.
    for (const QString &name : { QStringLiteral("companyLogoSelector"), QStringLiteral("companyAddressArea"),
             QStringLiteral("companyLogoImage"), QStringLiteral("reportFooterField") })
        QCOMPARE(item(name)->isVisible(), !editorOnly);
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestConfigurationTemplates)
#include "tst_configuration_templates.moc"
