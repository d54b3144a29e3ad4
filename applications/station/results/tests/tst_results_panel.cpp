// The results panel of the main menu as an operator uses it, over the real
// application, report models and sequencer: the delete buttons and the
// right to delete results, a report rendered from a results database with
// the template the run recorded, and deletions through the confirmation.
// Each case runs in a process of its own.
#include <station/production/tests/panel_station.h>
#include <station/results/tests/results_thread_hold.h>
#include <station/shell/tests/application/results_files_fixture.h>
#include <station/production/tests/selection_screen.h>

#include <access_management/access_control_manager.h>
#include <station/shell/application/application.h>
#include <configuration/d_be_configuration.h>
#include <results_management/d_results_file_info.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/environment_guard.h>
#include <test_support/station_texts.h>
#include <report_engine/report_engine.h>
#include <reports/report_models.h>
#include <station/common/system/system.h>

#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <station/results/results_controller.h>

using ApplicationTest::copyInto;
using ApplicationTest::recordTemplate;
using PanelTest::PanelStation;
using ResultsTest::ResultsThreadHold;

namespace {

const QUrl c_panelUrl(QStringLiteral("qrc:/results/SelectReportPanel.qml"));
// The example run of the results library, and the name the test gives the template its run recorded.
const QString c_database = QStringLiteral("example_database_1_O.sqlite");
const QString c_databaseResource = QStringLiteral(":/libresultsmanagementdb/data/example_database_1_O.sqlite");
const QString c_template = QStringLiteral("station_report.lrxml");

DBeConfiguration *configuration()
{
    return DBeConfiguration::getInstance();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    return ApplicationTest::writeFile(QFileInfo(path).absolutePath(), QFileInfo(path).fileName(), content);
}

/*
 * A spooler command "lp" first on PATH while it lives: it writes its
 * arguments, one a line, to a file and ends with \a exitCode.
 */
class FakeSpooler
{
public:
    explicit FakeSpooler(int exitCode)
        : m_path("PATH", QFile::encodeName(m_folder.path()) + ':' + qgetenv("PATH"))
    {
        const QString script = QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n%2\nexit %3\n")
                                   .arg(argumentsPath(),
                                        exitCode ? QStringLiteral("echo 'lp: The printer or class does not exist.' >&2")
                                                 : QStringLiteral("echo 'request id is P1-1 (1 file(s))'"),
                                        QString::number(exitCode));
        // The scheduler answers, and the job "lp" named has printed.
        const QString status = QStringLiteral(
            "#!/bin/sh\ncase \" $* \" in *' -r '*) echo 'scheduler is running' ;; esac\n"
            "case \" $* \" in *' completed '*) printf 'P1-1  root  1024  Fri Jan  1 00:00:00 2027\\n"
            "\\tStatus: \\n\\tAlerts: job-completed-successfully\\n' ;; esac\nexit 0\n");
        const auto write = [this](const QString &name, const QString &text) {
            QFile file(m_folder.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) > 0
                && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        };
        m_valid = m_folder.isValid() && write(QStringLiteral("lp"), script) && write(QStringLiteral("lpstat"), status);
    }
    bool isValid() const { return m_valid; }
    QStringList arguments() const
    {
        QFile file(argumentsPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString argumentsPath() const { return m_folder.filePath(QStringLiteral("arguments")); }

    QTemporaryDir m_folder;
    StationTest::EnvironmentGuard m_path;
    bool m_valid = false;
};

} // namespace

class TestResultsPanel : public QObject
{
    Q_OBJECT

private slots:
    void deleteButtonsNeedTheRight();
    void reportsFilteredAndViewed();
    void listsReadAsAPersonNamesThem_data();
    void listsReadAsAPersonNamesThem();
    void recordedTemplateEnablesTheGenerationAtOnce();
    void refusedGenerationShowsWhyAndAnotherTemplateIsChosen();
    void databaseDeletedWithItsReport();
    void deletionWaitsForTheTemplateRead();
    void pdfReportDeletedThroughTheConfirmation();
    void reportPrintedOnAChosenPrinter_data();
    void reportPrintedOnAChosenPrinter();
    void printerPopupPlacedByTheButtons_data();
    void printerPopupPlacedByTheButtons();
    void failedDeletionShowsWhy_data();
    void failedDeletionShowsWhy();

private:
    //! A station with a user of \a rights logged in, the example run in the results folder.
    bool prepare(const QString &rights);
    //! The panel shown and opened on its first page, the report models ready.
    bool openPanel(const QVariantMap &properties = {}, const QSize &windowSize = QSize(1280, 900));
    //! Installs the one spooled printer "P1" in the system object of the page.
    bool installPrinter();
    //! A value of the style the panel draws with.
    qreal styleValue(const QString &name) const;
    //! Switches to the results databases with the page switch.
    bool showResultsPage();
    //! Clicks the row of \a listName whose \a role ("rowFileName", "rowBaseName") is \a name.
    bool clickRow(const QString &listName, const QString &name, const char *role = "rowFileName");
    bool clickButton(const QString &name);
    /*!
     * Makes a request of the report models with \a act (a click on View, a
     * double click on a row, a printer chosen) once they take requests, and
     * waits for its outcome on \a outcome. The models drop a request made
     * while they are busy: a listing of the reports folder that starts
     * between the wait and \a act (the models' own \a busyState is then not
     * reached) makes the request again, as an operator would.
     */
    bool requestWhenReady(const std::function<bool()> &act, ReportModels::LoadingState busyState, QSignalSpy &outcome);
    //! Waits for the list popup \a popup to open (with \a count rows unless -1) and double clicks its first row.
    bool chooseFirstRow(QObject *popup, int count = -1);
    //! Until the frame shows the page (no wait) and the report models take requests.
    bool waitUntilReady() const
    {
        return StationTest::waitUntil([this] {
            return m_panel->property("state").toString() == QLatin1String("Ready") && reportModels()->isReady();
        });
    }
    QQuickItem *item(const QString &name) const { return m_station->item(name); }
    bool shows(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    PanelTest::SelectionScreen screen() const { return PanelTest::SelectionScreen(*m_station); }
    ReportModels *reportModels() const
    {
        return qobject_cast<ReportModels *>(
            m_station->engine().rootContext()->contextProperty(QStringLiteral("reportModels")).value<QObject *>());
    }

    std::unique_ptr<PanelStation> m_station;
    QPointer<QQuickItem> m_panel;
};

bool TestResultsPanel::prepare(const QString &rights)
{
    m_station = std::make_unique<PanelStation>();
    return m_station->isValid() && m_station->login(rights)
        && copyInto(c_databaseResource, configuration()->databasesDirectoryPath(), c_database);
}

bool TestResultsPanel::openPanel(const QVariantMap &properties, const QSize &windowSize)
{
    ReportModels *reports = reportModels();
    if (!reports || !StationTest::waitUntil([reports] { return reports->isReady(); }))
        return false;
    m_panel = m_station->loadPanel(c_panelUrl, properties, windowSize);
    if (!m_panel) {
        qWarning("%s", qPrintable(m_station->qmlErrors().join(QLatin1Char('\n'))));
        return false;
    }
    // The opening lists the reports again; the report models take no
    // request before that listing is over.
    QSignalSpy listed(reports, &ReportModels::reportsListed);
    m_panel->setProperty("isActive", true);
    return StationTest::waitUntil([&] {
        return !listed.isEmpty() && reports->isReady() && shows(QStringLiteral("reportsPage"))
            && item(QStringLiteral("reportFilter"))->hasActiveFocus()
            && m_panel->property("state").toString() == QLatin1String("Ready");
    });
}

bool TestResultsPanel::installPrinter()
{
    auto *system = qobject_cast<System *>(
        m_station->engine().rootContext()->contextProperty(QStringLiteral("system")).value<QObject *>());
    if (!system)
        return false;
    const QJsonObject printer { { QStringLiteral("name"), QStringLiteral("P1") },
        { QStringLiteral("address"), QStringLiteral("socket://127.0.0.1") }, { QStringLiteral("port"), 9100 },
        { QStringLiteral("isRaw"), false }, { QStringLiteral("width"), 1181 }, { QStringLiteral("height"), 590 },
        { QStringLiteral("dpi"), 300 }, { QStringLiteral("protocol"), QStringLiteral("socket") },
        { QStringLiteral("tracking"), QStringLiteral("Web") } };
    system->loadPrintersSettings(QSharedPointer<QJsonObject>::create(QJsonObject { { QStringLiteral("printers"),
        QJsonObject { { QStringLiteral("default_printer"), QStringLiteral("default") },
            { QStringLiteral("list"), QJsonArray { printer } } } } }));
    return system->listKnownPrinterNames() == QStringList { QStringLiteral("P1") };
}

qreal TestResultsPanel::styleValue(const QString &name) const
{
    QQmlExpression expression(qmlContext(m_panel), m_panel, QStringLiteral("Style.") + name);
    bool undefined = false;
    const QVariant value = expression.evaluate(&undefined);
    return undefined || expression.hasError() ? -1 : value.toReal();
}

bool TestResultsPanel::showResultsPage()
{
    return m_station->click(item(QStringLiteral("pageSwitch"))) && StationTest::waitUntil([this] {
        return shows(QStringLiteral("resultsPage")) && item(QStringLiteral("resultFilter"))->hasActiveFocus();
    });
}

bool TestResultsPanel::clickRow(const QString &listName, const QString &name, const char *role)
{
    // Shown, not only listed: a listing under way hides the page.
    QQuickItem *found = nullptr;
    const auto findRow = [&] {
        found = nullptr;
        const int count = item(listName)->property("count").toInt();
        for (int index = 0; index < count && !found; ++index) {
            QQuickItem *row = screen().listRow(listName, index);
            if (row && row->isVisible() && row->property(role).toString() == name)
                found = row;
        }
        return found != nullptr;
    };
    return StationTest::waitUntil(findRow) && m_station->click(found);
}

bool TestResultsPanel::chooseFirstRow(QObject *popup, int count)
{
    if (!popup || !StationTest::waitUntil([popup] { return popup->property("opened").toBool(); }))
        return false;
    auto *picking = popup->findChild<QQuickItem *>(QStringLiteral("pickingList"));
    auto *view = picking ? picking->findChild<QQuickItem *>(QStringLiteral("listView")) : nullptr;
    if (!view || (count >= 0 && view->property("count").toInt() != count))
        return false;
    QQuickItem *row = nullptr;
    return StationTest::waitUntil([&] {
        return QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 0)) && row;
    }) && m_station->doubleClick(row);
}

bool TestResultsPanel::clickButton(const QString &name)
{
    QQuickItem *button = item(name);
    if (button && button->parentItem())
        QMetaObject::invokeMethod(button->parentItem(), "forceLayout");
    return m_station->click(button);
}

bool TestResultsPanel::requestWhenReady(
    const std::function<bool()> &act, ReportModels::LoadingState busyState, QSignalSpy &outcome)
{
    const int before = outcome.count();
    QDeadlineTimer deadline(StationTest::c_eventuallyMs);
    while (!deadline.hasExpired()) {
        if (!waitUntilReady() || !act())
            return false;
        if (reportModels()->state() == busyState || outcome.count() > before)
            return StationTest::waitUntil([&] { return outcome.count() > before; });
    }
    return false;
}

// The delete buttons of both pages show only to a user holding the right
// to delete results, and follow the user logged in.
void TestResultsPanel::deleteButtonsNeedTheRight()
{
    QVERIFY(prepare(QStringLiteral("O")));
    QVERIFY(openPanel());
    QVERIFY(shows(QStringLiteral("viewButton")));
    QVERIFY(!shows(QStringLiteral("deleteReportButton")));
    QVERIFY(showResultsPage());
    QVERIFY(shows(QStringLiteral("generateButton")));
    QVERIFY(!shows(QStringLiteral("deleteResultButton")));

    QVERIFY(m_station->login(QStringLiteral("OE")));
    QTRY_VERIFY(shows(QStringLiteral("deleteResultButton")));
    QVERIFY(m_station->click(item(QStringLiteral("pageSwitch"))));
    QTRY_VERIFY(shows(QStringLiteral("reportsPage")));
    QVERIFY(shows(QStringLiteral("deleteReportButton")));
}

// The filter narrows the reports as typed; a chosen report is viewed by
// its button or by a double click, and taking the filter again drops the
// selection.
void TestResultsPanel::reportsFilteredAndViewed()
{
    QVERIFY(prepare(QStringLiteral("O")));
    const QDir reports(configuration()->pdfReportsDirectoryPath());
    QVERIFY(writeFile(reports.filePath(QStringLiteral("SN7_J1_1_door_O.pdf")), "%PDF-1.4 first"));
    QVERIFY(writeFile(reports.filePath(QStringLiteral("SN8_J1_1_door_K.pdf")), "%PDF-1.4 second"));
    QVERIFY(openPanel());
    QQuickItem *list = item(QStringLiteral("reportList"));
    QTRY_COMPARE(list->property("count").toInt(), 2);
    QVERIFY(!item(QStringLiteral("viewButton"))->isEnabled());
    QVERIFY(!item(QStringLiteral("printButton"))->isEnabled());

    QVERIFY(m_station->typeText(item(QStringLiteral("reportFilter")), QStringLiteral("SN8*")));
    QTRY_COMPARE(list->property("count").toInt(), 1);
    QVERIFY(clickRow(QStringLiteral("reportList"), QStringLiteral("SN8_J1_1_door_K"), "rowBaseName"));
    QTRY_COMPARE(m_panel->property("currentReference").toString(), QStringLiteral("SN8_J1_1_door_K"));
    QVERIFY(item(QStringLiteral("viewButton"))->isEnabled());
    QVERIFY(item(QStringLiteral("printButton"))->isEnabled());

    QSignalSpy viewed(m_panel, SIGNAL(sigViewReport()));
    QVERIFY2(requestWhenReady([this] { return clickButton(QStringLiteral("viewButton")); }, ReportModels::LoadingReport, viewed),
        qPrintable(m_panel->property("state").toString() + QLatin1Char(' ') + screen().errorText() + QLatin1Char(' ')
            + QString::number(reportModels()->isReady())));
    QCOMPARE(reportModels()->selectedFilePath(), reports.filePath(QStringLiteral("SN8_J1_1_door_K.pdf")));

    QVERIFY(m_station->click(item(QStringLiteral("reportFilter"))));
    QTRY_COMPARE(m_panel->property("currentReference").toString(), QString());
    QVERIFY(!item(QStringLiteral("viewButton"))->isEnabled());

    QQuickItem *row = screen().listRow(QStringLiteral("reportList"), 0);
    QVERIFY(requestWhenReady([this, row] { return m_station->doubleClick(row); }, ReportModels::LoadingReport, viewed));
    QCOMPARE(viewed.count(), 2);
}

void TestResultsPanel::listsReadAsAPersonNamesThem_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("reportsHeader");
    QTest::addColumn<QStringList>("resultsHeader");
    QTest::addColumn<QString>("open");
    QTest::newRow("English") << "en_GB" << QStringList { "Product ID", "Sequence", "Date", "State" }
                             << QStringList { "Product ID", "Sequence", "Last change", "State" } << "Open";
    QTest::newRow("French") << "fr_FR" << QStringList { "ID du produit", "Séquence", "Date", "État" }
                            << QStringList { "ID du produit", "Séquence", "Dernière modification", "État" }
                            << "En cours";
}

