#pragma once

#include <test_support/wait_helpers.h>

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace SequenceEditorTest {

/*!
 * A sequence file as python3's zipfile reads it: {"names": [the archive's
 * members], "json": <its "sequence.json">, "sound": whether every member's
 * checksum holds}; an empty object when python3 cannot read it.
 */
inline QJsonObject readSequenceArchive(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"), QStringLiteral(R"(
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    names = z.namelist()
    doc = json.loads(z.read('sequence.json')) if 'sequence.json' in names else None
print(json.dumps({'names': names, 'json': doc, 'sound': bad is None}))
)"),
            path });
    if (!python.waitForFinished(StationTest::c_eventuallyMs) || python.exitCode() != 0) {
        qWarning().noquote() << "python3 cannot read" << path << python.readAllStandardError();
        return QJsonObject();
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

} // namespace SequenceEditorTest
