#include "run_database.h"

#include <wait_helpers.h>

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>

namespace StationTest {

QJsonObject inspectRunDatabase(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), QStringLiteral(R"(
import json, sqlite3, sys
db = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)
out = {'check': db.execute('PRAGMA integrity_check').fetchone()[0]}
def result(text):
    # An event's data is the list of the results it carries; a tightening carries one.
    data = json.loads(text) if text else {}
    return data[0] if isinstance(data, list) and data else data
out['events'] = [{'action': a, 'status': s, 'data': result(d)}
                 for a, s, d in db.execute('SELECT action_id, status, json_data FROM events ORDER BY id')]
out['actions'] = [{'action': a, 'status': s, 'retriesLeft': r}
                  for a, s, r in db.execute('SELECT action_id, status, retriesLeft FROM steps_actions ORDER BY exec_order')]
out['steps'] = [s for (s,) in db.execute('SELECT status FROM step_exec ORDER BY step_exec_order')]
out['modes'] = [m for (m,) in db.execute('SELECT execution_mode FROM steps')]
out['runValueTypes'] = dict(db.execute('SELECT name, typeof(value) FROM sequence_data'))
print(json.dumps(out))
)"), path });
    if (!python.waitForFinished(20000) || python.exitCode() != 0) {
        qWarning().noquote() << "python3:" << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QString findRunDatabase(const QStringList &folders, const QString &partSerial, const QString &sequence)
{
    const QString run
        = partSerial + QLatin1Char('_') + sequence.section(QLatin1Char('_'), 0, 2) + QStringLiteral("_*.sqlite");
    for (const QString &folder : folders) {
        const QStringList found = QDir(folder).entryList({ run }, QDir::Files);
        if (!found.isEmpty())
            return QDir(folder).filePath(found.constFirst());
    }
    return QString();
}

QJsonObject waitForRunRecords(const std::function<QString()> &database,
    const std::function<bool(const QJsonObject &)> &done, int timeoutMs)
{
    QJsonObject contents;
    QElapsedTimer sinceLastLook;
    waitUntil(
        [&] {
            if (sinceLastLook.isValid() && sinceLastLook.elapsed() < 500)
                return false;
            sinceLastLook.start();
            const QString path = database();
            contents = path.isEmpty() ? QJsonObject() : inspectRunDatabase(path);
            return done(contents);
        },
        timeoutMs);
    return contents;
}

} // namespace StationTest
