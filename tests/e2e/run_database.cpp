#include "run_database.h"

#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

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
out['events'] = [{'action': a, 'status': s, 'data': result(d), 'comment': c or ''}
                 for a, s, d, c in db.execute('SELECT action_id, status, json_data, comment FROM events ORDER BY id')]
out['actions'] = [{'action': a, 'status': s, 'retriesLeft': r}
                  for a, s, r in db.execute('SELECT action_id, status, retriesLeft FROM steps_actions ORDER BY exec_order')]
out['steps'] = [s for (s,) in db.execute('SELECT status FROM step_exec ORDER BY step_exec_order')]
out['modes'] = [m for (m,) in db.execute('SELECT execution_mode FROM steps')]
out['runValueTypes'] = dict(db.execute('SELECT name, typeof(value) FROM sequence_data'))
tables = {name for (name,) in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'")}
out['comments'] = [{'origin': o, 'comment': c, 'user': u}
                   for o, c, u in db.execute('SELECT origin, comment, user_id FROM comments ORDER BY id')] \
    if 'comments' in tables else []
print(json.dumps(out))
)"), path });
    if (!python.waitForFinished(20000) || python.exitCode() != 0) {
        qWarning().noquote() << "python3:" << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

TighteningTrail tighteningTrail(const QString &database, const QString &csv, const QString &report, const QString &key)
{
    TighteningTrail trail;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"), QStringLiteral(R"(
import csv, json, re, sqlite3, sys
db = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)
action, data = db.execute('SELECT action_id, json_data FROM events ORDER BY id').fetchone()
# The value as the stored text writes it, not as a JSON reader would give it back.
found = re.search('"' + re.escape(sys.argv[2]) + '":([^,}\]]*)', data)
summary = db.execute('SELECT abstract FROM steps_actions WHERE action_id = ? ORDER BY exec_order DESC',
                     (action,)).fetchone()
# The CSV file's first row, as a CSV reader takes it (a summary may hold a comma).
cell = ''
try:
    with open(sys.argv[3], newline='', encoding='utf-8') as rows:
        first = next(csv.DictReader(rows), None)
        cell = first.get(sys.argv[2]) or '' if first else ''
except OSError:
    pass
print(json.dumps({'stored': found.group(1) if found else '', 'csv': cell,
                  'summary': summary[0] if summary and summary[0] else ''}))
)"),
            database, key, csv });
    if (python.waitForFinished(20000) && python.exitCode() == 0) {
        const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        trail.stored = read.value(QStringLiteral("stored")).toString();
        trail.summary = read.value(QStringLiteral("summary")).toString();
        trail.csv = read.value(QStringLiteral("csv")).toString();
    } else {
        qWarning().noquote() << "python3:" << python.readAllStandardError();
    }

    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), { report, QStringLiteral("-") });
    if (pdftotext.waitForFinished(30000) && pdftotext.exitCode() == 0)
        trail.report = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    return trail;
}

QString trailMismatch(const TighteningTrail &trail, const QString &hundredths, const QString &summary)
{
    QStringList differences;
    const auto compare = [&](const char *where, const QString &actual, const QString &expected) {
        if (actual != expected)
            differences << QStringLiteral("%1: \"%2\", not \"%3\"").arg(QLatin1String(where), actual, expected);
    };
    compare("stored", trail.stored, hundredths);
    compare("CSV", trail.csv, hundredths);
    compare("summary", trail.summary, summary);
    if (!trail.report.contains(QStringLiteral("convertedTorque: ") + hundredths))
        differences << QStringLiteral("report without \"convertedTorque: %1\": %2").arg(hundredths, trail.report);
    return differences.join(QLatin1Char('\n'));
}

QString valuesReportTemplate()
{
    return StationTest::sourcePath(QStringLiteral("tests/e2e/data/run_values_report.lrxml"));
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

QList<QMap<QString, QString>> csvRows(const QByteArray &text)
{
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QList<QMap<QString, QString>> rows;
    if (lines.isEmpty())
        return rows;
    const QStringList header = lines.takeFirst().trimmed().split(QLatin1Char(','));
    for (const QString &line : qAsConst(lines)) {
        const QStringList fields = line.trimmed().split(QLatin1Char(','));
        QMap<QString, QString> row;
        // A name met twice ("status") keeps its first column.
        for (int i = header.size() - 1; i >= 0; --i)
            row.insert(header.at(i), fields.value(i));
        rows.append(row);
    }
    return rows;
}

QString firstMatching(const QStringList &files, const QString &pattern)
{
    const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern));
    for (const QString &file : files) {
        if (expression.match(QFileInfo(file).fileName()).hasMatch())
            return file;
    }
    return QString();
}

} // namespace StationTest
