#pragma once

// What the tests of the results files share: one application per process,
// with users of chosen rights; files written into the station's folders; and
// the synchronisation's tracking rows, read back by python3's sqlite3.

#include <station/shell/tests/application/access_users_fixture.h>
#include <station/shell/tests/application/application_station.h>

#include <access_management/access_control_manager.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <memory>

namespace ApplicationTest {

//! The status the synchronisation records for a file the user deleted.
inline const QString c_deletedStatus = QStringLiteral("40");

/*!
 * The application of \a station, made with \a options at the first call of
 * the process, with one user per role string of \a roleStrings; null when
 * the station or its users cannot be made.
 */
inline Application *resultsApplication(std::unique_ptr<ApplicationStation> &station,
    const ApplicationStation::Options &options, const QStringList &roleStrings)
{
    if (!station) {
        station = std::make_unique<ApplicationStation>(options);
        if (!station->isValid())
            return nullptr;
        station->makeApplication();
        if (!StationTest::loadRoleUsers(AccessControlManager::getInstance(QString()), roleStrings))
            return nullptr;
    }
    return station->application();
}

//! Writes \a content into \a name of \a folder, which is made when missing.
inline bool writeFile(const QString &folder, const QString &name, const QByteArray &content = "run data")
{
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

/*!
 * Copies \a source (a file or a resource) into \a folder, made when
 * missing, as \a name, replacing a file of that name; the copy is writable,
 * as a file the station made itself.
 */
inline bool copyInto(const QString &source, const QString &folder, const QString &name)
{
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(name);
    QFile::remove(target);
    return QFile::copy(source, target) && QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

/*!
 * The status of the tracking row of \a fileName in the synchronised folder
 * \a alias, as python3's sqlite3 reads it from the synchronisation's tracking
 * database; empty when there is none.
 */
inline QString trackedStatus(const QString &alias, const QString &fileName)
{
    const QString script = QStringLiteral(
        "import sqlite3, sys\n"
        "db = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True, timeout=5)\n"
        "rows = db.execute('SELECT t.status FROM file_tracking t JOIN directories d ON d.id = t.directories_id'"
        " ' WHERE d.alias_name = ? AND t.file_name = ?', (sys.argv[2], sys.argv[3])).fetchall()\n"
        "print(';'.join(str(row[0]) for row in rows))\n");
    QProcess python;
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"), script, PreConfiguration::syncDatabaseFilePath(), alias, fileName });
    if (!python.waitForFinished(10000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return QStringLiteral("<python3 failed: %1>").arg(QString::fromUtf8(python.readAllStandardError()));
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

//! The example run of the results library, a resource of the tests that link it.
inline const QString c_exampleDatabase = QStringLiteral("example_database_1_O.sqlite");
inline const QString c_exampleDatabaseResource = QStringLiteral(":/libresultsmanagementdb/data/example_database_1_O.sqlite");

/*
 * Records \a templateName in the results file \a path as a run records it:
 * in the first node of the sequence kept with the results, through
 * python3's sqlite3.
 */
inline bool recordTemplate(const QString &path, const QString &templateName)
{
    const QString script = QStringLiteral(
        "import json, sqlite3, sys\n"
        "db = sqlite3.connect(sys.argv[1])\n"
        "(value,) = db.execute(\"SELECT value FROM sequence_data WHERE name = 'sequence_json'\").fetchone()\n"
        "text = value.decode() if isinstance(value, bytes) else value\n"
        "nodes = json.loads(text)\n"
        "nodes[0]['reportTemplate'] = sys.argv[2]\n"
        "out = json.dumps(nodes)\n"
        "db.execute(\"UPDATE sequence_data SET value = ? WHERE name = 'sequence_json'\",\n"
        "           (out.encode() if isinstance(value, bytes) else out,))\n"
        "db.commit()\n");
    QProcess python;
    python.start(QStringLiteral("python3"), { QStringLiteral("-c"), script, path, templateName });
    if (!python.waitForFinished(10000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        qWarning("python3: %s", python.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace ApplicationTest
