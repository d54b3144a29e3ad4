#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace StationTest {

/*!
 * What the results database of a run at \a path holds, read by python3's
 * sqlite3 through a read-only connection of its own:
 *
 * | Key             | Value                                                       |
 * |-----------------|-------------------------------------------------------------|
 * | "check"         | the answer of PRAGMA integrity_check ("ok" when sound)      |
 * | "events"        | per event: "action", "status", "data" (the first result), "comment" |
 * | "actions"       | per executed action: "action", "status", "retriesLeft"      |
 * | "steps"         | the status of each executed step                            |
 * | "modes"         | the execution mode of each step                             |
 * | "runValueTypes" | the SQLite type of each run value, by name                  |
 * | "comments"      | per comment of the run: "origin", "comment", "user"         |
 *
 * Empty when the file cannot be read as a results database.
 */
QJsonObject inspectRunDatabase(const QString &path);

/*!
 * The texts one tightening of a closed run left in each output, as a
 * plant system or a person reads them:
 *
 * | Member    | Where it comes from                                                 |
 * |-----------|---------------------------------------------------------------------|
 * | "stored"  | the value of \a key in the event's data, as the database's JSON text writes it (python3's sqlite3) |
 * | "summary" | the action's summary line in the database ("abstract" of steps_actions) |
 * | "csv"     | the field of the \a key column of the CSV file's first row (python3's csv reader) |
 * | "report"  | the PDF report's text, its blanks and line ends each one blank (pdftotext) |
 *
 * The first event of the run is taken; empty texts for what cannot be read.
 */
struct TighteningTrail
{
    QString stored;
    QString summary;
    QString csv;
    QString report;
};
TighteningTrail tighteningTrail(const QString &database, const QString &csv, const QString &report,
    const QString &key = QStringLiteral("convertedTorque"));

/*!
 * Where \a trail differs from one tightening of \a hundredths whose summary
 * is \a summary: the stored value and the CSV field are \a hundredths, the
 * report holds "convertedTorque: <hundredths>", and the summary is
 * \a summary. Empty when nothing differs, else a line per difference.
 */
QString trailMismatch(const TighteningTrail &trail, const QString &hundredths, const QString &summary);

//! The report template that prints each event's data, key by key.
QString valuesReportTemplate();

/*!
 * The results database of the run of \a sequence (a saved sequence's file
 * name) for the part \a partSerial, whatever its status: the first match
 * of "<part>_<the sequence's first three fields>_*.sqlite" in \a folders,
 * in their order; empty when there is none yet.
 */
QString findRunDatabase(const QStringList &folders, const QString &partSerial, const QString &sequence);

/*!
 * What the run's database at \a database() holds once \a done says so,
 * looked at at most every half second (each look is a python3 process),
 * within \a timeoutMs; the last look's contents otherwise.
 */
QJsonObject waitForRunRecords(const std::function<QString()> &database,
    const std::function<bool(const QJsonObject &)> &done, int timeoutMs);

//! The text of the PDF file \a path, through poppler's pdftotext; empty when it cannot be read.
QString pdfText(const QString &path);

//! The rows of a results CSV file's \a text, each by its header's names (for fields that hold no comma).
QList<QMap<QString, QString>> csvRows(const QByteArray &text);

//! The first of \a files whose name matches \a pattern (a wildcard); empty when none does.
QString firstMatching(const QStringList &files, const QString &pattern);

} // namespace StationTest
