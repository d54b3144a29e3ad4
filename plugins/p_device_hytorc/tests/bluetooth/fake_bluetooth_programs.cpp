#include "fake_bluetooth_programs.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <test_support/tree_paths.h>

namespace HytorcBluetoothTest {

namespace {

const QString c_answersFile = QStringLiteral("answers.json");
const QString c_callsFile = QStringLiteral("calls.log");

} // namespace

QStringList FakeBluetoothPrograms::allPrograms()
{
    return { QStringLiteral("bluetoothctl"), QStringLiteral("rfcomm"), QStringLiteral("stdbuf"),
        QStringLiteral("timeout") };
}

FakeBluetoothPrograms::FakeBluetoothPrograms(const QString &folder, const QStringList &programs)
    : m_folder(folder)
    , m_programs(programs)
{
}

FakeBluetoothPrograms::~FakeBluetoothPrograms() = default;

bool FakeBluetoothPrograms::install()
{
    QFile source(StationTest::sourcePath(QStringLiteral(FAKE_BLUETOOTH_PROGRAM_FILE)));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // One script serves all the programs: the same bytes are written under each program's name.
    const QByteArray script = source.readAll();
    for (const QString &program : qAsConst(m_programs)) {
        QSaveFile file(m_folder + QLatin1Char('/') + program);
        if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size() || !file.commit())
            return false;
        // A newly saved file is not executable; without this the programs could not be started.
        if (!QFile::setPermissions(file.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
    }
    // Only the fakes can be found: a test never reaches the real programs.
    m_path = std::make_unique<StationTest::EnvironmentGuard>("PATH", QFile::encodeName(m_folder));
    // Proves that the new PATH is in force and that each name leads to the file just written.
    for (const QString &program : qAsConst(m_programs)) {
        if (QStandardPaths::findExecutable(program) != m_folder + QLatin1Char('/') + program)
            return false;
    }
    // Leaves an answers file in place even when the test has set no answer yet.
    return writeAnswers();
}

bool FakeBluetoothPrograms::setAnswers(const QString &key, const QList<Answer> &answers)
{
    QVariantList series;
    for (const Answer &answer : answers) {
        QVariantList chunks;
        for (const QByteArray &chunk : answer.chunks)
            chunks.append(QString::fromUtf8(chunk));
        series.append(QVariantMap { { QStringLiteral("chunks"), chunks },
            { QStringLiteral("exitCode"), answer.exitCode }, { QStringLiteral("hang"), answer.hang },
            { QStringLiteral("crash"), answer.crash } });
    }
    // Replaces the whole earlier series of this key; the other keys keep theirs.
    m_answers.insert(key, series);
    return writeAnswers();
}

bool FakeBluetoothPrograms::setBindCreates(const QString &path, const QString &linkTo)
{
    // These two entries share the map with the answer series, so the names "bindCreates" and
    // "bindLinksTo" cannot serve as answer keys.
    m_answers.insert(QStringLiteral("bindCreates"), path);
    m_answers.insert(QStringLiteral("bindLinksTo"), linkTo);
    return writeAnswers();
}

bool FakeBluetoothPrograms::writeAnswers() const
{
    // The new content takes the file's place only at commit(), so a program starting meanwhile
    // reads either the old answers or the new ones, not half a file.
    QSaveFile file(m_folder + QLatin1Char('/') + c_answersFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(QJsonObject::fromVariantMap(m_answers)).toJson());
    return file.commit();
}

QList<QJsonObject> FakeBluetoothPrograms::entries() const
{
    QList<QJsonObject> entries;
    QFile file(m_folder + QLatin1Char('/') + c_callsFile);
    // No log yet means that no program has been called, which is an empty list and not an error.
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        // The empty piece after the last newline and a line still being written do not parse, so
        // they give an empty object and are dropped. Entries marked "nested" are the calls made by
        // a wrapper.
        if (!entry.isEmpty() && !entry.value(QStringLiteral("nested")).toBool())
            entries.append(entry);
    }
    return entries;
}

QList<qint64> FakeBluetoothPrograms::processIds() const
{
    QList<qint64> ids;
    // JSON numbers are read as doubles, which hold a process id exactly.
    for (const QJsonObject &entry : entries())
        ids.append(qint64(entry.value(QStringLiteral("pid")).toDouble()));
    return ids;
}

QList<QStringList> FakeBluetoothPrograms::calls() const
{
    QList<QStringList> calls;
    for (const QJsonObject &entry : entries()) {
        QStringList call;
        for (const QJsonValue &word : entry.value(QStringLiteral("call")).toArray())
            call.append(word.toString());
        calls.append(call);
    }
    return calls;
}

} // namespace HytorcBluetoothTest
