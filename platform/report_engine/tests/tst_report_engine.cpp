/*
 * Drives a ReportEngine through loading a template, filling its data manager and printing, then
 * reads the finished PDF back as text or pixels to judge the outcome. A test builds its own
 * engine, loads a fixture, an inline template or the default one, adds table models and report
 * variables, and calls printToPDF or printReport. Signal spies and log captures go in before the
 * print they watch, because the engine reports while the call is running. What the tests share is
 * one temporary directory, so output file names keep them apart.
 */
#include <report_engine/report_data_manager.h>
#include <report_engine/report_engine.h>
#include "report_reading.h"
#include <test_support/wait_helpers.h>

#include <test_support/log_capture.h>
#include <test_support/tree_paths.h>

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// The path ends in a slash because the file names below are appended to it directly. These
// constants are initialised in the order they stand, so this one has to stay above the two built
// from it.
const QString c_fixtures = StationTest::sourcePath(QStringLiteral(STATION_TEST_SOURCE_FOLDER "/data/"));
const QString c_pagedRows = c_fixtures + QStringLiteral("paged_rows.lrxml");
const QString c_placeholders = c_fixtures + QStringLiteral("placeholders.lrxml");

// paged_rows.lrxml holds 13 rows a page: 40 rows make 13 + 13 + 13 + 1.
constexpr int c_pagedRowCount = 40;
// 40 rows at 13 a page need 4 pages, the last holding a single row. This figure, the row count
// above and the 13 in the paging test describe the same fixture, so a change of its row or band
// heights touches them together.
constexpr int c_pagedPageCount = 4;

// Builds a text-only table: the columns become the horizontal header labels, which is where the
// names used in placeholders such as $D{rows.name} come from. The model has no parent, so the
// caller owns it; the callers hold it in a QScopedPointer.
QStandardItemModel *tableModel(const QStringList &columns, const QVector<QStringList> &rows)
{
    auto *model = new QStandardItemModel(0, columns.size());
    model->setHorizontalHeaderLabels(columns);
    for (const QStringList &row : rows) {
        QList<QStandardItem *> items;
        for (const QString &cell : row)
            items.append(new QStandardItem(cell));
        // appendRow hands the items to the model, which deletes them with itself. A row with fewer
        // cells than there are columns leaves the remaining ones empty.
        model->appendRow(items);
    }
    return model;
}

// Pads the number to three digits, so 2 gives item-002 and 40 gives item-040. With equal lengths
// up to 999 no name is part of another, which the substring searches rely on: an unpadded item-1
// would also be found inside item-10.
QString rowName(int index)
{
    return QStringLiteral("item-%1").arg(index, 3, 10, QLatin1Char('0'));
}

// Adds rows numbered from 1 under the source name "rows", with 1.5 times the number as value, and
// sets the station name the page header shows. The model is deleted on return while the tests
// print later, so those prints depend on what the data manager took over during addModel.
void addPagedRows(ReportEngine &engine, int count)
{
    QVector<QStringList> rows;
    for (int index = 1; index <= count; ++index)
        rows.append({ rowName(index), QString::number(index * 1.5) });
    QScopedPointer<QStandardItemModel> model(tableModel({ QStringLiteral("name"), QStringLiteral("value") }, rows));
    // A failing QVERIFY returns from this helper, not from the test that called it: the failure is
    // recorded and the caller carries on with its next line.
    QVERIFY(engine.dataManager()->addModel(QStringLiteral("rows"), model.data(), false));
    engine.dataManager()->setReportVariable(QStringLiteral("kestrin_name"), QStringLiteral("ST1"));
}

// Writes a plain red picture twice as wide as high; the image format follows from the suffix of
// the path. The solid red is what countReddish looks for once the page has been rendered.
bool writeLogo(const QString &path)
{
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(Qt::red);
    return logo.save(path);
}

// Counts the nearly pure red pixels of an area given in image pixels, its last row and column
// included, since QRect's bottom and right lie inside the rectangle. The area should lie within
// the image.
int countReddish(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // The limits leave some play for rendering but keep blended edges out: pure red (255,
            // 0, 0) counts, while red mixed half with white, about (255, 128, 128), does not. The
            // comparison yields a bool, which adds 1 or 0.
            const QColor colour = image.pixelColor(x, y);
            count += colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
        }
    }
    return count;
}

} // namespace

// Qt Test calls the private slots in the order they are declared, with initTestCase ahead of the
// others. A slot ending in _data is no test itself: it fills the table for the slot of the same
// name, which then runs once per row. A new test has to be declared in this section to be run.
class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void detailRowsBreakAcrossPagesUnderRepeatedHeaders();
    void placeholdersResolveAndUnknownOnesAreLoggedOnce();
    void failedLoadKeepsThePreviousTemplate_data();
    void failedLoadKeepsThePreviousTemplate();
    void withoutTemplateNothingIsPrinted();
    void cancelBetweenPagesLeavesNoReport();
    void unwritableTargetFails();
    void bandTallerThanAPageIsCutAtTheFooter();
    void printerGetsTheSamePages();
    void nullPrinterIsRefused();
    void printsOnAWorkerThread();
    void defaultTemplateShowsTheRun();
    void translationsFollowTheReportLanguage_data();
    void translationsFollowTheReportLanguage();
    void aTemplateWithoutTranslationsPrintsTheCodesAsRecorded();
    void defaultTemplateSpeaksTheReportLanguage_data();
    void defaultTemplateSpeaksTheReportLanguage();

private:
    // Only composes a name inside the temporary directory and creates nothing. The directory lives
    // for the whole run, so a test that expects a file to be absent, like the one for none.pdf,
    // needs a name that no other test writes.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Removes the directory and the reports in it when the test object is destroyed.
    QTemporaryDir m_dir;
};

