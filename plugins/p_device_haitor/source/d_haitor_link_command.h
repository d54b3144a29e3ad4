#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include "d_haitor_line_buffer.h"

#include <QString>

namespace HaitorDevice {

class PDeviceHaitor;

/*!
 * The base of the Haitor commands that talk over the radio link: to the
 * module with AT commands and to the wrench with its text commands.
 *
 * The link conventions live here. A frame goes to the serial driver (role
 * "driver") as a "write" with "timeout" 500 ms; a wrench command is its
 * text followed by CR LF and becomes the last sent wrench frame. Answers
 * come through a "listenEventsData" subscription: every delivery of the
 * driver is cut into trimmed lines (DHaitorLineBuffer) and each line is
 * offered to takeLine(). A delivery that repeats the previous one's
 * "number" is dropped whole, unless the subclass turns that rule off.
 *
 * Finishing, for whatever reason, stops the subscription (its outcome
 * becomes the command's) and lets the subclass do its own last work
 * (beforeFinish()); lines that arrive afterwards are not looked at.
 * Everything runs on the device instance's thread.
 */
class DHaitorLinkCommand : public DAbstractCommand
{
    Q_OBJECT

public:
    //! The reply time-out of every instruction sent to the driver.
    static constexpr int driverTimeoutMs() { return 2000; }
    //! The time the driver may take to put a frame's bytes on the line.
    static constexpr int writeTimeoutMs() { return 500; }

    bool finishTheCommand(bool &ok) override;

protected:
    DHaitorLinkCommand(const QString &commandName, const QString &stopCommandName, const QVariantMap &parameters,
                       QObject *parent);

    //! The device plug-in: the command's parent, or null when the parent is not one.
    PDeviceHaitor *plugin() const;

    /*!
     * Writes \a bytes as they are; the instruction id, 0 when nothing was
     * sent. Without \a handler the driver's reply is dropped: its
     * "cmd_success" tells whether bytes went out, not this command's outcome.
     */
    quint64 writeBytes(const QByteArray &bytes, const DReplyCallback &handler = DReplyCallback());
    //! A reply handler that takes a driver reply and keeps nothing of it.
    DReplyCallback ignoreReply();
    //! Writes \a text and CR LF; with \a wrenchFrame it becomes the last sent wrench frame first.
    quint64 writeText(const QString &text, bool wrenchFrame, const DReplyCallback &handler = DReplyCallback());
    //! Sends the wrench command \a text (its last sent wrench frame).
    quint64 sendWrenchFrame(const QString &text) { return writeText(text, true); }
    QString lastSentWrenchFrame() const { return m_lastSentWrenchFrame; }

    //! Subscribes to the driver's deliveries; false when nothing could be sent.
    bool subscribe();
    bool isSubscribed() const { return m_listenInstructionId != 0; }
    //! Forgets the buffered bytes, the last notification and the last sent wrench frame.
    void resetLink();
    //! Whether a delivery repeating the previous one's "number" is dropped (on by default).
    void setRepeatSuppression(bool on) { m_suppressRepeats = on; }

    //! Ends the run through finishTheCommand(ok).
    void endRun(bool ok);
    bool runEnded() const { return m_ended; }

    /*!
     * One complete line, trimmed (possibly empty). Answer false to leave
     * the other lines of the same delivery unhandled.
     */
    virtual bool takeLine(const QString &line) = 0;
    //! Told after every delivery taken, once its lines have been offered.
    virtual void deliveryHandled();
    //! What a subclass stops or sends of its own when the run ends, before the subscription is stopped.
    virtual void beforeFinish();

private:
    bool onDelivery(quint64 instructionId, const QVariantMap &reply);
    bool dropReply(quint64 instructionId, const QVariantMap &reply);

    DHaitorLineBuffer m_lines;
    QString m_lastSentWrenchFrame;
    quint64 m_listenInstructionId = 0;
    int m_lastNumber = -1;
    bool m_suppressRepeats = true;
    bool m_ended = false;
};

} // namespace HaitorDevice
