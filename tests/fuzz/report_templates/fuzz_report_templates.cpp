// A report template (".lrxml") as the station reads it from its templates
// folder, where users and other stations put them: loaded by ReportEngine
// and, when it loads, rendered into a PDF file over a data source of a few
// rows and report variables, in French, as a French station's report is.
// A template that does not load leaves no file; one that renders leaves a
// whole, non-empty one.

#include <report_engine/report_data_manager.h>
#include <report_engine/report_engine.h>

#include <fuzz_target.h>

#include <QFile>
#include <QGuiApplication>
#include <QStandardItemModel>

#include <cstdio>
#include <cstdlib>

namespace {

//! The screens' application object: rendering needs fonts, which need a QGuiApplication.
void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "station-fuzz";
    static char *argv[] = { name, nullptr };
    new QGuiApplication(argc, argv);
}

QStandardItemModel *rows()
{
    auto *model = new QStandardItemModel(3, 2);
    model->setHorizontalHeaderLabels({ QStringLiteral("name"), QStringLiteral("value") });
    const char *const cells[][2] = { { "JOB_NAME", "Door" }, { "TORQUE", "12.5" }, { "ANGLE", "-" } };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column)
            model->setItem(row, column, new QStandardItem(QString::fromLatin1(cells[row][column])));
    }
    return model;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::silenceQtLog();
    ensureGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    ReportEngine engine;
    if (!engine.loadFromByteArray(StationFuzz::bytes(data, size))) {
        if (engine.lastError().isEmpty())
            std::abort();
        return 0;
    }
    engine.dataManager()->addModel(QStringLiteral("rows"), rows(), true);
    engine.dataManager()->addModel(QStringLiteral("sequence_data"), rows(), true);
    engine.dataManager()->setReportVariable(QStringLiteral("kestrin_name"), QStringLiteral("Station 7"));
    engine.dataManager()->setReportVariable(QStringLiteral("sequence_status"), QStringLiteral("DONE"));
    // A French station's report: the template's translation, its texts and its codes, is rendered too.
    engine.setReportLanguage(QStringLiteral("fr_FR"));
    const QString pdf = StationFuzz::scratchFolder() + QStringLiteral("/report.pdf");
    if (engine.printToPDF(pdf)) {
        QFile file(pdf);
        if (!file.open(QIODevice::ReadOnly) || file.size() == 0 || !file.read(5).startsWith("%PDF-")) {
            std::fprintf(stderr, "a render said it wrote %s\n", qPrintable(pdf));
            std::abort();
        }
    } else if (QFile::exists(pdf)) {
        std::fprintf(stderr, "a failed render left %s\n", qPrintable(pdf));
        std::abort();
    }
    return 0;
}
