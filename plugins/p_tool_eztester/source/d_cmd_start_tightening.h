#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QVariantMap>

namespace EzTesterTool {

/*!
 * "startTightening" of the EzTester tool: the tester knows no program and
 * no lock, so both live on the tool. It asks the device for the preset of
 * "program" ("getPresetData" with "pset_id", 3000 ms) and keeps it as the
 * tool's virtual preset ("virtualPresetNo", "virtualPreset"), and keeps
 * the lock asked ("locking" 1 locks, any other value frees) as "lock",
 * which the listening reads at every result line.
 *
 * Results: "presetData" {"torque_str": "torqueMin - torqueMax"}, empty
 * when the device has no such preset (the virtual preset is then cleared),
 * and "lockingData".
 */
class DCmdStartTightening : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdStartTightening(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStartTightening(QObject *parent);
    ~DCmdStartTightening() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool receivePsets(quint64 instructionId, const QVariantMap &reply);
};

} // namespace EzTesterTool
