#pragma once

#include "d_haitor_link_command.h"

namespace HaitorDevice {

/*!
 * "setProgram": makes the program "progId" the wrench's current one and
 * answers its preset ("presetData").
 *
 * An id outside 1 to the stored "programListCount" is refused at once
 * ("cmd_success" false, the run ended undone) and nothing changes. The
 * program already current is not selected again: the device unlocks the
 * wrench ("setLock" false to itself) and answers the stored preset
 * ("getPresetData" to itself), with that command's "cmd_success". Any
 * other program is stepped to on the wrench: "IDLE", then "TR:N" once for
 * each program before it, each after an answer beginning "OK", then
 * "TR:C", whose record line ("…TRQ…") gives the preset. "currentProgId"
 * changes only once the wrench has delivered that record.
 */
class DCmdSetProgram : public DHaitorLinkCommand
{
    Q_OBJECT

public:
    DCmdSetProgram(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetProgram(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The reply time-out of the instructions the device sends itself.
    static constexpr int ownTimeoutMs() { return 3000; }

protected:
    bool takeLine(const QString &line) override;

private:
    bool onUnlocked(quint64 instructionId, const QVariantMap &reply);
    bool onPreset(quint64 instructionId, const QVariantMap &reply);
    void endWith(bool success, const QVariantMap &preset);

    int m_target = 0;
    int m_stepsTaken = 0;
};

} // namespace HaitorDevice
