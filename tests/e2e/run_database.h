#pragma once

#include <QJsonObject>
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
 * | "events"        | per event: "action", "status", "data" (the first result)    |
 * | "actions"       | per executed action: "action", "status", "retriesLeft"      |
 * | "steps"         | the status of each executed step                            |
 * | "modes"         | the execution mode of each step                             |
 * | "runValueTypes" | the SQLite type of each run value, by name                  |
 *
 * Empty when the file cannot be read as a results database.
 */
QJsonObject inspectRunDatabase(const QString &path);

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

} // namespace StationTest
