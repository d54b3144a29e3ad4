// A results database read back, as a continued run, the rework, the
// external-results step and the reports read one made by this or another
// station: opened with its size and integrity checks
// (ResultDatabaseHandler::validateDatabase()), every record read, the
// recorded sequence and its report template read, the CSV export written
// and the report's data sources prepared.
//
// The file is the example run the station ships, recorded at start-up by
// the results library's own recorder, changed by the input:
//
//     input := mode byte, edits (support/sqlite_cell_edits.h)
//
// With the mode's low bit set the input after it is the whole file
// instead.

#include "example_results_run.h"
#include <results_management/result_database_handler.h>

#include <fuzz_files.h>
#include <sqlite_cell_edits.h>
#include <fuzz_stream.h>
#include <fuzz_target.h>

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

QString templatePath()
{
    return QDir(StationFuzz::keptFolder()).filePath(QStringLiteral("example.sqlite"));
}

//! The editor of copies of the example file, made once the file is recorded.
const StationFuzz::SqliteCellEdits &edits()
{
    static const StationFuzz::SqliteCellEdits editor(templatePath());
    return editor;
}

void readBack(const QString &path)
{
    ResultDatabaseHandler handler(path, Database::OpenExisting);
    if (!handler.validateDatabase())
        return;
    bool error = false;
    handler.getSequenceStatus(&error);
    handler.getSequenceStatusText(&error);
    const auto steps = handler.getStepExecs({}, &error);
    handler.getLastStepExecInProgress(&error);
    handler.getStepActions({}, &error);
    handler.getStepIds(&error);
    handler.getActions(&error);
    handler.getPlugins(&error);
    handler.getUnits(&error);
    handler.getSequenceData({}, &error);
    handler.getSequenceJson(&error);
    handler.getEvents({}, &error);
    handler.getExecutedActions(&error);
    handler.getLastExecutedActions(&error);
    handler.countStepsNotOk();
    for (int order = 0; order < 3; ++order) {
        int done = 0;
        int failed = 0;
        int toDo = 0;
        handler.getStepActionCounters(order, done, failed, toDo);
        handler.getStepStatus(order, &error);
        handler.getExecutedActions(order, &error);
        handler.getEvents(order, {}, &error);
    }
    handler.getReportTemplate(&error);
    handler.exportCsv(QDir(StationFuzz::scratchFolder()).filePath(QStringLiteral("run.csv")));
    handler.preparePDFGenerator();
    handler.closeDatabaseSync();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::initializeFileTarget();
    if (!QFile::exists(templatePath())) {
        QString error;
        if (!ExampleResultsRun::record(templatePath(), &error)) {
            std::fprintf(stderr, "cannot record the example run: %s\n", qPrintable(error));
            std::abort();
        }
    }
    if (edits().tableCount() < 4) {
        std::fprintf(stderr, "the example file has %d tables\n", edits().tableCount());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > StationFuzz::maxFileInput)
        return 0;
    StationFuzz::InputReader input(data, size);
    const quint8 mode = input.byte();
    const QString path = QDir(StationFuzz::scratchFolder()).filePath(QStringLiteral("SN1_SEQ1_1_door_O.sqlite"));
    edits().writeInputFile(path, mode, input);
    readBack(path);
    StationFuzz::deliverPostedEvents();
    return 0;
}