// Both pages name a run as a person knows it, in the station's language:
// the product, the sequence, the date and how the run ended, a report the
// state of its run's database, a NOK run in red; never by its files'
// names. A typed product ID finds its rows, and the row picked gives its
// own file to what follows.
void TestResultsPanel::listsReadAsAPersonNamesThem()
{
    QFETCH(QString, language);
    QFETCH(QStringList, reportsHeader);
    QFETCH(QStringList, resultsHeader);
    QFETCH(QString, open);
    const StationTest::ScopedStationTexts texts(language);
    QVERIFY(texts.isLoaded());
    QVERIFY(prepare(QStringLiteral("O")));
    const QDir reports(configuration()->pdfReportsDirectoryPath());
    const QDir databases(configuration()->databasesDirectoryPath());
    // A run's report, a second one of the same run, another run's, and a file the station did not name.
    const QStringList reportNames { "SN5_J1_1_door", "SN5_J1_1_door_2", "SN6_K2_3_lid", "notes" };
    for (const QString &name : reportNames)
        QVERIFY(writeFile(reports.filePath(name + QStringLiteral(".pdf")), "%PDF-1.4 report"));
    QVERIFY(copyInto(c_databaseResource, databases.path(), QStringLiteral("SN5_J1_1_door_K.sqlite")));
    QVERIFY(copyInto(c_databaseResource, databases.path(), QStringLiteral("SN6_K2_3_lid_P.sqlite")));
    const auto when = [](const QString &path) {
        return configuration()->dateTimeToString(QFileInfo(path).lastModified());
    };
    // The rows of \a listName as they read, one text of cells per row.
    const auto shownRows = [this](const QString &listName, int columns) {
        QStringList shown;
        const int count = item(listName)->property("count").toInt();
        for (int index = 0; index < count; ++index) {
            QQuickItem *row = screen().listRow(listName, index);
            shown << (row ? PanelTest::SelectionScreen::cellTexts(row, QStringLiteral("itemCell"), columns)
                                .join(QLatin1Char('|'))
                          : QStringLiteral("<no row>"));
        }
        shown.sort();
        return shown;
    };
    const auto header = [this](const QString &listName, int columns) {
        QQuickItem *headerRow = StationTest::findVisualItem(item(listName), QStringLiteral("listHeader"));
        return headerRow ? PanelTest::SelectionScreen::cellTexts(headerRow, QStringLiteral("headerCell"), columns)
                         : QStringList();
    };

    // The rows of \a listName drawn in the colour of a failure, by product ID.
    const auto failedRows = [this](const QString &listName) {
        const QColor failed(QStringLiteral("#a93226"));
        QStringList rows;
        const int count = item(listName)->property("count").toInt();
        for (int index = 0; index < count; ++index) {
            QQuickItem *row = screen().listRow(listName, index);
            QQuickItem *cell = row ? StationTest::findVisualItem(row, QStringLiteral("itemCell0")) : nullptr;
            QQuickItem *mark = row ? StationTest::findVisualItem(row, QStringLiteral("rowMark")) : nullptr;
            if (cell && cell->property("color").value<QColor>() == failed && mark && mark->isVisible())
                rows << row->property("rowSerialNumber").toString();
        }
        rows.sort();
        return rows;
    };

    QVERIFY(openPanel());
    QTRY_COMPARE(item(QStringLiteral("reportList"))->property("count").toInt(), reportNames.size());
    QCOMPARE(header(QStringLiteral("reportList"), 4), reportsHeader);
    const QString door = reports.filePath(QStringLiteral("SN5_J1_1_door.pdf"));
    const QString secondDoor = reports.filePath(QStringLiteral("SN5_J1_1_door_2.pdf"));
    const QString lid = reports.filePath(QStringLiteral("SN6_K2_3_lid.pdf"));
    // A report's name does not say how its run stands: its run's database does.
    QStringList expected { QStringLiteral("SN5|J1 – door|%1|NOK").arg(when(door)),
        QStringLiteral("SN5|J1 – door|%1|NOK").arg(when(secondDoor)), QStringLiteral("SN6|K2 – lid|%1|%2").arg(when(lid), open),
        QStringLiteral("notes||%1|").arg(when(reports.filePath(QStringLiteral("notes.pdf")))) };
    expected.sort();
    QTRY_COMPARE(shownRows(QStringLiteral("reportList"), 4), expected);
    QCOMPARE(failedRows(QStringLiteral("reportList")), QStringList({ QStringLiteral("SN5"), QStringLiteral("SN5") }));

    QVERIFY(m_station->typeText(item(QStringLiteral("reportFilter")), QStringLiteral("SN6")));
    QTRY_COMPARE(item(QStringLiteral("reportList"))->property("count").toInt(), 1);
    QVERIFY(clickRow(QStringLiteral("reportList"), QStringLiteral("SN6"), "rowSerialNumber"));
    QTRY_COMPARE(m_panel->property("currentReference").toString(), QStringLiteral("SN6_K2_3_lid"));
    // Its file, which a deletion names.
    QCOMPARE(m_station->application()->resultsController()->selectedReportFileName(), QStringLiteral("SN6_K2_3_lid.pdf"));

    QVERIFY(showResultsPage());
    QTRY_COMPARE(item(QStringLiteral("resultList"))->property("count").toInt(), 3);
    QCOMPARE(header(QStringLiteral("resultList"), 4), resultsHeader);
    expected = QStringList { QStringLiteral("SN5|J1 – door|%1|NOK").arg(when(databases.filePath("SN5_J1_1_door_K.sqlite"))),
        QStringLiteral("SN6|K2 – lid|%1|%2").arg(when(databases.filePath("SN6_K2_3_lid_P.sqlite")), open),
        QStringLiteral("example|database|%1|OK").arg(when(databases.filePath(c_database))) };
    expected.sort();
    QTRY_COMPARE(shownRows(QStringLiteral("resultList"), 4), expected);
    QCOMPARE(failedRows(QStringLiteral("resultList")), QStringList { QStringLiteral("SN5") });

    QVERIFY(m_station->typeText(item(QStringLiteral("resultFilter")), QStringLiteral("SN5")));
    QTRY_COMPARE(item(QStringLiteral("resultList"))->property("count").toInt(), 1);
    QVERIFY(clickRow(QStringLiteral("resultList"), QStringLiteral("SN5"), "rowSerialNumber"));
    QTRY_COMPARE(m_panel->property("selectedResultFileName").toString(), QStringLiteral("SN5_J1_1_door_K.sqlite"));
}

