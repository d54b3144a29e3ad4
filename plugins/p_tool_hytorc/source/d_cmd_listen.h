#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QVariantMap>

namespace HytorcTool {

/*!
 * "startListening" of the HYTORC tool (stop "stopListening"): relays every
 * event the device reports as one "eventData" update, the device's entries
 * with these set:
 * - "status": 0 for an event that is no tightening (direction other than
 *   "T"), else 1 for the status text "OK" and 2 for any other;
 * - "presetNo": the device's "progId";
 * - "serialNumber", "validityDate", "toolName": the tool's identity;
 * - "abstract": the one-line summary (WrenchTool::resultSummary()) with
 *   program, the torque in newton-metres to the hundredth the device gives
 *   ("convertedTorque" rounded to a whole number of hundredths) and the
 *   angle in whole degrees, truncated toward zero.
 *
 * Stopping it stops the device's listening and ends the order.
 */
class DCmdListen : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListen(QObject *parent);
    ~DCmdListen() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool finishTheCommand(bool &done) override;

private:
    bool receiveEvent(quint64 instructionId, const QVariantMap &reply);

    quint64 m_listenId = 0;
};

} // namespace HytorcTool
