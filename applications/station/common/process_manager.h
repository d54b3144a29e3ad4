#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QProcess;

/*!
 * Runs external commands one after the other and turns what they print
 * and their end into signals, for back-ends that follow a command's output
 * as it comes (the printer detection, say).
 *
 * A command is a program (a name looked up on the PATH, and only there, or
 * a path) and its argument list, which reach the program as they are: no
 * shell sees them, so blanks, quotes, ";" or "$" mean nothing special, in
 * the program's path as in the arguments. A name the PATH does not hold
 * starts nothing.
 *
 * The last command started is the current one: isRunning(),
 * writeInProcess() and stopProcess() act on it. Starting another does not
 * stop the one before; what the earlier one still prints, and its end,
 * come out of the same signals. Each command's output is read from that
 * command. Its standard error is discarded.
 *
 * A command that cannot be started emits neither processReturn() nor
 * processEnded() but processFailedToStart(); a warning is logged. A command is released once it has
 * ended; destroying the manager kills what still runs, without signals.
 *
 * Runs on the thread that owns it, whose event loop delivers the signals.
 * A receiver of its signals that wants the manager gone uses deleteLater().
 */
class ProcessManager : public QObject
{
    Q_OBJECT

public:
    explicit ProcessManager(QObject *parent = nullptr);
    //! Kills the commands still running, without emitting anything.
    ~ProcessManager() override;

    //! Whether the current command has been started and has not ended yet.
    bool isRunning() const;
    /*!
     * Kept for the callers of the earlier interface: ended commands are
     * released on their own, so there is nothing left to clear.
     */
    void clearProcess();

public slots:
    /*!
     * Starts the program \a command with \a args and makes it the current
     * command; an empty (or blank) \a command does nothing.
     */
    void runProcess(const QString &command, const QStringList &args);
    //! Writes \a input, as Latin-1 and without a line end, to the current command's standard input.
    void writeInProcess(const QString &input);
    //! Kills the current command and forgets it; its end still comes as processEnded().
    void stopProcess();

signals:
    /*!
     * What a command printed since the last delivery, decoded as UTF-8 and
     * cut at the first zero byte of the delivery. One program's output may
     * come in several texts.
     */
    void processReturn(const QString &output);
    //! A command ended with \a exitCode (a killed command's code means nothing).
    void processEnded(int exitCode);
    /*!
     * A command could not be started (not found, not executable);
     * \a errorText names the command and says why. It comes instead of processEnded(), once.
     */
    void processFailedToStart(const QString &errorText);

private:
    void reportFailedStart(const QString &command, const QString &errorText);

    QPointer<QProcess> m_current;
};
