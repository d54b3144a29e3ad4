#pragma once

#include <utilities/kernel/station_timings.h>

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace StationTest {

/*!
 * A copy of a station executable in a folder of its own, beside the files
 * that a station reads from the program's directory ("languages.json",
 * "_isdevapp.json"), with a home, configuration and data locations of its
 * own, a fake "timedatectl" first on its PATH (the configuration sets the
 * machine's time zone when it is made) and, unless told otherwise, the
 * offscreen platform drawing in software.
 */
class StationFolder
{
public:
    //! How the program and its plug-ins come into the folder.
    enum class ProgramFiles {
        Copied,
        //! Hard links to the built files where possible: many stations share them on disk and in memory.
        Linked,
    };

    //! Copies (or links, see ProgramFiles) \a executable into the folder as \a programName.
    explicit StationFolder(const QString &executable, const QString &programName = QStringLiteral("stationapp"),
        ProgramFiles files = ProgramFiles::Copied);

    bool isValid() const { return m_valid; }
    QString root() const { return m_root.path(); }
    QString path(const QString &relative) const { return m_root.filePath(relative); }
    QString programDirectory() const { return m_root.filePath(QStringLiteral("program")); }
    QString dataHome() const { return m_root.filePath(QStringLiteral("data")); }
    QString fakeCommandsDirectory() const { return m_root.filePath(QStringLiteral("fake-commands")); }

    bool writeBesideProgram(const QString &name, const QByteArray &contents) const;
    bool removeBesideProgram(const QString &name) const;
    //! A command of the operating system that only succeeds, first on the program's PATH.
    bool writeFakeCommand(const QString &name) const;

    /*!
     * Sets \a name to \a value in the program's environment, over what
     * start() sets itself (QT_QPA_PLATFORM to run on an X server, DISPLAY).
     */
    void setEnvironment(const QString &name, const QString &value) { m_environment.insert(name, value); }

    /*!
     * Runs the program on \a timings in place of those named waits'
     * defaults (StationTimings, through "STATION_TIMINGS") from the next
     * start() on; the waits of an earlier call are dropped.
     */
    void setTimings(StationTimings::Override::Entries timings);

    /*!
     * Starts the program through \a launcher from the next start() on: the
     * launcher's program, its arguments, then the station program and its
     * own arguments. A launcher execs the program, so that its process id
     * and signals stay the program's. None when empty.
     */
    void setLauncher(const QStringList &launcher) { m_launcher = launcher; }

    //! Starts the program in \a folder from the next start() on; the station folder's root when empty.
    void setWorkingDirectory(const QString &folder) { m_workingDirectory = folder; }

    //! Starts the program with \a arguments and the system locale \a locale.
    std::unique_ptr<QProcess> start(
        const QStringList &arguments, const QByteArray &locale = QByteArrayLiteral("C.UTF-8")) const;

private:
    QTemporaryDir m_root;
    QString m_program;
    QMap<QString, QString> m_environment;
    QStringList m_launcher;
    QString m_workingDirectory;
    bool m_valid = false;
};

/*!
 * The output of a running program, gathered as it comes. The program's
 * traces go to its standard output; errors of the Qt run time to its
 * standard error, merged into the same channel.
 */
class ProgramOutput
{
public:
    explicit ProgramOutput(QProcess &process)
        : m_process(process)
    {
    }

    QString text();
    bool contains(const QString &needle) { return text().contains(needle); }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    /*!
     * Waits until \a needle was written, or the program ended without writing it.
     * The default bound is c_eventuallyMs times slowdown(): an instrumented
     * program starts and stops that many times slower.
     */
    bool waitFor(const QString &needle, int timeoutMs = -1);

    //! Waits for the end of the program; false when it is still running after the bound (the default as above).
    bool waitForEnd(int timeoutMs = -1);

private:
    QProcess &m_process;
    QByteArray m_output;
};

/*!
 * \a base as a test starts a station program in it: the offscreen platform
 * drawing in software (neither has OpenGL), the C locale in UTF-8, the
 * compositor's keyboard file at \a compositorFile, and \a commandsFolder
 * (fake commands, see writeSucceedingCommand()) first on PATH.
 */
QProcessEnvironment stationProgramEnvironment(
    QProcessEnvironment base, const QString &commandsFolder, const QString &compositorFile);

//! Writes into \a folder a command \a name that does nothing and succeeds.
bool writeSucceedingCommand(const QString &folder, const QString &name);

//! The file at \a path, empty when it cannot be read.
QByteArray fileContents(const QString &path);
//! Writes \a contents into \a path, making its folder.
bool writeFile(const QString &path, const QByteArray &contents);
//! Every file named \a name below \a root.
QStringList filesNamed(const QString &root, const QString &name);

} // namespace StationTest
