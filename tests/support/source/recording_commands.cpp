/*
 * Writes shell scripts that take the place of real commands: each one records its arguments in a
 * file, then plays back a prepared output and exit code. add() makes a name known and has to come
 * before the other setters, which refuse unknown names. Each setter stores its change and writes
 * the script anew from all that is stored. install() puts the folder first in PATH, and calls()
 * reads back what the scripts recorded.
 */
#include <test_support/recording_commands.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace StationTest {

namespace {

// One call is its arguments, each followed by a unit separator, and a
// record separator: line breaks inside arguments survive.
constexpr char c_unitSeparator = '\x1f';
constexpr char c_recordSeparator = '\x1e';

// Inside single quotes the shell takes everything literally except the quote itself, which is
// closed, escaped and opened again: it's becomes 'it'\''s'.
QByteArray shellQuoted(const QString &text)
{
    QByteArray quoted = QFile::encodeName(text);
    quoted.replace('\'', "'\\''");
    return '\'' + quoted + '\'';
}

// QSaveFile puts the new content in place only at commit(), so a command started meanwhile finds
// the old file or the new one, not half of it. commit() also reports a write that failed before.
bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

} // namespace

RecordingCommands::RecordingCommands(const TemporaryStation &station, const QString &folderName)
    : m_station(station)
    , m_folder(station.makeFolder(folderName))
{
}

RecordingCommands::~RecordingCommands() = default;

QString RecordingCommands::scriptPath(const QString &name) const { return m_folder + QLatin1Char('/') + name; }
QString RecordingCommands::recordPath(const QString &name) const
{
    return m_folder + QStringLiteral("/.") + name + QStringLiteral(".calls");
}
QString RecordingCommands::outputPath(const QString &name) const
{
    return m_folder + QStringLiteral("/.") + name + QStringLiteral(".out");
}

QString RecordingCommands::answerPath(const QString &name, int index, const char *suffix) const
{
    // The name "tool" with index 0 and ".args" gives "/.tool.0.args" below the folder.
    return m_folder + QStringLiteral("/.") + name + QLatin1Char('.') + QString::number(index)
        + QLatin1String(suffix);
}

bool RecordingCommands::writeScript(const QString &name, int exitCode, int delaySeconds)
{
    // The octal \037 and \036 are the same bytes as c_unitSeparator and c_recordSeparator, by
    // which calls() takes the record apart; they have to change together.
    QByteArray script = "#!/bin/sh\n"
                        "{\n"
                        "  for argument in \"$@\"; do printf '%s\\037' \"$argument\"; done\n"
                        "  printf '\\036'\n"
                        "} >> "
        + shellQuoted(recordPath(name)) + "\n";
    // The sleep comes after the recording, so a test can see the call while the command is still
    // running.
    if (delaySeconds > 0)
        script += "sleep " + QByteArray::number(delaySeconds) + "\n";
    // The arguments joined as the answers' files hold them; the shell drops
    // trailing line breaks on both sides alike.
    const QList<QPair<QStringList, int>> answers = m_answers.value(name);
    if (!answers.isEmpty())
        script += "called=$(for argument in \"$@\"; do printf '%s\\037' \"$argument\"; done)\n";
    // A matching answer exits the script, so the general output below is reached only by arguments
    // that have no answer of their own.
    for (int index = 0; index < answers.size(); ++index) {
        script += "if [ \"$called\" = \"$(cat " + shellQuoted(answerPath(name, index, ".args")) + ")\" ]; then\n"
                  "  cat " + shellQuoted(answerPath(name, index, ".out")) + "\n"
                  "  exit " + QByteArray::number(answers.at(index).second) + "\n"
                  "fi\n";
    }
    script += "cat " + shellQuoted(outputPath(name)) + "\n";
    script += "exit " + QByteArray::number(exitCode) + "\n";
    const QString path = scriptPath(name);
    if (!writeWhole(path, script))
        return false;
    // Without the execute bit findExecutable() in install() would not find the script.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool RecordingCommands::add(const QString &name, const QByteArray &standardOutput, int exitCode)
{
    // A slash in the name would place the script outside the folder itself.
    if (m_folder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    // Adding a known name again replaces its output and exit code, but keeps its delay and the
    // answers for certain arguments.
    if (!m_names.contains(name))
        m_names.append(name);
    return setOutput(name, standardOutput, exitCode);
}

bool RecordingCommands::setOutput(const QString &name, const QByteArray &standardOutput, int exitCode)
{
    if (!m_names.contains(name))
        return false;
    m_exitCodes.insert(name, exitCode);
    return writeWhole(outputPath(name), standardOutput) && writeScript(name, exitCode, m_delays.value(name));
}

bool RecordingCommands::setOutputFor(const QString &name, const QStringList &arguments,
    const QByteArray &standardOutput, int exitCode)
{
    if (!m_names.contains(name))
        return false;
    QList<QPair<QStringList, int>> &answers = m_answers[name];
    // Known arguments keep their index and so overwrite their own files. New ones take the next
    // index: after two answers, the third writes to index 2.
    int index = 0;
    while (index < answers.size() && answers.at(index).first != arguments)
        ++index;
    if (index == answers.size())
        answers.append({ arguments, exitCode });
    else
        answers[index].second = exitCode;
    QByteArray joined;
    for (const QString &argument : arguments)
        joined += QFile::encodeName(argument) + c_unitSeparator;
    // The answer's files come before the script that reads them, and a failed write leaves the
    // script as it was.
    return writeWhole(answerPath(name, index, ".args"), joined)
        && writeWhole(answerPath(name, index, ".out"), standardOutput)
        && writeScript(name, m_exitCodes.value(name), m_delays.value(name));
}

bool RecordingCommands::setDelay(const QString &name, int seconds)
{
    if (!m_names.contains(name))
        return false;
    m_delays.insert(name, seconds);
    return writeScript(name, m_exitCodes.value(name), seconds);
}

bool RecordingCommands::install()
{
    if (m_folder.isEmpty())
        return false;
    // The guard is made once, so a second install() doesn't put the folder into PATH again.
    if (!m_path)
        m_path = std::make_unique<EnvironmentGuard>("PATH", QFile::encodeName(m_folder) + ':' + qgetenv("PATH"));
    // Checks that each name now leads to its script and not to a program of the same name
    // elsewhere.
    for (const QString &name : qAsConst(m_names)) {
        if (QStandardPaths::findExecutable(name) != scriptPath(name))
            return false;
    }
    return true;
}

QList<QStringList> RecordingCommands::calls(const QString &name) const
{
    QList<QStringList> calls;
    QFile file(recordPath(name));
    // There is no record until the first call, so a command that was never called gives an empty
    // list.
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    QList<QByteArray> records = file.readAll().split(c_recordSeparator);
    records.removeLast(); // what follows the last call's separator
    for (const QByteArray &record : qAsConst(records)) {
        QStringList arguments;
        // A call without arguments is an empty record: it splits into one empty unit, which is
        // dropped, and stays in the result as an empty list.
        QList<QByteArray> units = record.split(c_unitSeparator);
        units.removeLast(); // every argument ends with a separator
        for (const QByteArray &unit : qAsConst(units))
            arguments.append(QFile::decodeName(unit));
        calls.append(arguments);
    }
    return calls;
}

void RecordingCommands::clearCalls()
{
    // Only the records go; the next call creates its file again, and the scripts and answers stay
    // in force.
    for (const QString &name : qAsConst(m_names))
        QFile::remove(recordPath(name));
}

} // namespace StationTest
