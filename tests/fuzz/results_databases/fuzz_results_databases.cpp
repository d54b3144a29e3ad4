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
//     input := mode byte, edits
//     edit  := table byte, column byte, row byte, kind byte, value chunk
//
// With the mode's low bit set the input after it is the whole file
// instead. An edit sets one cell, picked among the file's own tables,
// columns and rows, to a value of the kind's type (NULL, a whole number, a
// real, a text or bytes, from the chunk) with a bound value; a kind of 5
// or more deletes the row. No edit names a table or column of its own.

#include "example_results_run.h"
#include "result_database_handler.h"

#include <fuzz_files.h>
#include <fuzz_stream.h>
#include <fuzz_target.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>

namespace {

struct Table
{
    QString name;
    QStringList columns;
};

const QString c_editor = QStringLiteral("fuzz-editor");

QString templatePath()
{
    return QDir(StationFuzz::keptFolder()).filePath(QStringLiteral("example.sqlite"));
}

//! The tables of the example file and their columns, read once.
const QList<Table> &tables()
{
    static const QList<Table> found = [] {
        QList<Table> list;
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), c_editor);
        database.setDatabaseName(templatePath());
        if (!database.open()) {
            std::fprintf(stderr, "cannot open the example file\n");
            std::abort();
        }
        for (const QString &name : database.tables())
            list.append({ name, [&] {
                             QStringList columns;
                             const QSqlRecord record = database.record(name);
                             for (int i = 0; i < record.count(); ++i)
                                 columns.append(record.fieldName(i));
                             return columns;
                         }() });
        database.close();
        return list;
    }();
    return found;
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

void applyEdits(const QString &path, StationFuzz::InputReader &input)
{
    QSqlDatabase database = QSqlDatabase::database(c_editor, false);
    database.setDatabaseName(path);
    if (!database.open())
        return;
    while (!input.atEnd() && !tables().isEmpty()) {
        const Table &table = tables().at(input.byte() % tables().size());
        const QString column = table.columns.value(input.byte() % qMax(1, table.columns.size()));
        const int row = input.byte() % 8;
        const int kind = input.byte() % 6;
        const QByteArray chunk = input.chunk();
        const QString rowid = QStringLiteral("rowid = (SELECT rowid FROM %1 LIMIT 1 OFFSET %2)").arg(quoted(table.name)).arg(row);
        QSqlQuery query(database);
        if (kind == 5 || column.isEmpty()) {
            query.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(table.name), rowid));
            continue;
        }
        query.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(quoted(table.name), quoted(column), rowid));
        QVariant value;
        switch (kind) {
        case 0:
            value = QVariant(QVariant::String);
            break;
        case 1:
            value = qint64(chunk.size() >= 8 ? qFromBigEndian<qint64>(chunk.constData()) : chunk.toLongLong());
            break;
        case 2:
            value = chunk.toDouble();
            break;
        case 3:
            value = QString::fromUtf8(chunk);
            break;
        default:
            value = chunk;
            break;
        }
        query.addBindValue(value);
        query.exec();
    }
    database.close();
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
    StationFuzz::quietApplication();
    if (!QFile::exists(templatePath())) {
        QString error;
        if (!ExampleResultsRun::record(templatePath(), &error)) {
            std::fprintf(stderr, "cannot record the example run: %s\n", qPrintable(error));
            std::abort();
        }
    }
    if (tables().size() < 4) {
        std::fprintf(stderr, "the example file has %d tables\n", int(tables().size()));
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
    if (mode & 0x01) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(StationFuzz::bytes(data + 1, size - 1)) != qint64(size - 1))
            std::abort();
    } else {
        if (!QFile::copy(templatePath(), path))
            std::abort();
        applyEdits(path, input);
    }
    readBack(path);
    StationFuzz::deliverPostedEvents();
    return 0;
}