// A results file whose run recorded an existing template: selecting it
// selects the template, "Generate PDF" is enabled at once, and the
// generation ends on its done view with the report written.
void TestResultsPanel::recordedTemplateEnablesTheGenerationAtOnce()
{
    QVERIFY(prepare(QStringLiteral("O")));
    QVERIFY(recordTemplate(QDir(configuration()->databasesDirectoryPath()).filePath(c_database), c_template));
    QVERIFY(copyInto(ReportEngine::defaultTemplatePath(), configuration()->templatesDirectoryPath(), c_template));
    QVERIFY(openPanel());
    QVERIFY(showResultsPage());
    QVERIFY(!item(QStringLiteral("generateButton"))->isEnabled());
    QVERIFY(!item(QStringLiteral("selectTemplateButton"))->isEnabled());
    // The buttons stay where the next click goes, whatever the row picked shows under them.
    const auto placeOf = [this](const QString &name) {
        QQuickItem *shown = item(name);
        return shown->mapRectToScene(shown->boundingRect());
    };
    const QRectF generatePlace = placeOf(QStringLiteral("generateButton"));

    QVERIFY(clickRow(QStringLiteral("resultList"), QFileInfo(c_database).completeBaseName()));
    QTRY_COMPARE(m_panel->property("selectedResultFileName").toString(), c_database);
    QTRY_COMPARE(m_panel->property("selectedTemplate").toString(), c_template);
    QCOMPARE(m_panel->property("retrievedTemplate").toString(), c_template);
    QVERIFY(item(QStringLiteral("generateButton"))->isEnabled());
    QVERIFY(item(QStringLiteral("selectTemplateButton"))->isEnabled());
    QTRY_VERIFY(shows(QStringLiteral("selectedTemplateLine")));
    QVERIFY(item(QStringLiteral("selectedTemplateLine"))->property("text").toString().endsWith(c_template));
    QCOMPARE(placeOf(QStringLiteral("generateButton")), generatePlace);

    QSignalSpy generation(m_panel, SIGNAL(sigGeneration(bool)));
    QSignalSpy closed(m_panel, SIGNAL(sigClose()));
    QSignalSpy listed(reportModels(), &ReportModels::reportsListed);
    QVERIFY(clickButton(QStringLiteral("generateButton")));
    QTRY_VERIFY_WITH_TIMEOUT(shows(QStringLiteral("generationDoneView")), StationTest::c_eventuallyMs);
    QVERIFY(!shows(QStringLiteral("pageSwitch")));
    QCOMPARE(generation.count(), 2);
    QCOMPARE(generation.first().first().toBool(), true);
    const QString generated = m_panel->property("generatedPdfFileName").toString();
    QVERIFY(!generated.isEmpty());
    QCOMPARE(item(QStringLiteral("generatedFileName"))->property("text").toString(), generated);
    QVERIFY(QFile::exists(QDir(configuration()->getLocalPdfReportsDirectoryPath()).filePath(generated)));

    // The done view shows the new report, once the report list the
    // generation changed is read again (View waits for it).
    QTRY_VERIFY(!listed.isEmpty() && item(QStringLiteral("viewGeneratedButton"))->isEnabled());
    QSignalSpy viewed(m_panel, SIGNAL(sigViewReport()));
    QVERIFY(requestWhenReady([this] { return clickButton(QStringLiteral("viewGeneratedButton")); }, ReportModels::LoadingReport, viewed));

    QVERIFY(clickButton(QStringLiteral("generationOkButton")));
    QCOMPARE(closed.count(), 1);
    QTRY_VERIFY(shows(QStringLiteral("resultsPage")));
    QCOMPARE(m_panel->property("selectedResultFileName").toString(), QString());
}

