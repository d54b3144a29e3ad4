/*
 * Lays out a temporary folder with a station program and its files, starts the program in an
 * environment pointing into that folder, and gathers its output. The constructor prepares the
 * folder and decides isValid(); the setters only store values, which start() reads, so they affect
 * later starts and not a running process. ProgramOutput then reads from the started process, which
 * must outlive it because it holds only a reference. The free functions do the file and
 * environment work for both the class and other callers.
 */
#include <station/shell/tests/process/station_folder.h>

#include <test_support/plugin_files.h>
#include <test_support/test_slowdown.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace StationTest {

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A folder that cannot be made shows up as a failed open, and a short write also gives false.
bool writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

QStringList filesNamed(const QString &root, const QString &name)
{
    QStringList found;
    QDirIterator files(root, QStringList { name }, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        found.append(files.next());
    return found;
}

QProcessEnvironment stationProgramEnvironment(
    QProcessEnvironment base, const QString &commandsFolder, const QString &compositorFile)
{
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The offscreen platform and Xvfb have no OpenGL: the window draws in software.
    base.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    base.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    base.insert(QStringLiteral("STATION_COMPOSITOR_CONFIG_FILE"), compositorFile);
    // The commands folder goes in front, so a fake hides the system's command of the same name
    // while all others are still found: "/tmp/x/fake-commands:/usr/bin".
    base.insert(QStringLiteral("PATH"), commandsFolder + QLatin1Char(':') + base.value(QStringLiteral("PATH")));
    return base;
}

bool writeSucceedingCommand(const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name);
    // The permissions come last, since they leave the owner no right to write.
    return writeFile(path, "#!/bin/sh\nexit 0\n")
        && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

StationFolder::StationFolder(const QString &executable, const QString &programName, ProgramFiles files)
{
    // m_valid stays false, and nothing is placed.
    if (!m_root.isValid())
        return;
    QDir().mkpath(programDirectory());
    m_program = QDir(programDirectory()).filePath(programName);
    // A link keeps the built file's own permissions, which must not change.
    const bool placed = files == ProgramFiles::Linked
        ? linkOrCopyFile(executable, m_program)
        : QFile::copy(executable, m_program)
            && QFile::setPermissions(m_program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The chain stops at the first failure, so isValid() is true only when the program, the
    // language file and the fake command are all in place.
    m_valid = placed
        && writeBesideProgram(QStringLiteral("languages.json"),
            R"({"directory": "translations", "languages": ["en_GB", "fr_FR", "de_DE"], "modules": []})")
        && writeFakeCommand(QStringLiteral("timedatectl"));
}

bool StationFolder::writeBesideProgram(const QString &name, const QByteArray &contents) const
{
    return writeFile(QDir(programDirectory()).filePath(name), contents);
}

bool StationFolder::removeBesideProgram(const QString &name) const
{
    return QFile::remove(QDir(programDirectory()).filePath(name));
}

bool StationFolder::writeFakeCommand(const QString &name) const
{
    return writeSucceedingCommand(fakeCommandsDirectory(), name);
}

// Joins the entries into one variable: a=5 and b=10 become "a=5,b=10". Storing it replaces the
// value of an earlier call, even with an empty list.
void StationFolder::setTimings(StationTimings::Override::Entries timings)
{
    QStringList entries;
    for (const StationTimings::Override::Entry &timing : timings)
        entries << QStringLiteral("%1=%2").arg(QString::fromLatin1(timing.name)).arg(timing.value);
    setEnvironment(QStringLiteral("STATION_TIMINGS"), entries.join(QLatin1Char(',')));
}

std::unique_ptr<QProcess> StationFolder::start(const QStringList &arguments, const QByteArray &locale) const
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = stationProgramEnvironment(QProcessEnvironment::systemEnvironment(),
        fakeCommandsDirectory(), m_root.filePath(QStringLiteral("weston.ini")));
    environment.insert(QStringLiteral("HOME"), m_root.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_root.filePath(QStringLiteral("cache")));
    // Replaces the C.UTF-8 that stationProgramEnvironment() set.
    environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    // Applied last so that a test's own settings win over everything above, including the locale
    // argument.
    for (auto it = m_environment.cbegin(); it != m_environment.cend(); ++it)
        environment.insert(it.key(), it.value());
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(m_workingDirectory.isEmpty() ? m_root.path() : m_workingDirectory);
    process->setProcessChannelMode(QProcess::MergedChannels);
    if (m_launcher.isEmpty())
        process->start(m_program, arguments);
    else
        process->start(m_launcher.first(), m_launcher.mid(1) + QStringList { m_program } + arguments);
    // Returned without waiting for the start, so a program that could not be started shows only in
    // the process's state or error.
    return process;
}

// readAll() hands out each byte once, so the bytes are kept here. Decoding the whole buffer each
// time keeps a multi-byte character intact when it arrives in two reads.
QString ProgramOutput::text()
{
    m_output += m_process.readAll();
    return QString::fromLocal8Bit(m_output);
}

bool ProgramOutput::waitFor(const QString &needle, int timeoutMs)
{
    // The end of the program also stops the wait, so a crash does not use up the whole bound. A
    // negative time-out selects the default.
    waitUntil([&] { return contains(needle) || m_process.state() == QProcess::NotRunning; },
        timeoutMs < 0 ? c_eventuallyMs * slowdown() : timeoutMs);
    // Looks once more, because the wait may have stopped for the program's end or the time-out and
    // not for the needle.
    return contains(needle);
}

bool ProgramOutput::waitForEnd(int timeoutMs)
{
    // The state is checked first because waitForFinished() returns false for a process that has
    // already finished.
    const bool ended = m_process.state() == QProcess::NotRunning
        || m_process.waitForFinished(timeoutMs < 0 ? c_eventuallyMs * slowdown() : timeoutMs);
    // Collects what the program wrote up to now, even when it is still running.
    text();
    return ended;
}

} // namespace StationTest
