#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include "hytorc_hcp_comm.h"

#include <QPointer>
#include <QStringList>

namespace HytorcDevice {

class PDeviceHytorc;

/*!
 * The base of the HYTORC device's commands that talk HCP with the tool:
 * each run (a clone) owns one HytorcHcpComm, made in the constructor with
 * the command as owner and parent.
 *
 * The link's frames go out as "write" {"frame": bytes} to the lower
 * element of role "driver" (driverTimeoutMs()); listenToTool() opens the
 * driver listening whose every delivery {"frame", "number"} is fed to the
 * link (receiveEventData()). The link's outcomes reach onDataReady() and
 * onError(), which subclasses override; the base ones do nothing.
 *
 * Finishing, for whatever reason, stops the link's exchange (no frame is
 * written for a finished command, and deliveries still in flight are not
 * read), then the driver listening, then ends the order: a stop always
 * brings the caller a last reply.
 *
 * Everything runs on the device instance's thread.
 */
class DHcpCommand : public DAbstractCommand
{
    Q_OBJECT

public:
    //! The reply time-out of every instruction sent to the driver.
    static constexpr int driverTimeoutMs() { return 2000; }

    bool finishTheCommand(bool &done) override;

public slots:
    //! The link finished its exchange with these response lines.
    virtual void onDataReady(QStringList payloadLines);
    //! The link failed: "Tool communication timeout", "Raw buffer overflow", "Tool returned error: …".
    virtual void onError(QString errorMsg);
    //! One delivery of the driver listening: its "frame" and "number" go to the link.
    virtual bool receiveEventData(qulonglong instructionId, QVariantMap replyData);
    //! The driver's answer to a "write"; nothing in it is a result of the command.
    bool rcvWriteReply(qulonglong instructionId, QVariantMap replyData);

protected:
    DHcpCommand(const QString &commandName, const QVariantMap &parameters, QObject *parent);
    DHcpCommand(const QString &commandName, const QString &stopCommandName, const QVariantMap &parameters,
                QObject *parent);

    //! The command's link; null once it is gone.
    HytorcHcpComm *link() const { return m_link.data(); }
    //! The device instance the command runs on; null when its parent is not one.
    PDeviceHytorc *device() const;

    /*!
     * Opens the driver listening with \a parameters ({"subscription": true,
     * "validator": name}, or an empty map); false when it was not sent.
     */
    bool listenToTool(const QVariantMap &parameters);
    //! Opens the listening with \a listening, then hands \a text to the link; false when the listening was not sent.
    bool startExchange(const QVariantMap &listening, const QString &text);
    //! The driver listening's instruction id; 0 when none is open.
    quint64 listenInstructionId() const { return m_listenInstructionId; }
    //! Finishes the command (finishTheCommand()) with true.
    void finish();

private:
    void setUpLink();
    void writeFrame(const QByteArray &packet);

    QPointer<HytorcHcpComm> m_link;
    quint64 m_listenInstructionId = 0;
    // A finished command reads no more deliveries: its link would acknowledge the tool's events.
    bool m_finished = false;
};

} // namespace HytorcDevice
