#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include "d_wrench_line_assembler.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QTimer;

namespace StahlwilleDevice {

/*!
 * The base of the device's commands that write a frame to the wrench
 * through the serial driver (role "driver") and wait for its answer.
 *
 * A frame is the wrench's serial ID ("serialId", UTF-8) followed by the
 * command text and one CR (wrenchFrame()). The wrench's answers come
 * through a listening on the driver, cut into lines (DWrenchLineAssembler)
 * and offered to takeLine() until the command has its outcome. The
 * listening order repeats its last delivery as its keep-alive: a delivery
 * whose "number" is the one handled last is that repeat and is skipped,
 * else a line split over two deliveries could be read with its first half
 * twice.
 *
 * The outcome is told once, through reportOutcome(): the two results, the
 * success one (named by the subclass) and "failed", always change
 * together, so the caller never sees both true. Once it is told it
 * stands: later answer lines are not looked at, and after a failure the
 * driver listening is stopped. A frame the driver did not send (its
 * "cmd_success" false), or a driver instruction that ended undone, fails
 * the command at once. Finishing, for whatever reason, stops the timer
 * and every driver instruction and ends the order, so that a stop always
 * brings the caller a last reply.
 *
 * Everything runs on the device instance's thread.
 */
class DWrenchCommand : public DAbstractCommand
{
    Q_OBJECT

public:
    //! The reply time-out of the instructions sent to the driver.
    static constexpr int driverTimeoutMs() { return 2000; }

    //! Stops the timer, then ends the command and its driver instructions.
    bool finishTheCommand(bool &done) override;

protected:
    /*!
     * \a successResult names the result that tells success ("doneOk" or
     * "cmd_success"); "failed" is the other one.
     */
    DWrenchCommand(const QString &commandName, const QString &stopCommandName, const QString &successResult,
                   const QVariantMap &parameters, QObject *parent);

    //! Declares the parameter "serialId" with \a defaultValue (an invalid one for none).
    void declareSerialId(const QVariant &defaultValue);
    //! Declares the two results, the success one and "failed", false until the outcome.
    void declareOutcomeResults();
    //! Reads "serialId" as text; its UTF-8 bytes lead every frame.
    void readSerialId();
    QString serialId() const { return m_serialId; }
    QByteArray serialPrefix() const { return m_serialPrefix; }
    //! Whether \a line is the serial ID followed by exactly \a word.
    bool isSerialAnswer(const QByteArray &line, const QByteArray &word) const;
    //! The serial ID, \a letters and CR.
    QByteArray frame(const char *letters) const;

    //! Opens the driver listening with \a parameters; false when it could not be sent.
    bool listenToWrench(const QVariantMap &parameters);
    //! Writes \a frame; false when it could not be sent.
    bool writeToWrench(const QByteArray &frame);
    //! Opens the listening with \a listening, then writes \a frame; false when either could not be sent.
    bool exchange(const QVariantMap &listening, const QByteArray &frame);
    /*!
     * Like exchange(), for a frame the wrench acknowledges with its "OK":
     * opens the listening at once, and writes \a frame once the command
     * holds the device's answer turn (DWrenchAnswerTurn); only lines that
     * come while it holds the turn are offered to takeLine(), so another
     * command's acknowledgement never confirms this one. The turn goes
     * back with the outcome, or when the command finishes. A time-out
     * running is started again at the write, so the wait for the turn does
     * not eat into the wait for the answer. False when the listening could
     * not be sent; a write refused later fails the command.
     */
    bool exchangeInTurn(const QVariantMap &listening, const QByteArray &frame);
    /*!
     * Asks the device's answer turn; \a granted runs once the command
     * holds it (at once without a device to share it with), unless the
     * command has its outcome or finishes by then. From now on lines are
     * offered to takeLine() only while the command holds the turn.
     */
    void requestTurn(const std::function<void()> &granted);
    //! Gives the answer turn back, when the command holds or awaits it.
    void releaseTurn();
    //! Whether the command holds the answer turn now.
    bool holdsTurn() const;
    /*!
     * Switches the wrench on or off as the parameter "lock" says: starts
     * the confirmation time-out, listens under \a validator and writes
     * \a onLetters ("lock" true) or \a offLetters (false or absent). The
     * serial ID followed by exactly "OK" confirms it, taken in the answer
     * turn (exchangeInTurn()).
     */
    bool switchWrench(const QString &validator, const char *onLetters, const char *offLetters);
    /*!
     * Sends \a name to the lower element \a role, failing the command when
     * that instruction ends undone; the id, 0 when nothing was sent.
     */
    quint64 sendWatched(const QString &role, const QString &name, const QVariantMap &parameters,
                        const DReplyCallback &handler);

    //! Starts the single-shot time-out whose expiry fails the command.
    void startTimeOut(int ms);
    void stopTimeOut();

    /*!
     * Tells the caller the outcome, once: the success result and "failed"
     * together. False when an outcome was told already, or the command is
     * finishing.
     */
    bool reportOutcome(bool success);
    bool outcomeReported() const { return m_outcomeReported; }

    //! One complete answer line of the wrench, while no outcome is told; the switch's confirmation by default.
    virtual void takeLine(const QByteArray &line);
    //! The outcome has just been told.
    virtual void outcomeTold(bool success);
    //! What a subclass stops of its own when the command finishes.
    virtual void stopOwnWork();

private slots:
    void sltWatchedInstructionFinished(qulonglong instructionId, bool doneOk);

private:
    bool onListenReply(quint64 instructionId, const QVariantMap &reply);
    bool onWriteReply(quint64 instructionId, const QVariantMap &reply);

    QString m_successResult;
    QString m_serialId;
    QByteArray m_serialPrefix;
    DWrenchLineAssembler m_lines;
    quint64 m_lastNumber = 0;
    bool m_anyNumberTaken = false;
    quint64 m_listenInstructionId = 0;
    //! The wrench's answers are offered only in the answer turn.
    bool m_answersInTurn = false;
    QTimer *m_timeOut = nullptr;
    bool m_outcomeReported = false;
    bool m_finishing = false;
};

} // namespace StahlwilleDevice