// A recorded template the station lacks: the refusal is shown with the
// results file's name, the panel is free again, and a template chosen in
// the list takes its place.
void TestResultsPanel::refusedGenerationShowsWhyAndAnotherTemplateIsChosen()
{
    QVERIFY(prepare(QStringLiteral("O")));
    QVERIFY(recordTemplate(QDir(configuration()->databasesDirectoryPath()).filePath(c_database),
                           QStringLiteral("none.lrxml")));
    QVERIFY(copyInto(ReportEngine::defaultTemplatePath(), configuration()->templatesDirectoryPath(),
                     QStringLiteral("other.lrxml")));
    QVERIFY(openPanel());
    QVERIFY(showResultsPage());
    QVERIFY(clickRow(QStringLiteral("resultList"), QFileInfo(c_database).completeBaseName()));
    QTRY_COMPARE(m_panel->property("selectedTemplate").toString(), QStringLiteral("none.lrxml"));

    QSignalSpy generation(m_panel, SIGNAL(sigGeneration(bool)));
    QVERIFY(clickButton(QStringLiteral("generateButton")));
    QTRY_VERIFY(screen().errorText().contains(QStringLiteral("Template file not found")));
    QVERIFY(screen().errorText().contains(c_database));
    QVERIFY(!m_panel->property("generating").toBool());
    QCOMPARE(m_panel->property("resultsView").toInt(), 0);
    QCOMPARE(generation.count(), 0);
    QVERIFY(item(QStringLiteral("generateButton"))->isEnabled());

    QVERIFY(clickButton(QStringLiteral("selectTemplateButton")));
    QObject *popup = m_station->object(QStringLiteral("templatePopup"));
    QVERIFY(chooseFirstRow(popup));
    QTRY_COMPARE(m_panel->property("selectedTemplate").toString(), QStringLiteral("other.lrxml"));
    QTRY_VERIFY(!popup->property("visible").toBool());

    QVERIFY(clickButton(QStringLiteral("generateButton")));
    QTRY_VERIFY_WITH_TIMEOUT(shows(QStringLiteral("generationDoneView")), StationTest::c_eventuallyMs);
    QCOMPARE(generation.count(), 2);
}

