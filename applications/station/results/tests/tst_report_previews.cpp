// The preview of report templates on the Report templates tab, over the
// real application, sequencer and results manager: each preview shows the
// example report of the template it was asked for, also when an earlier
// preview is still being made as the operator asks for another one. The
// example reports are read back with poppler's pdftotext.
#include <station/production/tests/panel_station.h>
#include <station/results/tests/results_thread_hold.h>

#include <station/shell/application/application.h>
#include <configuration/d_be_configuration.h>
#include <configuration/directories.h>
#include <test_support/quick_item_search.h>
#include <report_engine/report_engine.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <station/results/results_controller.h>

using PanelTest::PanelStation;
using ResultsTest::ResultsThreadHold;

namespace {

const QUrl c_pageUrl(QStringLiteral("qrc:/view-configuration/ConfigurationTemplates.qml"));

DBeConfiguration *configuration()
{
    return DBeConfiguration::getInstance();
}

//! The station's default template, titled \a title instead of its own title, as \a name in the templates folder.
bool installTemplate(const QString &name, const QString &title)
{
    QFile source(ReportEngine::defaultTemplatePath());
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = source.readAll();
    if (!text.contains(">Tightening report<"))
        return false;
    text.replace(">Tightening report<", ">" + title.toUtf8() + "<");
    QDir().mkpath(configuration()->templatesDirectoryPath());
    QFile target(QDir(configuration()->templatesDirectoryPath()).filePath(name));
    return target.open(QIODevice::WriteOnly | QIODevice::Truncate) && target.write(text) == text.size();
}

QString pdfText(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), { path, QStringLiteral("-") });
    if (!pdftotext.waitForFinished(30000)) {
        pdftotext.kill();
        pdftotext.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace

class TestReportPreviews : public QObject
{
    Q_OBJECT

private slots:
    void previewShowsTheTemplateLastAskedFor();

private:
    //! Clicks the row of the template \a name in the templates list.
    bool selectTemplate(const QString &name);
    QQuickItem *item(const QString &name) const { return m_station->item(name); }

    std::unique_ptr<PanelStation> m_station;
};

bool TestReportPreviews::selectTemplate(const QString &name)
{
    QQuickItem *list = StationTest::findVisualItem(item(QStringLiteral("templatesList")), QStringLiteral("listView"));
    const int row = configuration()->directories()->templatesList().indexOf(name);
    if (!list || row < 0)
        return false;
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0));
    QQuickItem *cell = nullptr;
    StationTest::waitUntil([&] {
        QQuickItem *contentItem = list->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *delegate : contentItem->childItems()) {
            QQuickItem *found = StationTest::findVisualItem(delegate, QStringLiteral("itemCell0"));
            if (found && found->property("text").toString() == name)
                cell = found;
        }
        return cell != nullptr;
    });
    return cell && m_station->click(cell)
        && StationTest::waitUntil([&] { return m_station->panel()->property("selectedTemplate").toString() == name; });
}

// The operator previews one template, hides the preview before it is made
// and previews another: the preview shown is the second template's, and
// the first one's, made later, shows nowhere.
void TestReportPreviews::previewShowsTheTemplateLastAskedFor()
{
    m_station = std::make_unique<PanelStation>();
    QVERIFY(m_station->isValid());
    QVERIFY(m_station->login(QStringLiteral("C")));
    QVERIFY(installTemplate(QStringLiteral("layout_alpha.lrxml"), QStringLiteral("Layout Alpha")));
    QVERIFY(installTemplate(QStringLiteral("layout_beta.lrxml"), QStringLiteral("Layout Beta")));
    configuration()->directories()->reload();
    QVERIFY2(m_station->loadPanel(c_pageUrl, {}, QSize(1600, 1100)), qPrintable(m_station->qmlErrors().join('\n')));
    QObject *popup = m_station->panel()->property("previewPopup").value<QObject *>();
    QVERIFY(popup);

    QSignalSpy answered(m_station->application()->resultsController(), &ResultsController::sigReportExamplePreviewDone);
    {
        // Both requests are made before the results manager makes the first preview.
        ResultsThreadHold hold(m_station->sequencer());
        QVERIFY(hold.isHolding());
        QVERIFY(selectTemplate(QStringLiteral("layout_alpha.lrxml")));
        QVERIFY(m_station->click(StationTest::findVisualItem(item(QStringLiteral("templatesList")),
            QStringLiteral("previewButton"))));
        QTRY_VERIFY(popup->property("opened").toBool());
        QVERIFY(popup->property("waiting").toBool());
        QVERIFY(m_station->click(item(QStringLiteral("hidePreviewButton"))));
        QTRY_VERIFY(!popup->property("visible").toBool());

        QVERIFY(selectTemplate(QStringLiteral("layout_beta.lrxml")));
        QVERIFY(m_station->click(StationTest::findVisualItem(item(QStringLiteral("templatesList")),
            QStringLiteral("previewButton"))));
        QTRY_VERIFY(popup->property("opened").toBool());
        QCOMPARE(popup->property("templateName").toString(), QStringLiteral("layout_beta.lrxml"));
        QVERIFY(answered.isEmpty());
    }

    QQuickItem *pdf = item(QStringLiteral("previewPdf"));
    QVERIFY(pdf);
    QTRY_VERIFY_WITH_TIMEOUT(pdf->isVisible() && pdf->property("loaded").toBool(), StationTest::c_eventuallyMs);
    const QString shown = popup->property("pdfPath").toString();
    const QString text = pdfText(shown);
    QVERIFY2(text.contains(QStringLiteral("Layout Beta")), qPrintable(shown + QLatin1Char('\n') + text));
    QVERIFY(!text.contains(QStringLiteral("Layout Alpha")));

    // The first preview was made before the second: it reached no screen.
    QVERIFY(m_station->click(item(QStringLiteral("hidePreviewButton"))));
    QTRY_VERIFY(!popup->property("visible").toBool());
    QCOMPARE(answered.count(), 1);
    QCOMPARE(popup->property("pdfPath").toString(), QString());
}

QTEST_MAIN(TestReportPreviews)
#include "tst_report_previews.moc"