// If this check fails, Qt Test skips the remaining tests, which would have nowhere to put their
// files.
void TestReportEngine::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Follows one long table over several pages, first through the engine's signals and then through
// the text of the PDF. Page header, column headings and footer have to come back on each page,
// while a row may appear just where the count of 13 puts it.
void TestReportEngine::detailRowsBreakAcrossPagesUnderRepeatedHeaders()
{
    ReportEngine engine;
    QVERIFY2(engine.loadFromFile(c_pagedRows), qPrintable(engine.lastError()));
    addPagedRows(engine, c_pagedRowCount);

    // The spies have to exist before printToPDF: a signal sent while nobody listens is lost, and
    // the counts below would be zero.
    QSignalSpy started(&engine, &ReportEngine::printingStarted);
    QSignalSpy pageDone(&engine, &ReportEngine::pagePrintingFinished);
    QSignalSpy finished(&engine, &ReportEngine::printingFinished);
    QSignalSpy printed(&engine, &ReportEngine::printedToPDF);
    const QString pdf = path(QStringLiteral("paged.pdf"));
    QVERIFY2(engine.printToPDF(pdf), qPrintable(engine.lastError()));

    // Emitted synchronously, within the call.
    QCOMPARE(started.count(), 1);
    // The start signal carries the total number of pages, and the page signal carries a number
    // counted from 1, so the spy's entry 0 holds page 1.
    QCOMPARE(started.first().first().toInt(), c_pagedPageCount);
    QCOMPARE(pageDone.count(), c_pagedPageCount);
    for (int page = 1; page <= c_pagedPageCount; ++page)
        QCOMPARE(pageDone.at(page - 1).first().toInt(), page);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(printed.count(), 1);
    QCOMPARE(printed.first().first().toString(), pdf);

    const QStringList pages = ReportReading::pageTexts(pdf);
    QCOMPARE(pages.size(), c_pagedPageCount);
    // Runs on over the page breaks instead of starting again: it stands at 14 after page 1, at 27
    // and 40 after the next two and at 41 at the end. A row lost or printed twice at a break
    // therefore shows up as a wrong page for its name.
    int nextRow = 1;
    for (int page = 1; page <= c_pagedPageCount; ++page) {
        const QString &text = pages.at(page - 1);
        QVERIFY2(text.contains(QStringLiteral("Run ST1")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Name")) && text.contains(QStringLiteral("Value")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(c_pagedPageCount)), qPrintable(text));
        const int rowsOnPage = page < c_pagedPageCount ? 13 : 1;
        for (int row = 0; row < rowsOnPage; ++row, ++nextRow)
            QVERIFY2(text.contains(rowName(nextRow)), qPrintable(rowName(nextRow) + QStringLiteral(" on ") + text));
        // nextRow has already moved past the rows of this page. On page 1 it is 14, so item-014
        // must be missing there and appear on page 2; on the last page item-041 is looked for, a
        // row that was not added.
        QVERIFY2(!text.contains(rowName(nextRow)), qPrintable(text));
    }
    // Confirms that the loop itself went through all 40 rows, so the checks above cannot have
    // passed by testing too few.
    QCOMPARE(nextRow, c_pagedRowCount + 1);
    // The value of the last row, 40 * 1.5, shows that the value column is filled as well as the
    // name column.
    QVERIFY(pages.last().contains(QStringLiteral("60")));
}

// Covers the ways a placeholder finds its value: a report variable, a source row looked up by key,
// the first row of a source, and a key taken from a cell of another source. Those that find
// nothing have to print as nothing and leave a single line in the log, however often they are
// used.
void TestReportEngine::placeholdersResolveAndUnknownOnesAreLoggedOnce()
{
    ReportEngine engine;
    QVERIFY2(engine.loadFromFile(c_placeholders), qPrintable(engine.lastError()));
    addPagedRows(engine, 30);
    // A key and value table: $D{sequence_data(KEY).value} picks the row whose name is KEY. Three
    // rows are there for special cases: "tricky" holds a value that looks like a placeholder,
    // item-002 doubles as a key to be reached from the rows source, and "results" holds JSON.
    QScopedPointer<QStandardItemModel> sequenceData(tableModel(
        { QStringLiteral("name"), QStringLiteral("value"), QStringLiteral("visible") },
        { { QStringLiteral("JOB_ID"), QStringLiteral("42"), QStringLiteral("1") },
          { QStringLiteral("JOB_NAME"), QStringLiteral("Front door"), QStringLiteral("1") },
          { QStringLiteral("tricky"), QStringLiteral("$V{sequence_status}"), QStringLiteral("1") },
          { rowName(2), QStringLiteral("Bracket"), QStringLiteral("1") },
          { QStringLiteral("results"), QStringLiteral("[{\"torque\":12.5,\"angle\":1234567},{\"ok\":true}]"),
            QStringLiteral("1") } }));
    QVERIFY(engine.dataManager()->addModel(QStringLiteral("sequence_data"), sequenceData.data(), false));
    engine.dataManager()->setReportVariable(QStringLiteral("sequence_status"), QStringLiteral("DONE"));

    // Stays in place over both prints below, so the last check counts the lines of the two
    // together.
    StationTest::LogCapture log;
    const QString pdf = path(QStringLiteral("placeholders.pdf"));
    QVERIFY2(engine.printToPDF(pdf), qPrintable(engine.lastError()));
    const QString text = ReportReading::pageTexts(pdf).join(QLatin1Char('\n'));

    QVERIFY2(text.contains(QStringLiteral("Job=Front door;")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Status=DONE;")), qPrintable(text));
    // An unresolved placeholder leaves nothing between its brackets, and the text written around
    // it is kept.
    QVERIFY2(text.contains(QStringLiteral("Unknown=[][][];")), qPrintable(text));
    // Outside its detail band a source shows its first row.
    QVERIFY2(text.contains(QStringLiteral("First=item-001;")), qPrintable(text));
    // A recorded value is printed as it stands, never resolved.
    QVERIFY2(text.contains(QStringLiteral("Verbatim=$V{sequence_status};")), qPrintable(text));
    // The recorded JSON is turned into readable pairs: keys in alphabetical order, so angle comes
    // before torque although it was recorded after it, a semicolon between the objects of the
    // array, and numbers at six significant digits, which makes 1234567 read 1.23457e+06.
    QVERIFY2(text.contains(QStringLiteral("angle: 1.23457e+06, torque: 12.5; ok: true")), qPrintable(text));
    for (int index = 1; index <= 30; ++index)
        QVERIFY2(text.contains(QStringLiteral("Row=%1;").arg(rowName(index))), qPrintable(text));
    // A row keys another source on one of its cells: the row naming a key
    // shows that key's value; a key found nowhere shows nothing and is logged.
    QVERIFY2(text.contains(QStringLiteral("Row=item-002;Refers=Bracket;")), qPrintable(text));
    // item-002 is the one row name that sequence_data has as a key. For item-003 the lookup fails,
    // so nothing stands between the equals sign and the semicolon.
    QVERIFY2(text.contains(QStringLiteral("Row=item-003;Refers=;")), qPrintable(text));

    // 31 uses across two pages, one line.
    QCOMPARE(log.count(QStringLiteral("$D{nowhere.nothing}")), 1);
    QCOMPARE(log.count(QStringLiteral("$V{no_such_variable}")), 1);
    QCOMPARE(log.count(QStringLiteral("$D{sequence_data(NO_SUCH_KEY).value}")), 1);
    QCOMPARE(log.count(QStringLiteral("$D{sequence_data(@rows.name).value}")), 1);
    // The second print uses the same engine and meets the same unknown placeholders. The count
    // stays at 1, so the engine has to remember what it has logged beyond the end of a print.
    QVERIFY2(engine.printToPDF(pdf), qPrintable(engine.lastError()));
    QCOMPARE(log.count(QStringLiteral("$D{nowhere.nothing}")), 1);
}

// Each row is a template the engine has to refuse, with a part of the message it should give.
// Where the reason is left null the exact words are not fixed: contains() accepts a null string in
// whatever message there is, and the test still asks for a failure that names a line.
void TestReportEngine::failedLoadKeepsThePreviousTemplate_data()
{
    QTest::addColumn<QByteArray>("templateData");
    QTest::addColumn<QString>("reason");

    const QByteArray head("<?xml version=\"1.0\"?>\n");
    QTest::newRow("not XML") << QByteArray("this is no template") << QString();
    QTest::newRow("cut short") << head + "<report><page size=\"A4\"/><pageHeader height=\"10\">" << QString();
    // The three rows that declare entities expect the same reason, since the document type
    // declaration itself is refused, whatever it declares. Entities are thus neither expanded nor
    // fetched from a file.
    QTest::newRow("internal entity")
        << head + "<!DOCTYPE report [<!ENTITY a \"aaaaaaaaaa\">]><report>&a;</report>"
        << QStringLiteral("document type declarations are not accepted");
    QTest::newRow("external entity")
        << head + "<!DOCTYPE report [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><report><reportHeader height=\"5\"><text x=\"0\" y=\"0\" width=\"9\" height=\"5\">&x;</text></reportHeader></report>"
        << QStringLiteral("document type declarations are not accepted");
    // Without a declaration the entity has no meaning in XML, so this row fails for another cause
    // than the ones with a DOCTYPE.
    QTest::newRow("undeclared entity") << head + "<report><reportHeader height=\"5\"><text x=\"0\" y=\"0\" width=\"9\" height=\"5\">&x;</text></reportHeader></report>"
                                       << QString();
    // Each level repeats the one before ten times: a is 10 characters, b 100, c 1000 and d 10000,
    // so the three uses of d would grow to 30000 characters. Refusing the declaration ends the
    // load before that expansion.
    QTest::newRow("nested entities")
        << head + "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                  "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                  "<report><reportHeader height=\"5\"><text x=\"0\" y=\"0\" width=\"9\" height=\"5\">&d;&d;&d;</text>"
                  "</reportHeader></report>"
        << QStringLiteral("document type declarations are not accepted");
    // A hundred thousand open elements would overrun the stack of a reader that recursed for each
    // level. The load has to come back with an ordinary error instead.
    QTest::newRow("deeply nested text")
        << head + "<report><reportHeader height=\"5\"><text x=\"0\" y=\"0\" width=\"9\" height=\"5\">"
               + QByteArray("<b>").repeated(100000)
        << QString();
    // A report element is known only as the root, so the second one already ends the load and the
    // depth below it does not matter.
    QTest::newRow("deeply nested reports") << QByteArray("<report>").repeated(100000)
                                           << QStringLiteral("unknown element 'report'");
    QTest::newRow("empty") << QByteArray() << QString();
    // The length is given because the data starts with a zero byte: without it QByteArray would
    // stop there and the row would repeat the empty one. Four bytes and the nine characters of
    // <report/> make 13.
    QTest::newRow("binary") << QByteArray("\0\x01\xff\xfe<report/>", 13) << QString();
    // Element names are case-sensitive in XML, so Report is not the root element report, and the
    // message says that the file belongs to something else rather than naming an unknown element.
    QTest::newRow("other engine's template") << head + "<Report><object/></Report>"
                                             << QStringLiteral("no report template of this station");
    QTest::newRow("unknown element") << head + "<report><chart/></report>" << QStringLiteral("unknown element 'chart'");
    // text is a valid item within a band but not within another item, so the check depends on
    // where an element stands and not just on its name.
    QTest::newRow("element inside an item")
        << head + "<report><reportHeader height=\"5\"><image x=\"0\" y=\"0\" width=\"5\" height=\"5\"><text/></image></reportHeader></report>"
        << QStringLiteral("unknown element 'text'");
    QTest::newRow("unknown attribute") << head + "<report><page size=\"A4\" colour=\"red\"/></report>"
                                       << QStringLiteral("unknown attribute 'colour'");
    QTest::newRow("bad length") << head + "<report><pageHeader height=\"ten\"/></report>"
                                << QStringLiteral("no valid length");
    QTest::newRow("unknown page size") << head + "<report><page size=\"B52\"/></report>"
                                       << QStringLiteral("unknown page size");
    QTest::newRow("detail without source") << head + "<report><detail height=\"5\"/></report>"
                                           << QStringLiteral("needs a data source");
    QTest::newRow("keys of a plain text")
        << head + "<report><reportHeader height=\"5\"><text x=\"0\" y=\"0\" width=\"9\" height=\"5\" keys=\"a\">x</text></reportHeader></report>"
        << QStringLiteral("json format only");
    QTest::newRow("translation without language")
        << head + "<report><translation><message source=\"a\">b</message></translation></report>"
        << QStringLiteral("needs a language");
    // The language may appear once per template, even when the two blocks are empty as they are
    // here.
    QTest::newRow("translation given twice")
        << head + "<report><translation language=\"fr\"/><translation language=\"fr\"/></report>"
        << QStringLiteral("given twice");
    QTest::newRow("text translated twice")
        << head + "<report><translation language=\"fr\"><message source=\"a\">b</message>"
                  "<message source=\"a\">c</message></translation></report>"
        << QStringLiteral("translated twice");
    QTest::newRow("message without source")
        << head + "<report><translation language=\"fr\"><message>b</message></translation></report>"
        << QStringLiteral("needs the attribute 'source'");
    QTest::newRow("value without field")
        << head + "<report><translation language=\"fr\"><value source=\"DONE\">Terminé</value></translation></report>"
        << QStringLiteral("needs the attributes 'field' and 'source'");
    // The field has to be the placeholder alone. "Status: $V{s}" has text in front of it and is
    // refused, while the next row uses a bare $V{s} and gets as far as the check for duplicates.
    QTest::newRow("value of no placeholder")
        << head + "<report><translation language=\"fr\"><value field=\"Status: $V{s}\" source=\"DONE\">Terminé</value>"
                  "</translation></report>"
        << QStringLiteral("no $D{…} or $V{…} placeholder");
    // A duplicate is judged by field and source together; that the two translations differ does
    // not help, since nothing would tell which one to print.
    QTest::newRow("value translated twice")
        << head + "<report><translation language=\"fr\"><value field=\"$V{s}\" source=\"DONE\">Terminé</value>"
                  "<value field=\"$V{s}\" source=\"DONE\">Fait</value></translation></report>"
        << QStringLiteral("translated twice");
    QTest::newRow("item inside a translation")
        << head + "<report><translation language=\"fr\"><text x=\"0\" y=\"0\" width=\"9\" height=\"5\">x</text>"
                  "</translation></report>"
        << QStringLiteral("unknown element 'text'");
    // A6 is 148 mm high and the two bands take 140 mm of it, which leaves 8 mm even before the
    // margins are taken off. Such a template is refused on loading, not when it is printed.
    QTest::newRow("no room left") << head + "<report><page size=\"A6\"/><pageHeader height=\"70\"/><pageFooter height=\"70\"/></report>"
                                  << QStringLiteral("leave no room");
}

// Loads a good template first and then fails in three ways: from memory, from a file with the same
// content, and from a file that does not exist. The print at the end shows that the good template
// and its data are still in use.
void TestReportEngine::failedLoadKeepsThePreviousTemplate()
{
    QFETCH(QByteArray, templateData);
    QFETCH(QString, reason);

    ReportEngine engine;
    QVERIFY2(engine.loadFromFile(c_pagedRows), qPrintable(engine.lastError()));
    addPagedRows(engine, 3);

    QVERIFY(!engine.loadFromByteArray(templateData));
    QVERIFY(!engine.lastError().isEmpty());
    QVERIFY2(engine.lastError().contains(reason), qPrintable(engine.lastError()));
    // A refused template has to be reported with the line it fails on, even when the content is
    // empty or binary.
    QVERIFY2(engine.lastError().contains(QStringLiteral("line ")), qPrintable(engine.lastError()));

    // Opening with WriteOnly cuts the file to nothing, so the name can be used again for each row
    // of the table. It is closed before loading because buffered bytes might otherwise not be on
    // disk yet.
    QFile file(path(QStringLiteral("broken.lrxml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(templateData);
    file.close();
    QVERIFY(!engine.loadFromFile(file.fileName()));
    QVERIFY(!engine.loadFromFile(path(QStringLiteral("no_such_template.lrxml"))));
    // The message of the latest failure replaces the earlier one: it names the missing file and no
    // longer the broken template.
    QVERIFY(engine.lastError().contains(QStringLiteral("no_such_template.lrxml")));

    const QString pdf = path(QStringLiteral("kept.pdf"));
    QVERIFY2(engine.printToPDF(pdf), qPrintable(engine.lastError()));
    // A successful print clears the error. Up to here lastError() still held the message about the
    // missing file.
    QVERIFY(engine.lastError().isEmpty());
    const QStringList pages = ReportReading::pageTexts(pdf);
    QCOMPARE(pages.size(), 1);
    QVERIFY2(pages.first().contains(rowName(3)), qPrintable(pages.first()));
}

// With data but no template, both ways of printing have to refuse, and they have to do so before a
// start signal is sent or a file is created.
void TestReportEngine::withoutTemplateNothingIsPrinted()
{
    ReportEngine engine;
    addPagedRows(engine, 3);
    // On a new engine a failed load has no earlier template to fall back on, so the engine is left
    // without one.
    QVERIFY(!engine.loadFromFile(path(QStringLiteral("missing.lrxml"))));
    QSignalSpy started(&engine, &ReportEngine::printingStarted);
    QSignalSpy printed(&engine, &ReportEngine::printedToPDF);

    const QString pdf = path(QStringLiteral("none.pdf"));
    QVERIFY(!engine.printToPDF(pdf));
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(engine.lastError().contains(QStringLiteral("No report template")));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path(QStringLiteral("none_printed.pdf")));
    QVERIFY(!engine.printReport(&printer));
    QCOMPARE(started.count(), 0);
    QCOMPARE(printed.count(), 0);

    // There is no designer behind designReport(): the call returns and leaves a line in the log.
    StationTest::LogCapture log;
    engine.designReport();
    QVERIFY(log.contains(QStringLiteral("no report designer")));
}

// Cancels a four-page print after its second page, over a file that already exists. The old file
// has to survive with its content, and no partly written one may be left beside it.
void TestReportEngine::cancelBetweenPagesLeavesNoReport()
{
    ReportEngine engine;
    QVERIFY(engine.loadFromFile(c_pagedRows));
    addPagedRows(engine, c_pagedRowCount);
    const QString pdf = path(QStringLiteral("cancelled.pdf"));
    {
        // The inner block closes the file before printing starts, so that its content is on disk
        // and no handle to it is open.
        QFile earlier(pdf);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier report");
    }

    QSignalSpy pageDone(&engine, &ReportEngine::pagePrintingFinished);
    QSignalSpy finished(&engine, &ReportEngine::printingFinished);
    QSignalSpy printed(&engine, &ReportEngine::printedToPDF);
    // Engine and receiver live in the same thread, so the lambda runs inside the emit and the
    // cancel arrives between pages 2 and 3. Naming the engine as receiver lets the disconnect
    // further down remove this connection and leave those of the spies.
    connect(&engine, &ReportEngine::pagePrintingFinished, &engine, [&engine](int page) {
        if (page == 2)
            engine.cancelPrinting();
    });

    QVERIFY(!engine.printToPDF(pdf));
    QCOMPARE(pageDone.count(), 2);
    // printingFinished marks the end of the work, a cancelled print included; it does not mean
    // success. printedToPDF is the signal that tells of a complete file, so it must not come here.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(printed.count(), 0);
    QVERIFY(engine.lastError().contains(QStringLiteral("cancelled")));
    QFile earlier(pdf);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier report"));
    // The wildcard and the Hidden flag also catch helper files named after the target. The one
    // entry expected is the earlier report itself.
    QCOMPARE(QDir(m_dir.path()).entryList({ QStringLiteral("cancelled.pdf*") }, QDir::Files | QDir::Hidden).size(), 1);

    // A cancel belongs to the print it interrupted: the next one runs whole.
    disconnect(&engine, &ReportEngine::pagePrintingFinished, &engine, nullptr);
    QVERIFY2(engine.printToPDF(pdf), qPrintable(engine.lastError()));
    QCOMPARE(ReportReading::pageTexts(pdf).size(), c_pagedPageCount);
}

// A target that cannot be created has to end in a false result with an error and without
// printedToPDF, even though template and data are in order.
void TestReportEngine::unwritableTargetFails()
{
    ReportEngine engine;
    QVERIFY(engine.loadFromFile(c_pagedRows));
    addPagedRows(engine, 3);
    QSignalSpy printed(&engine, &ReportEngine::printedToPDF);
    // Not even root can create a file here.
    QVERIFY(!engine.printToPDF(QStringLiteral("/proc/self/report.pdf")));
    QVERIFY(!engine.lastError().isEmpty());
    QVERIFY(!QFile::exists(QStringLiteral("/proc/self/report.pdf")));
    QCOMPARE(printed.count(), 0);
}

// Between the 12 mm page header and the 10 mm footer 110 mm are left, less than either the 300 mm
// heading or a 400 mm row. Moving such a band to a fresh page would not make it fit, so it has to
// be cut instead of being pushed on without end.
void TestReportEngine::bandTallerThanAPageIsCutAtTheFooter()
{
    // A6, 8 mm margins: 132 mm inside them, the footer taking the last 10.
    const QByteArray tall(
        "<report><page size=\"A6\" margins=\"8\"/>"
        "<pageHeader height=\"12\"><text x=\"0\" y=\"0\" width=\"89\" height=\"10\">Run $V{kestrin_name}</text></pageHeader>"
        "<detail source=\"rows\" height=\"400\">"
        "<header height=\"300\"><text x=\"0\" y=\"0\" width=\"89\" height=\"6\">Heading</text></header>"
        "<rect x=\"0\" y=\"0\" width=\"89\" height=\"400\" border=\"0\" fill=\"#ff0000\"/>"
        "<text x=\"0\" y=\"0\" width=\"89\" height=\"6\">Row $D{rows.name}</text></detail>"
        "<pageFooter height=\"10\"><text x=\"0\" y=\"2\" width=\"89\" height=\"6\">Page $P{page} of $P{pageCount}</text></pageFooter>"
        "</report>");
    ReportEngine engine;
    QVERIFY2(engine.loadFromByteArray(tall), qPrintable(engine.lastError()));
    addPagedRows(engine, 3);

    const QString pdf = path(QStringLiteral("tall.pdf"));
    QVERIFY2(engine.printToPDF(pdf), qPrintable(engine.lastError()));
    // The header cannot share a page with a row: it is printed once, each row then fills a page.
    const QStringList pages = ReportReading::pageTexts(pdf);
    // One page for the heading and one for each of the three rows. Row 1 is therefore on page 2,
    // which is why the loop looks for page - 1.
    QCOMPARE(pages.size(), 4);
    for (int page = 1; page <= 4; ++page) {
        const QString &text = pages.at(page - 1);
        QVERIFY2(text.contains(QStringLiteral("Page %1 of 4").arg(page)), qPrintable(text));
        // Compares both ways: the heading has to be on page 1 and must be absent from the others,
        // since repeating it would again leave no room for a row.
        QCOMPARE(text.contains(QStringLiteral("Heading")), page == 1);
        if (page > 1)
            QVERIFY2(text.contains(QStringLiteral("Row ") + rowName(page - 1)), qPrintable(text));
    }

    // Text alone cannot show where a band was cut, so page 2 is rendered and its red rectangle is
    // measured. Page numbers count from 1 here.
    const QImage second = ReportReading::renderPage(pdf, 2, 50);
    QVERIFY(!second.isNull());
    // A6 is 105 mm wide, so the scale comes from the rendered image itself and carries any
    // rounding of its size.
    const qreal dotsPerMm = second.width() / 105.0;
    // Takes millimetres from the top edge of the sheet and gives pixels. The left edge is the 8 mm
    // margin, and the width of 89 mm is what the two margins leave of 105.
    const auto area = [dotsPerMm](qreal top, qreal bottom) {
        return QRect(qRound(8 * dotsPerMm), qRound(top * dotsPerMm), qRound(89 * dotsPerMm),
                     qRound((bottom - top) * dotsPerMm));
    };
    // This stretch lies well inside the body, which runs from 20 mm (margin and page header) to
    // 130 mm (148 less margin and footer). Red has to be there, or the check of the footer would
    // also pass on a page without the rectangle. The footer is measured from 131 mm to give
    // rounding a millimetre.
    QVERIFY(countReddish(second, area(30, 120)) > 0);
    // The footer, from 130 mm down, stays clear of the cut band.
    QCOMPARE(countReddish(second, area(131, 147)), 0);
}

// Prints the same report through printToPDF and through a QPrinter and compares the text. The PDF
// reference is made before the spies are attached, so their counts belong to printReport alone.
void TestReportEngine::printerGetsTheSamePages()
{
    ReportEngine engine;
    QVERIFY(engine.loadFromFile(c_pagedRows));
    addPagedRows(engine, c_pagedRowCount);
    const QString pdf = path(QStringLiteral("direct.pdf"));
    QVERIFY(engine.printToPDF(pdf));

    QSignalSpy started(&engine, &ReportEngine::printingStarted);
    QSignalSpy pageDone(&engine, &ReportEngine::pagePrintingFinished);
    QSignalSpy finished(&engine, &ReportEngine::printingFinished);
    QSignalSpy printed(&engine, &ReportEngine::printedToPDF);
    QPrinter printer(QPrinter::ScreenResolution);
    // The printer writes to a PDF file so that its pages can be read back without a device.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString paper = path(QStringLiteral("paper.pdf"));
    printer.setOutputFileName(paper);
    QVERIFY2(engine.printReport(&printer), qPrintable(engine.lastError()));

    QCOMPARE(started.count(), 1);
    QCOMPARE(pageDone.count(), c_pagedPageCount);
    QCOMPARE(finished.count(), 1);
    // printedToPDF belongs to printToPDF: it does not come from printReport, even though the
    // printer writes a PDF here.
    QCOMPARE(printed.count(), 0);
    // Glyph positions round differently at the two resolutions; the words and their order are the same.
    const auto words = [](const QStringList &pages) {
        // White space is evened out page by page instead of over the joined text, so the
        // comparison still notices a word that moved to another page.
        QStringList simplified;
        for (const QString &page : pages)
            simplified.append(page.simplified());
        return simplified;
    };
    QCOMPARE(words(ReportReading::pageTexts(paper)), words(ReportReading::pageTexts(pdf)));
}

// The template is loaded first so that the missing printer is the one reason left to refuse. The
// message has to speak of the printer, and no start signal may be sent.
void TestReportEngine::nullPrinterIsRefused()
{
    ReportEngine engine;
    QVERIFY(engine.loadFromFile(c_pagedRows));
    QSignalSpy started(&engine, &ReportEngine::printingStarted);
    QVERIFY(!engine.printReport(nullptr));
    QVERIFY(engine.lastError().contains(QStringLiteral("printer")));
    QCOMPARE(started.count(), 0);
}

void TestReportEngine::printsOnAWorkerThread()
{
    // The results manager renders on a thread of its own.
    QThread worker;
    // The thread has to be running before the blocking calls below: they wait for its event loop,
    // and without one they would not return.
    worker.start();
    // Created without a parent, since Qt does not move an object that has one to another thread.
    // The template and the data are added here, before the move; afterwards the engine is reached
    // through calls queued to its own thread.
    auto *engine = new ReportEngine;
    QVERIFY(engine->loadFromFile(c_pagedRows));
    addPagedRows(*engine, c_pagedRowCount);
    engine->moveToThread(&worker);

    const QString pdf = path(QStringLiteral("worker.pdf"));
    bool done = false;
    QThread *renderingThread = nullptr;
    // A direct connection runs the lambda in the thread that emits the signal, so the recorded
    // thread is the one that rendered the report.
    connect(engine, &ReportEngine::printingFinished, engine, [&] { renderingThread = QThread::currentThread(); },
            Qt::DirectConnection);
    // Waits until the worker has run the call, so done can be read here without a lock and the
    // locals captured by reference are still alive while it runs.
    QMetaObject::invokeMethod(engine, [&] { done = engine->printToPDF(pdf); }, Qt::BlockingQueuedConnection);
    // The engine is deleted in the thread it lives in, and before quit(), because a call queued
    // after the event loop has ended would not be run.
    QMetaObject::invokeMethod(engine, [engine] { delete engine; }, Qt::BlockingQueuedConnection);
    worker.quit();
    QVERIFY(worker.wait(StationTest::c_eventuallyMs));

    QVERIFY(done);
    QCOMPARE(renderingThread, &worker);
    QCOMPARE(ReportReading::pageTexts(pdf).size(), c_pagedPageCount);
}

// Prints the default template with a run of 40 tightenings out of an SQLite file and checks what a
// reader of the report sees: the repeated head and foot, the rows, units, comments and logo. It
// also checks that internal keys and ids stay out.
void TestReportEngine::defaultTemplateShowsTheRun()
{
    const QString logo = path(QStringLiteral("logo.png"));
    QVERIFY(writeLogo(logo));

    // The run's data as the results library hands it over: query models on an SQLite file.
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("default-report"));
    database.setDatabaseName(path(QStringLiteral("run.sqlite")));
    QVERIFY(database.open());
    QSqlQuery query(database);
    const QStringList columns {
        QStringLiteral("step_name"),         QStringLiteral("action_type"),     QStringLiteral("step_info"),
        QStringLiteral("step_id"),           QStringLiteral("step_execution_mode"), QStringLiteral("tools"),
        QStringLiteral("plugin_id"),         QStringLiteral("plugin_name"),     QStringLiteral("plugin_description"),
        QStringLiteral("step_exec_order"),   QStringLiteral("next_step_exec_order"), QStringLiteral("step_status"),
        QStringLiteral("step_comment"),      QStringLiteral("action_name"),     QStringLiteral("action_id"),
        QStringLiteral("action_json_data"),  QStringLiteral("action_exec_order"), QStringLiteral("action_status"),
        QStringLiteral("datetime"),          QStringLiteral("status"),          QStringLiteral("screw_in_place"),
        QStringLiteral("user_id"),           QStringLiteral("kestrin_name"),    QStringLiteral("event_json_data"),
        QStringLiteral("event_binary_data"), QStringLiteral("event_comment"),
    };
    // Guards the list above against a dropped or doubled entry, since the table is created from
    // whatever it holds.
    QCOMPARE(columns.size(), 26);
    // Joining with " TEXT, " puts the type after each name but the last, and the closing part adds
    // it there. The columns are text throughout, so numbers bound below come back as strings.
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE run_events (") + columns.join(QStringLiteral(" TEXT, "))
                       + QStringLiteral(" TEXT)")));
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE sequence_data (name TEXT PRIMARY KEY, value TEXT, visible INTEGER)")));
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE comments (id INTEGER PRIMARY KEY, datetime TEXT, user_id TEXT, origin TEXT, comment TEXT)")));
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE units (type TEXT PRIMARY KEY, value TEXT)")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO units VALUES ('Torque unit', 'Nm'), ('Distance unit', 'mm')")));

    constexpr int tightenings = 40;
    // Ten columns for ten question marks: the values are bound by position, so the addBindValue
    // calls in the loop have to keep the order of this list. The columns not named here stay NULL.
    QVERIFY(query.prepare(QStringLiteral("INSERT INTO run_events (step_name, step_exec_order, action_name, "
                                         "action_exec_order, datetime, status, user_id, event_json_data, event_comment, "
                                         "action_json_data) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")));
    // Rows 7 and 8 are the ones checked by value later. Row 7 is odd and records 407 hundredths,
    // an angle of 97 and preset 7 % 4 + 1 = 4, printed as "Torque: 4.07, Angle: 97, Program: 4".
    // Row 8 is even and records 10 + 8 * 0.25 = 12 with an angle of 98.
    for (int index = 1; index <= tightenings; ++index) {
        query.addBindValue(QStringLiteral("Door hinge"));
        // Integer division spreads the screws over three steps: 1 to 19 belong to step 1, 20 to 39
        // to step 2, and 40 to step 3.
        query.addBindValue(1 + index / 20);
        query.addBindValue(QStringLiteral("Screw %1").arg(index));
        query.addBindValue(index);
        query.addBindValue(QStringLiteral("2026-12-19 10:%1:00").arg(index % 60, 2, 10, QLatin1Char('0')));
        query.addBindValue(index == 7 ? QStringLiteral("NOK") : QStringLiteral("OK"));
        query.addBindValue(QStringLiteral("operator1"));
        // A tightening's event as its tool records it, the torque in hundredths; other rows hold values of their own.
        if (index % 2)
            query.addBindValue(QStringLiteral("{\"eventCountNo\":%1,\"status\":1,\"presetNo\":%2,\"convertedTorque\":%3,"
                                              "\"targetTorque\":450,\"snugTorqueAngle\":%4,\"forwardLoosening\":0,\"error\":0}")
                                   .arg(index).arg(index % 4 + 1).arg(400 + index).arg(90 + index));
        else
            query.addBindValue(QStringLiteral("[{\"torque\":%1,\"angle\":%2}]").arg(10 + index * 0.25).arg(90 + index));
        // The event keeps the id of its comment, as the results database stores it.
        query.addBindValue(index == 7 ? QStringLiteral("2") : QString());
        // The action's settings hold more than a report shows: only its programs and limits are printed.
        query.addBindValue(QStringLiteral("{\"id\":\"{a%1}\",\"color\":\"magenta\",\"prog\":\"%2\",\"retries\":\"1\","
                                          "\"bitId\":\"\",\"lowerLimit\":%3,\"upperLimit\":%4}")
                               .arg(index).arg(index % 4 + 1).arg(9 + index).arg(11 + index));
        // Running the query also sets the binding position back to the start, so the next turn
        // fills the first question mark again. On failure the test prints the text from the
        // database.
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    const QVector<QPair<QString, QString>> values {
        { QStringLiteral("company_logo"), logo },
        { QStringLiteral("company_address"), QStringLiteral("Velmar Assembly\n1 Main St\n99999 Springfield") },
        { QStringLiteral("report_footer"), QStringLiteral("Confidential, keep for ten years") },
        { QStringLiteral("SERIAL_NUMBER"), QStringLiteral("A1234") },
        { QStringLiteral("JOB_NAME"), QStringLiteral("frontdoor") },
        { QStringLiteral("JOB_ID"), QStringLiteral("SEQ7") },
        { QStringLiteral("JOB_VERSION"), QStringLiteral("3") },
        { QStringLiteral("JOB_DESCRIPTION"), QStringLiteral("left front door") },
        { QStringLiteral("production_line_name"), QStringLiteral("Line 2") },
    };
    QVERIFY(query.prepare(QStringLiteral("INSERT INTO sequence_data (name, value, visible) VALUES (?, ?, 1)")));
    for (const auto &value : values) {
        query.addBindValue(value.first);
        query.addBindValue(value.second);
        QVERIFY(query.exec());
    }
    // The ids are given by SQLite in the order of insertion, so 'retightened by hand' becomes 2,
    // the id that the event of screw 7 holds. Swapping the two comments would attach the wrong one
    // to it.
    QVERIFY(query.exec(QStringLiteral("INSERT INTO comments (datetime, user_id, origin, comment) "
                                      "VALUES ('2026-12-19 10:30:00', 'operator1', 'SEQUENCE', 'Line stopped twice'), "
                                      "('2026-12-19 10:07:00', 'operator1', 'REPAIR STEP', 'retightened by hand')")));

    ReportEngine engine;
    QVERIFY2(engine.loadFromFile(ReportEngine::defaultTemplatePath()), qPrintable(engine.lastError()));
    const QVector<QPair<QString, QString>> sources {
        { QStringLiteral("all_events"), QStringLiteral("SELECT * FROM run_events") },
        { QStringLiteral("sequence_data"), QStringLiteral("SELECT * FROM sequence_data") },
        { QStringLiteral("comments"), QStringLiteral("SELECT * FROM comments") },
        { QStringLiteral("units"), QStringLiteral("SELECT * FROM units") },
    };
    // The model lives for one turn of the loop, and the database is closed before the report is
    // printed. The rows therefore have to be taken over while addModel runs; nothing can be
    // fetched later.
    for (const auto &source : sources) {
        QSqlQueryModel model;
        model.setQuery(source.second, database);
        QVERIFY(engine.dataManager()->addModel(source.first, &model, false));
    }
    engine.dataManager()->setReportVariable(QStringLiteral("kestrin_name"), QStringLiteral("ST1"));
    engine.dataManager()->setReportVariable(QStringLiteral("sequence_status"), QStringLiteral("FAILED"));
    engine.dataManager()->setReportVariable(QStringLiteral("sequence_verdict"), QStringLiteral("NOK"));
    database.close();

    StationTest::LogCapture log;
    const QString pdf = path(QStringLiteral("A1234_SEQ7_3_frontdoor.pdf"));
    QVERIFY2(engine.printToPDF(pdf), qPrintable(engine.lastError()));
    // An unresolved placeholder would be logged, so a template that asks for a column, key or
    // variable this data lacks is noticed here. If the check fails, the first captured line is
    // shown.
    QVERIFY2(!log.contains(QStringLiteral("unknown")), qPrintable(log.lines().value(0).text));

    const QStringList pages = ReportReading::pageTexts(pdf);
    // At least one page break is needed, or the loop below would not show that head and foot are
    // repeated.
    QVERIFY(pages.size() >= 2);
    for (int page = 1; page <= pages.size(); ++page) {
        const QString &text = pages.at(page - 1);
        for (const QString &expected :
             { QStringLiteral("Tightening report"), QStringLiteral("1 Main St"), QStringLiteral("Station: ST1"),
               QStringLiteral("Result: NOK"), QStringLiteral("Serial number: A1234"),
               QStringLiteral("Sequence: frontdoor (SEQ7, version 3)"), QStringLiteral("Values and limits"),
               QStringLiteral("Product: frontdoor left front door"), QStringLiteral("Operator: operator1"),
               QStringLiteral("Line: Line 2"), QStringLiteral("Settings and limits"), QStringLiteral("Result"),
               QStringLiteral("Confidential, keep for ten years"),
               QStringLiteral("Page %1 / %2").arg(page).arg(pages.size()) })
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing from ") + text.right(300)));
    }
    const QString all = pages.join(QLatin1Char('\n'));
    // The character after the number is part of the search: a plain "Screw 1" would also be found
    // in "Screw 10", so a missing first row would go unnoticed. A newline or a space covers both
    // ways the cell can end in the extracted text.
    for (int index = 1; index <= tightenings; ++index)
        QVERIFY2(all.contains(QStringLiteral("Screw %1\n").arg(index)) || all.contains(QStringLiteral("Screw %1 ").arg(index)),
                 qPrintable(QStringLiteral("Screw %1").arg(index)));
    // Taken from row 8. Its event does not have the keys of a tightening, so it is shown as plain
    // pairs under the recorded names, in alphabetical order.
    QVERIFY2(all.contains(QStringLiteral("angle: 98, torque: 12")), qPrintable(all));
    // The units of the run, once; the settings of each action without what only the editor uses.
    QCOMPARE(all.count(QStringLiteral("Torque unit: Nm")), 1);
    QCOMPARE(all.count(QStringLiteral("Distance unit: mm")), 1);
    // The settings of row 7: program 7 % 4 + 1 = 4, limits 9 + 7 = 16 and 11 + 7 = 18. The upper
    // limit is looked for separately, so a line break within the cell does not matter.
    QVERIFY2(all.contains(QStringLiteral("Program: 4, Retries: 1, Lower limit: 16,")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("Upper limit: 18")), qPrintable(all));
    // A tightening's values under their names, the torque in the torque unit; what only the tool uses is left out.
    QVERIFY2(all.contains(QStringLiteral("Torque: 4.07, Angle: 97, Program: 4")), qPrintable(all));
    QVERIFY(!all.contains(QStringLiteral("convertedTorque")) && !all.contains(QStringLiteral("eventCountNo")));
    QVERIFY(!all.contains(QStringLiteral("magenta")) && !all.contains(QStringLiteral("bitId")));
    QVERIFY(all.contains(QStringLiteral("NOK")));
    // The result's row shows the text of its comment, not the comment's id.
    const QRegularExpression commentOfTheResult(QStringLiteral("operator1\\s+retightened by hand"));
    QVERIFY2(all.contains(commentOfTheResult), qPrintable(all.right(2000)));
    // Looks for the operator followed directly by a lone 2, which is how the row of screw 7 would
    // read if the id were printed in place of the comment.
    QVERIFY2(!all.contains(QRegularExpression(QStringLiteral("operator1\\s+2\\s"))), qPrintable(all.right(2000)));
    QVERIFY(all.contains(QStringLiteral("Line stopped twice")));

    // The logo is drawn in the top-left corner of the first page.
    const QImage first = ReportReading::renderPage(pdf, 1, 50);
    QVERIFY(!first.isNull());
    QVERIFY(first.width() > first.height()); // landscape
    // At 50 dots an inch a millimetre is 1.97 pixels, rounded to 2. The area below thus starts at
    // pixel (20, 20) and measures 80 by 44.
    const int mm = qRound(50 / 25.4);
    const QRect logoArea(10 * mm, 10 * mm, 40 * mm, 22 * mm);
    // A quarter of the 3520 pixels, 880, is enough: the logo may keep its proportions and leave
    // part of its area empty, but a missing or tiny one fails.
    QVERIFY2(countReddish(first, logoArea) > logoArea.width() * logoArea.height() / 4,
             qPrintable(QString::number(countReddish(first, logoArea))));
    // The right half has to be free of red, so the logo is neither stretched across the page nor
    // drawn a second time there.
    QCOMPARE(countReddish(first, QRect(first.width() / 2, 0, first.width() / 2, first.height())), 0);

    QSqlDatabase::removeDatabase(QStringLiteral("default-report"));
}

// Pairs the language a template offers with the one the station asks for, and lists the title,
// values and codes to be printed. "Result=OK;" stands in both lists of codes because the template
// has no translation for OK.
void TestReportEngine::translationsFollowTheReportLanguage_data()
{
    QTest::addColumn<QString>("templateLanguage");
    QTest::addColumn<QString>("reportLanguage");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QStringList>("codes");

    const QString french = QStringLiteral("Titre=Poste ST1;");
    // The values as the station's language writes them; a French pair has a space before its colon.
    const QString frenchValues = QStringLiteral("Couple : 4,50, Angle : 91");
    const QStringList frenchCodes { "State=Terminé;", "Result=Passé;", "Result=OK;" };
    const QString english = QStringLiteral("Title=Station ST1;");
    const QString englishValues = QStringLiteral("Torque: 4.50, Angle: 91");
    const QStringList englishCodes { "State=DONE;", "Result=SKIP;", "Result=OK;" };
    // The template names its languages as its author wrote them; the station gives its own code.
    QTest::newRow("the same code") << "fr_FR" << "fr_FR" << french << frenchValues << frenchCodes;
    // The language part decides: a block for fr, or for fr_CA in the next row, also serves a
    // station set to fr_FR.
    QTest::newRow("the bare language") << "fr" << "fr_FR" << french << frenchValues << frenchCodes;
    QTest::newRow("another country's form") << "fr_CA" << "fr_FR" << french << frenchValues << frenchCodes;
    // Without its texts, a German station's report still writes its numbers the German way.
    QTest::newRow("another language") << "fr" << "de_DE" << english << QStringLiteral("Torque: 4,50, Angle: 91")
                                      << englishCodes;
    // The template itself is written in English and has no block for it, so its texts stay and the
    // torque is written with a point.
    QTest::newRow("the template's own") << "fr" << "en_GB" << english << englishValues << englishCodes;
    QTest::newRow("no language chosen") << "fr" << "" << english << englishValues << englishCodes;
}

// Prints one small template under each pair of languages. The source of a message is the text as
// it stands in the template, placeholder included, so it is matched before values are filled in.
// The keys attribute renames the recorded keys and divides the torque by 100; the labels it gives
// can then be translated like other texts.
void TestReportEngine::translationsFollowTheReportLanguage()
{
    QFETCH(QString, templateLanguage);
    QFETCH(QString, reportLanguage);
    QFETCH(QString, title);
    QFETCH(QString, values);
    QFETCH(QStringList, codes);

    // A text without a translation stays as written, and so do the values
    // put into the texts: a message never changes a value, and a code named
    // for one placeholder prints translated there only. The recorded
    // numbers a pair shows are written in the report's language.
    const QString report = QStringLiteral(
        "<report>"
        "<reportHeader height=\"28\">"
        "<text x=\"0\" y=\"0\" width=\"190\" height=\"6\">Title=Station $V{kestrin_name};</text>"
        "<text x=\"0\" y=\"7\" width=\"190\" height=\"6\" format=\"json\" "
        "keys=\"convertedTorque=Torque/100,angle=Angle\">$V{values}</text>"
        "<text x=\"0\" y=\"14\" width=\"190\" height=\"6\">Untranslated=$V{status};</text>"
        "<text x=\"0\" y=\"21\" width=\"190\" height=\"6\">State=$V{state};</text>"
        "</reportHeader>"
        "<detail source=\"events\" height=\"7\">"
        "<text x=\"0\" y=\"0\" width=\"190\" height=\"6\">Result=$D{events.status};</text>"
        "</detail>"
        "<translation language=\"%1\">"
        "<message source=\"Title=Station $V{kestrin_name};\">Titre=Poste $V{kestrin_name};</message>"
        "<message source=\"Torque\">Couple</message>"
        "<message source=\"DONE\">FAIT</message>"
        "<value field=\"$V{state}\" source=\"DONE\">Terminé</value>"
        "<value field=\"$D{events.status}\" source=\"SKIP\">Passé</value>"
        "</translation>"
        "</report>").arg(templateLanguage);
    ReportEngine engine;
    QVERIFY2(engine.loadFromString(report), qPrintable(engine.lastError()));
    engine.dataManager()->setReportVariable(QStringLiteral("kestrin_name"), QStringLiteral("ST1"));
    // 450 hundredths become 4.50, or 4,50 in French and German. The template has a message for the
    // label Torque but none for Angle, so a French report reads "Couple : 4,50, Angle : 91".
    engine.dataManager()->setReportVariable(QStringLiteral("values"),
                                            QStringLiteral("{\"convertedTorque\":450,\"angle\":91}"));
    // This variable and the next hold the same code on purpose. The value translation names
    // $V{state}, so that one prints Terminé, while status stays DONE. The message DONE to FAIT
    // must not touch either, as it applies to texts of the template.
    engine.dataManager()->setReportVariable(QStringLiteral("status"), QStringLiteral("DONE"));
    engine.dataManager()->setReportVariable(QStringLiteral("state"), QStringLiteral("DONE"));
    // The detail band prints one line for each of the two rows. SKIP has a translation for this
    // field and OK has none, so a French report shows both a translated code and an untouched one.
    QScopedPointer<QStandardItemModel> events(
        tableModel({ QStringLiteral("status") }, { { QStringLiteral("SKIP") }, { QStringLiteral("OK") } }));
    QVERIFY(engine.dataManager()->addModel(QStringLiteral("events"), events.data(), false));
    // Set after the template and the data are in place and before printing: a change of language
    // needs neither to be loaded again.
    engine.setReportLanguage(reportLanguage);

    const QString pdf = path(QStringLiteral("translated.pdf"));
    QVERIFY2(engine.printToPDF(pdf), qPrintable(engine.lastError()));
    // A no-break space reads as any space.
    const QString text = ReportReading::pageTexts(pdf).join(QLatin1Char('\n')).replace(QChar(0xa0), QLatin1Char(' '));
    QVERIFY2(text.contains(title), qPrintable(text));
    QVERIFY2(text.contains(values), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Untranslated=DONE;")), qPrintable(text));
    // The codes are searched with their label and the closing semicolon, so a code that is merely
    // contained in a longer word does not pass.
    for (const QString &code : codes)
        QVERIFY2(text.contains(code), qPrintable(code + QStringLiteral(" missing from\n") + text));
    // What the sources and variables hold stays the station's code.
    QCOMPARE(engine.dataManager()->variables().value(QStringLiteral("state")).toString(), QStringLiteral("DONE"));

    // The language holds for the following reports, and the template's own texts come back without it.
    engine.setReportLanguage(QString());
    QVERIFY2(engine.printToPDF(pdf), qPrintable(engine.lastError()));
    // The same engine prints again without a language, so the translated texts must not have
    // replaced those of the loaded template.
    QVERIFY(ReportReading::pageTexts(pdf).join(QLatin1Char('\n')).contains(QStringLiteral("Title=Station ST1;")));
}

// A site's template written before translations existed, on a French
// station: nothing of it changes, the codes it prints included.
void TestReportEngine::aTemplateWithoutTranslationsPrintsTheCodesAsRecorded()
{
    ReportEngine engine;
    QVERIFY2(engine.loadFromString(QStringLiteral(
                 "<report><reportHeader height=\"8\">"
                 "<text x=\"0\" y=\"0\" width=\"190\" height=\"6\">Status=$V{sequence_status};</text>"
                 "</reportHeader></report>")),
             qPrintable(engine.lastError()));
    engine.dataManager()->setReportVariable(QStringLiteral("sequence_status"), QStringLiteral("DONE"));
    // The station's language is set, but the template has no translation block to match it, so
    // DONE is printed as it was recorded.
    engine.setReportLanguage(QStringLiteral("fr_FR"));
    const QString pdf = path(QStringLiteral("untranslated.pdf"));
    QVERIFY2(engine.printToPDF(pdf), qPrintable(engine.lastError()));
    const QString text = ReportReading::pageTexts(pdf).join(QLatin1Char('\n'));
    QVERIFY2(text.contains(QStringLiteral("Status=DONE;")), qPrintable(text));
}

// The expected list holds what a report in that language shows, the absent list what would give
// away a part left in the other language or a raw code. In French, "Couple:" and "4.5," are absent
// because the colon takes a space before it and the decimals a comma. "Torque unit" and "Line
// stopped" stay English, being recorded data and not texts of the template.
void TestReportEngine::defaultTemplateSpeaksTheReportLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("English") << QStringLiteral("en_GB")
                             << QStringList { "Tightening report", "Station: ST1", "Serial number: A1234",
                                              "Operator: operator1", "Step", "Settings and limits", "Result",
                                              "Comments", "Program: 2, Retries: 1, Lower limit: 4.5",
                                              "Torque: 4.52, Angle: 91", "Torque unit: Nm", "Result: OK",
                                              "Values and limits", "Target: 4.50", "SKIP", "SEQUENCE NOTES",
                                              "Line: Default line" }
                             << QStringList { "Rapport de vissage", "Poste", "Couple", "Consigne", "Passé",
                                              "Notes de séquence", "Ligne par défaut", "DONE", "Status" };
    QTest::newRow("French") << QStringLiteral("fr_FR")
                            << QStringList { "Rapport de vissage", "Poste : ST1", "Numéro de série : A1234",
                                             "Opérateur : operator1", "Étape", "Paramètres et limites", "Résultat",
                                             "Commentaires", "Programme : 2", "Tentatives : 1",
                                             "inférieure : 4,5", "Couple : 4,52", "Angle : 91",
                                             "Torque unit : Nm", "Line stopped", "Résultat : OK", "Passé",
                                             "Valeurs et limites", "Consigne : 4,50", "Notes de séquence",
                                             "Ligne : Ligne par défaut" }
                            << QStringList { "Tightening report", "Station:", "Serial number", "Settings and limits",
                                             "Program:", "Torque:", "DONE", "SKIP", "SEQUENCE NOTES", "4.52",
                                             "Couple:", "4.5,", "Target", "Values and limits" };
}

// Runs the default template over a small run given as plain item models, with two events that
// cover a full tightening and a skipped one. The data is the same for both languages, so any
// difference in the text comes from the report language.
void TestReportEngine::defaultTemplateSpeaksTheReportLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);

    ReportEngine engine;
    QVERIFY2(engine.loadFromFile(ReportEngine::defaultTemplatePath()), qPrintable(engine.lastError()));
    // The first event gives the numbers looked for: 452 and 450 hundredths become 4.52 and the
    // target 4.50. The second has a program but no limits and no event data, so the template also
    // has to cope with empty cells.
    QScopedPointer<QStandardItemModel> events(tableModel(
        { QStringLiteral("step_exec_order"), QStringLiteral("action_exec_order"), QStringLiteral("step_name"),
          QStringLiteral("action_name"), QStringLiteral("datetime"), QStringLiteral("action_json_data"),
          QStringLiteral("event_json_data"), QStringLiteral("status"), QStringLiteral("user_id"),
          QStringLiteral("event_comment") },
        { { QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Door hinge"), QStringLiteral("Screw 1"),
            QStringLiteral("2026-12-19 10:01:00"),
            QStringLiteral("{\"prog\":\"2\",\"retries\":\"1\",\"lowerLimit\":4.5,\"upperLimit\":5}"),
            QStringLiteral("{\"convertedTorque\":452,\"snugTorqueAngle\":91,\"targetTorque\":450}"), QStringLiteral("OK"),
            QStringLiteral("operator1"), QString() },
          { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("Door hinge"), QStringLiteral("Screw 2"),
            QStringLiteral("2026-12-19 10:02:00"), QStringLiteral("{\"prog\":\"2\"}"), QString(),
            QStringLiteral("SKIP"), QStringLiteral("operator1"), QString() } }));
    QScopedPointer<QStandardItemModel> sequenceData(tableModel(
        { QStringLiteral("name"), QStringLiteral("value") },
        { { QStringLiteral("SERIAL_NUMBER"), QStringLiteral("A1234") }, { QStringLiteral("JOB_NAME"), QStringLiteral("frontdoor") },
          // The line a station names at its first start.
          { QStringLiteral("production_line_name"), QStringLiteral("Default line") } }));
    QScopedPointer<QStandardItemModel> comments(tableModel(
        { QStringLiteral("datetime"), QStringLiteral("user_id"), QStringLiteral("origin"), QStringLiteral("comment") },
        { { QStringLiteral("2026-12-19 10:30:00"), QStringLiteral("operator1"), QStringLiteral("SEQUENCE NOTES"),
            QStringLiteral("Line stopped") } }));
    QScopedPointer<QStandardItemModel> units(
        tableModel({ QStringLiteral("type"), QStringLiteral("value") }, { { QStringLiteral("Torque unit"), QStringLiteral("Nm") } }));
    QVERIFY(engine.dataManager()->addModel(QStringLiteral("all_events"), events.data(), false));
    QVERIFY(engine.dataManager()->addModel(QStringLiteral("sequence_data"), sequenceData.data(), false));
    QVERIFY(engine.dataManager()->addModel(QStringLiteral("comments"), comments.data(), false));
    QVERIFY(engine.dataManager()->addModel(QStringLiteral("units"), units.data(), false));
    engine.dataManager()->setReportVariable(QStringLiteral("kestrin_name"), QStringLiteral("ST1"));
    // The status and the verdict differ on purpose. The report has to show the verdict, "Result:
    // OK", while DONE is in the absent list of both languages.
    engine.dataManager()->setReportVariable(QStringLiteral("sequence_status"), QStringLiteral("DONE"));
    engine.dataManager()->setReportVariable(QStringLiteral("sequence_verdict"), QStringLiteral("OK"));
    engine.setReportLanguage(language);

    // The language is part of the file name, so the reports of the two rows do not overwrite each
    // other.
    const QString pdf = path(QStringLiteral("default_%1.pdf").arg(language));
    QVERIFY2(engine.printToPDF(pdf), qPrintable(engine.lastError()));
    // Long cells wrap: the words are compared, not where the lines break; a no-break space reads as any.
    const QString text = ReportReading::pageTexts(pdf).join(QLatin1Char('\n')).replace(QChar(0xa0), QLatin1Char(' ')).simplified();
    for (const QString &shown : expected)
        QVERIFY2(text.contains(shown), qPrintable(shown + QStringLiteral(" missing from\n") + text));
    // The check for absent words works on the same evened-out text, so a leftover phrase is found
    // even if it was broken over two lines.
    for (const QString &notShown : absent)
        QVERIFY2(!text.contains(notShown), qPrintable(notShown + QStringLiteral(" shown in\n") + text));
}

// Provides main() with the application object that drawing text needs and runs the slots of the
// class. The class with Q_OBJECT is declared in a .cpp file, so the generated .moc has to be
// included below it.
QTEST_MAIN(TestReportEngine)
#include "tst_report_engine.moc"