// Deleting a results database through the confirmation, its PDF report
// ticked: both files go and the selection is cleared.
void TestResultsPanel::databaseDeletedWithItsReport()
{
    QVERIFY(prepare(QStringLiteral("OE")));
    const pDResultsFileInfo info = DResultsFileInfo::create({ { QStringLiteral("fileName"), c_database } });
    QVERIFY(info);
    const QString reportName = info->getProdReportFileName(false);
    const QString reportPath = QDir(configuration()->pdfReportsDirectoryPath()).filePath(reportName);
    QVERIFY(writeFile(reportPath, "%PDF-1.4 run report"));
    const QString databasePath = QDir(configuration()->databasesDirectoryPath()).filePath(c_database);
    QVERIFY(openPanel());
    QVERIFY(showResultsPage());

    // Selecting the row has the results thread open the database to read
    // its recorded template, and close it again before it answers.
    QSignalSpy templateRead(m_station->sequencer(), &Sequencer::sigReportTemplateRetrieved);
    QVERIFY(clickRow(QStringLiteral("resultList"), QFileInfo(c_database).completeBaseName()));
    QTRY_COMPARE(m_panel->property("selectedResultFileName").toString(), c_database);
    // Delete is offered once that read is answered.
    QTRY_VERIFY(item(QStringLiteral("deleteResultButton"))->isEnabled());
    QVERIFY(clickButton(QStringLiteral("deleteResultButton")));

    QTRY_VERIFY(shows(QStringLiteral("confirmDeleteButton")));
    QCOMPARE(item(QStringLiteral("deleteItemName"))->property("text").toString(), c_database);
    QVERIFY(shows(QStringLiteral("alsoDeleteAssociatedOption")));
    QCOMPARE(m_station->object(QStringLiteral("deleteConfirmationPopup"))->property("associatedFileNames").toStringList(),
             QStringList { reportName });
    // Until that answer the database is held and the deletion refused:
    // the sequencer may well be free before the read has even begun.
    QVERIFY(StationTest::waitUntil([&] {
        return !templateRead.isEmpty() && templateRead.first().first().toString() == c_database;
    }, StationTest::c_eventuallyMs));
    QVERIFY(m_station->sequencer()->checkSequencerAvailable());
    QVERIFY(m_station->click(item(QStringLiteral("confirmDeleteButton"))));

    QTRY_VERIFY(!QFile::exists(databasePath));
    QTRY_VERIFY(!QFile::exists(reportPath));
    QTRY_COMPARE(m_panel->property("pendingDeletionName").toString(), QString());
    QCOMPARE(m_panel->property("selectedResultFileName").toString(), QString());
    QVERIFY(!item(QStringLiteral("deleteResultButton"))->isEnabled());
    QCOMPARE(screen().errorText(), QString());
}

