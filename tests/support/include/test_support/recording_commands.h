#pragma once

#include <test_support/environment_guard.h>
#include <test_support/temporary_station.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace StationTest {

/*!
 * Fake commands that record how they were called, first on PATH for one
 * scope, so that code which changes the machine (its printers, network,
 * host name, clock or power) can be tested without changing anything.
 *
 * \code
 * StationTest::RecordingCommands commands(station);
 * commands.add("hostnamectl");
 * commands.add("lpstat", "system default destination: P1\n");
 * QVERIFY(commands.install());
 * ... code under test ...
 * QCOMPARE(commands.calls("hostnamectl"), (QList<QStringList> { { "set-hostname", "panel-07" } }));
 * \endcode
 *
 * Each fake prints the bytes it was given on standard output, then exits
 * with its code; setOutput() changes both for the calls that follow. The
 * arguments are recorded exactly, blanks and line breaks included. A
 * command may be added after install(); it is found at once.
 */
class RecordingCommands
{
public:
    explicit RecordingCommands(const TemporaryStation &station,
        const QString &folderName = QStringLiteral("recording-commands"));
    ~RecordingCommands();

    //! Makes the fake \a name; false when it could not be written.
    bool add(const QString &name, const QByteArray &standardOutput = QByteArray(), int exitCode = 0);
    //! What \a name prints and its exit code from now on.
    bool setOutput(const QString &name, const QByteArray &standardOutput, int exitCode = 0);
    /*!
     * What \a name prints, and its exit code, when it is called with exactly
     * \a arguments; other calls keep the output of setOutput(). For a fake
     * asked several questions, such as "nmcli device" then "nmcli device
     * show eth0".
     */
    bool setOutputFor(const QString &name, const QStringList &arguments, const QByteArray &standardOutput,
        int exitCode = 0);
    //! Makes the fake \a name wait \a seconds before it prints and ends (a hung command).
    bool setDelay(const QString &name, int seconds);

    //! Puts the fakes' folder first on PATH until this object goes; false when PATH does not find them first.
    bool install();

    //! The argument lists of every call of \a name so far, oldest first.
    QList<QStringList> calls(const QString &name) const;
    //! Forgets the calls recorded so far.
    void clearCalls();

    //! The folder holding the fakes.
    QString folder() const { return m_folder; }

private:
    QString scriptPath(const QString &name) const;
    QString recordPath(const QString &name) const;
    QString outputPath(const QString &name) const;
    QString answerPath(const QString &name, int index, const char *suffix) const;
    bool writeScript(const QString &name, int exitCode, int delaySeconds);

    const TemporaryStation &m_station;
    QString m_folder;
    QStringList m_names;
    QHash<QString, int> m_exitCodes;
    QHash<QString, int> m_delays;
    // Per fake: the argument lists that have an answer of their own, with its exit code.
    QHash<QString, QList<QPair<QStringList, int>>> m_answers;
    std::unique_ptr<EnvironmentGuard> m_path;
};

} // namespace StationTest
