#pragma once

#include "d_wrench_command.h"

namespace StahlwilleDevice {

/*!
 * "setProgram" (stopped by "stopSetProgram"): makes the wrench "serialId"
 * work to the preset "program" of the device.
 *
 * The preset comes from the device itself ("getPresetData" to "myself");
 * its targets become one program frame (programFrame()), written while
 * the command listens on the driver under the validator "program". The
 * answer line made of the serial ID and "OK", or of the serial ID and a
 * text beginning "ParseOK", gives {"cmd_success": true, "failed": false}
 * and only then records the program as the device's "currentProgId", which
 * the tightening data carry as "presetNo": a program the wrench did not
 * take is never reported as in use. No confirmation within
 * Timings::confirmation (3000 ms) of the start, a missing preset map or a preset
 * with neither a positive angle nor a positive torque give
 * {"cmd_success": false, "failed": true}, and that failure stands.
 */
class DCmdSetProgram : public DWrenchCommand
{
    Q_OBJECT

public:
    DCmdSetProgram(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetProgram(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    /*!
     * The program frame of \a preset for the wrench \a serialId: "SET",
     * "STA", "SAT" or "SEA" with its fields (torques in thousandths of a
     * newton metre, 7 digits; angles in tenths of a degree, 4 digits;
     * rounded halves upwards), after the serial ID and before CR. Empty
     * when the preset has neither a positive "angle" nor a positive
     * "targetTorque".
     */
    static QByteArray programFrame(const QByteArray &serialId, const QVariantMap &preset);

protected:
    void takeLine(const QByteArray &line) override;

private:
    bool onPresetReply(quint64 instructionId, const QVariantMap &reply);

    quint32 m_program = 0;
};

} // namespace StahlwilleDevice