// Selecting a results database has the results manager open it to read its
// recorded template; until that answer the file is held and a deletion
// would be refused, so Delete waits for it, then deletes.
void TestResultsPanel::deletionWaitsForTheTemplateRead()
{
    QVERIFY(prepare(QStringLiteral("OE")));
    const QString databasePath = QDir(configuration()->databasesDirectoryPath()).filePath(c_database);
    QVERIFY(openPanel());
    QVERIFY(showResultsPage());

    QSignalSpy templateRead(m_station->sequencer(), &Sequencer::sigReportTemplateRetrieved);
    QSignalSpy deleted(m_station->application()->resultsController(), &ResultsController::resultsDatabaseDeleted);
    {
        ResultsThreadHold hold(m_station->sequencer());
        QVERIFY(hold.isHolding());
        QVERIFY(clickRow(QStringLiteral("resultList"), QFileInfo(c_database).completeBaseName()));
        QTRY_COMPARE(m_panel->property("selectedResultFileName").toString(), c_database);
        QVERIFY(!item(QStringLiteral("deleteResultButton"))->isEnabled());
        QVERIFY(m_panel->property("readingTemplate").toBool());
        QVERIFY(clickButton(QStringLiteral("deleteResultButton")));
        QVERIFY(!shows(QStringLiteral("confirmDeleteButton")));
        QCOMPARE(m_panel->property("pendingDeletionName").toString(), QString());
        QVERIFY(templateRead.isEmpty());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!templateRead.isEmpty(), StationTest::c_eventuallyMs);
    QTRY_VERIFY(item(QStringLiteral("deleteResultButton"))->isEnabled());
    QVERIFY(!m_panel->property("readingTemplate").toBool());

    QVERIFY(clickButton(QStringLiteral("deleteResultButton")));
    QTRY_VERIFY(shows(QStringLiteral("confirmDeleteButton")));
    QVERIFY(m_station->click(item(QStringLiteral("confirmDeleteButton"))));
    QTRY_COMPARE(deleted.count(), 1);
    QVERIFY2(deleted.first().first().toBool(), qPrintable(deleted.first().at(1).toString()));
    QVERIFY(!QFile::exists(databasePath));
    QCOMPARE(screen().errorText(), QString());
}

// A PDF report chosen in the list and deleted through the confirmation is
// removed; cancelling the confirmation keeps it.
void TestResultsPanel::pdfReportDeletedThroughTheConfirmation()
{
    QVERIFY(prepare(QStringLiteral("OE")));
    const QString reportPath = QDir(configuration()->pdfReportsDirectoryPath()).filePath(QStringLiteral("SN7_J1_1_door_O.pdf"));
    QVERIFY(writeFile(reportPath, "%PDF-1.4 run report"));
    QVERIFY(openPanel());

    QVERIFY(clickRow(QStringLiteral("reportList"), QStringLiteral("SN7_J1_1_door_O"), "rowBaseName"));
    QTRY_VERIFY(m_panel->property("hasSelection").toBool());
    const QString reference = m_panel->property("currentReference").toString();
    QVERIFY(item(QStringLiteral("deleteReportButton"))->isEnabled());

    QVERIFY(clickButton(QStringLiteral("deleteReportButton")));
    QTRY_VERIFY(shows(QStringLiteral("cancelDeleteButton")));
    QVERIFY(!shows(QStringLiteral("alsoDeleteAssociatedOption")));
    QVERIFY(m_station->click(item(QStringLiteral("cancelDeleteButton"))));
    QTRY_COMPARE(m_panel->property("pendingDeletionName").toString(), QString());
    QVERIFY(QFile::exists(reportPath));
    QCOMPARE(m_panel->property("currentReference").toString(), reference);

    QSignalSpy deleted(m_station->application()->resultsController(), &ResultsController::pdfReportDeleted);
    QVERIFY(clickButton(QStringLiteral("deleteReportButton")));
    QTRY_VERIFY(shows(QStringLiteral("confirmDeleteButton")));
    // The report is named by its file, as the application deletes it.
    QCOMPARE(item(QStringLiteral("deleteItemName"))->property("text").toString(), QFileInfo(reportPath).fileName());
    QVERIFY(m_station->click(item(QStringLiteral("confirmDeleteButton"))));
    QTRY_COMPARE(deleted.count(), 1);
    QVERIFY2(deleted.first().first().toBool(), qPrintable(deleted.first().at(1).toString()));
    QVERIFY(!QFile::exists(reportPath));
    QTRY_COMPARE(m_panel->property("currentReference").toString(), QString());
    // The deletion lists the folder again, and the panel shows "Updating
    // files list" until that listing ends: its outcome is what counts.
    QVERIFY(waitUntilReady());
    QCOMPARE(item(QStringLiteral("reportList"))->property("count").toInt(), 0);
    QCOMPARE(screen().errorText(), QString());
}

void TestResultsPanel::reportPrintedOnAChosenPrinter_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::newRow("printed") << 0;
    QTest::newRow("spoolerFails") << 1;
}

// Print offers the known printers in a popup; the chosen one gets the
// report through the spooler. A spooler failure is shown, not reported as
// printed.
void TestResultsPanel::reportPrintedOnAChosenPrinter()
{
    QFETCH(int, exitCode);
    FakeSpooler spooler(exitCode);
    QVERIFY(spooler.isValid());
    QVERIFY(prepare(QStringLiteral("O")));
    const QString reportPath = QDir(configuration()->pdfReportsDirectoryPath()).filePath(QStringLiteral("SN7_J1_1_door_O.pdf"));
    QVERIFY(writeFile(reportPath, "%PDF-1.4 run report"));
    QVERIFY(installPrinter());
    QVERIFY(openPanel());

    QVERIFY(!item(QStringLiteral("printButton"))->isEnabled());
    QVERIFY(clickRow(QStringLiteral("reportList"), QStringLiteral("SN7_J1_1_door_O"), "rowBaseName"));
    QTRY_VERIFY(m_panel->property("hasSelection").toBool());
    QVERIFY(waitUntilReady());
    QVERIFY(item(QStringLiteral("printButton"))->isEnabled());
    QSignalSpy printed(m_panel, SIGNAL(sigPrintReport()));
    QSignalSpy answered(reportModels(), &ReportModels::pdfReportPrinted);
    QObject *popup = m_station->object(QStringLiteral("printerPopup"));
    QVERIFY(popup);
    QVERIFY(requestWhenReady(
        [&] {
            // A dropped request still closes the popup, which clears the selection.
            if (!m_panel->property("hasSelection").toBool()
                && !(clickRow(QStringLiteral("reportList"), QStringLiteral("SN7_J1_1_door_O"), "rowBaseName")
                    && StationTest::waitUntil([this] { return m_panel->property("hasSelection").toBool(); })))
                return false;
            return clickButton(QStringLiteral("printButton")) && chooseFirstRow(popup, 1);
        },
        ReportModels::PrintingReport, answered));
    QCOMPARE(spooler.arguments().value(0), QStringLiteral("-d"));
    QCOMPARE(spooler.arguments().value(1), QStringLiteral("P1"));
    QCOMPARE(QFileInfo(spooler.arguments().value(spooler.arguments().size() - 1)).fileName(),
             QFileInfo(reportPath).fileName());
    // Choosing closes the popup, and its closing clears the page.
    QTRY_VERIFY(!popup->property("visible").toBool());
    QCOMPARE(m_panel->property("currentReference").toString(), QString());
    if (exitCode == 0) {
        QTRY_COMPARE(printed.count(), 1);
        QCOMPARE(screen().errorText(), QString());
    } else {
        QTRY_VERIFY(!screen().errorText().isEmpty());
        QCOMPARE(printed.count(), 0);
    }
}

void TestResultsPanel::printerPopupPlacedByTheButtons_data()
{
    QTest::addColumn<QSize>("windowSize");
    // The panel's height; 0: the whole window.
    QTest::addColumn<int>("panelHeight");
    QTest::addColumn<bool>("below");
    QTest::newRow("roomBelow") << QSize(1280, 1800) << 700 << true;
    QTest::newRow("noRoomBelow") << QSize(1280, 900) << 0 << false;
}

// The printer list opens at the panel's right edge, under the buttons when
// it fits in the window and above them otherwise, never larger than a
// third of the style's width and half its height.
void TestResultsPanel::printerPopupPlacedByTheButtons()
{
    QFETCH(QSize, windowSize);
    QFETCH(int, panelHeight);
    QFETCH(bool, below);
    QVERIFY(prepare(QStringLiteral("O")));
    const QString reportPath = QDir(configuration()->pdfReportsDirectoryPath()).filePath(QStringLiteral("SN7_J1_1_door_O.pdf"));
    QVERIFY(writeFile(reportPath, "%PDF-1.4 run report"));
    QVERIFY(installPrinter());
    QVariantMap properties;
    if (panelHeight > 0)
        properties.insert(QStringLiteral("height"), panelHeight);
    QVERIFY(openPanel(properties, windowSize));
    QVERIFY(clickRow(QStringLiteral("reportList"), QStringLiteral("SN7_J1_1_door_O"), "rowBaseName"));
    QTRY_VERIFY(m_panel->property("hasSelection").toBool());
    QVERIFY(waitUntilReady());
    QVERIFY(clickButton(QStringLiteral("printButton")));

    QObject *popup = m_station->object(QStringLiteral("printerPopup"));
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    auto *parent = popup->property("parent").value<QQuickItem *>();
    QVERIFY(parent);
    const QRectF shown = parent->mapRectToScene(QRectF(popup->property("x").toReal(), popup->property("y").toReal(),
        popup->property("width").toReal(), popup->property("height").toReal()));
    QQuickItem *button = item(QStringLiteral("printButton"));
    const QRectF buttonRect = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
    const QRectF panelRect = m_panel->mapRectToScene(QRectF(0, 0, m_panel->width(), m_panel->height()));

    const qreal styleWidth = styleValue(QStringLiteral("implicitWidth"));
    const qreal styleHeight = styleValue(QStringLiteral("implicitHeight"));
    QVERIFY(styleWidth > 0 && styleHeight > 0);
    QVERIFY2(shown.width() > 0 && shown.width() <= styleWidth / 3 + 0.5, qPrintable(QString::number(shown.width())));
    QVERIFY2(shown.height() > 0 && shown.height() <= styleHeight / 2 + 0.5, qPrintable(QString::number(shown.height())));
    QVERIFY2(qAbs(shown.right() - panelRect.right()) < 1, qPrintable(QStringLiteral("%1 %2").arg(shown.right()).arg(panelRect.right())));
    QVERIFY(shown.top() >= 0 && shown.bottom() <= windowSize.height() + 0.5);
    if (below)
        QVERIFY2(qAbs(shown.top() - buttonRect.bottom()) < 1,
                 qPrintable(QStringLiteral("%1 %2").arg(shown.top()).arg(buttonRect.bottom())));
    else
        QVERIFY2(shown.bottom() <= buttonRect.top() + 1,
                 qPrintable(QStringLiteral("%1 %2").arg(shown.bottom()).arg(buttonRect.top())));
}

void TestResultsPanel::failedDeletionShowsWhy_data()
{
    QTest::addColumn<bool>("database");
    // true: the file goes before the confirmation; false: the user loses the right.
    QTest::addColumn<bool>("fileGone");
    QTest::addColumn<QString>("expected");
    QTest::newRow("reportGone") << false << true
                                << QStringLiteral("SelectReportPanel_Delete_PDF_failed SN7_J1_1_door_O.pdf File does not exist");
    QTest::newRow("reportRightWithdrawn") << false << false
                                          << QStringLiteral("SelectReportPanel_Delete_PDF_failed SN7_J1_1_door_O.pdf Access denied");
    QTest::newRow("databaseGone") << true << true
                                  << QStringLiteral("SelectReportPanel_Delete_DB_failed ") + c_database
            + QStringLiteral(" Database does not exist");
    QTest::newRow("databaseRightWithdrawn") << true << false
                                            << QStringLiteral("SelectReportPanel_Delete_DB_failed ") + c_database
            + QStringLiteral(" Access denied");
}

// A deletion the application refuses, confirmed on either page, shows the
// file's name and the reason, and nothing is reported as deleted.
void TestResultsPanel::failedDeletionShowsWhy()
{
    QFETCH(bool, database);
    QFETCH(bool, fileGone);
    QFETCH(QString, expected);
    QVERIFY(prepare(QStringLiteral("OE")));
    const QString reportPath = QDir(configuration()->pdfReportsDirectoryPath()).filePath(QStringLiteral("SN7_J1_1_door_O.pdf"));
    QVERIFY(writeFile(reportPath, "%PDF-1.4 run report"));
    const QString databasePath = QDir(configuration()->databasesDirectoryPath()).filePath(c_database);
    const QString path = database ? databasePath : reportPath;
    QVERIFY(openPanel());
    if (database) {
        QVERIFY(showResultsPage());
        QVERIFY(clickRow(QStringLiteral("resultList"), QFileInfo(c_database).completeBaseName()));
        QTRY_COMPARE(m_panel->property("selectedResultFileName").toString(), c_database);
        // Offered once the read of the selected database's template let it go.
        QTRY_VERIFY(item(QStringLiteral("deleteResultButton"))->isEnabled());
        QVERIFY(clickButton(QStringLiteral("deleteResultButton")));
    } else {
        QVERIFY(clickRow(QStringLiteral("reportList"), QStringLiteral("SN7_J1_1_door_O"), "rowBaseName"));
        QTRY_VERIFY(m_panel->property("hasSelection").toBool());
        QVERIFY(clickButton(QStringLiteral("deleteReportButton")));
    }
    QTRY_VERIFY(shows(QStringLiteral("confirmDeleteButton")));

    // The database the results page read is free again: the refusal below is the case's own.
    if (database)
        QTRY_VERIFY(m_station->sequencer()->checkSequencerAvailable());
    if (fileGone)
        QVERIFY(QFile::remove(path));
    else
        QVERIFY(m_station->login(QStringLiteral("O")));
    QSignalSpy reportDeleted(m_station->application()->resultsController(), &ResultsController::pdfReportDeleted);
    QSignalSpy databaseDeleted(m_station->application()->resultsController(), &ResultsController::resultsDatabaseDeleted);
    QVERIFY(m_station->click(item(QStringLiteral("confirmDeleteButton"))));

    QSignalSpy &answered = database ? databaseDeleted : reportDeleted;
    QTRY_COMPARE(answered.count(), 1);
    QCOMPARE(answered.first().first().toBool(), false);
    QTRY_COMPARE(screen().errorText(), expected);
    QCOMPARE(m_panel->property("pendingDeletionName").toString(), QString());
    QCOMPARE(QFile::exists(path), !fileGone);
    QCOMPARE(QFile::exists(database ? reportPath : databasePath), true);
}

QTEST_MAIN(TestResultsPanel)
#include "tst_results_panel.moc"
