#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace StahlwilleDevice {

/*!
 * "getPresetData": the configured preset of a program number, read from
 * the value "presets" (the element's configuration, or the instruction),
 * an object keyed by the program number in decimal ("3", never "03").
 * It talks to no wrench.
 *
 * Results: "cmd_success" and "presetData", the preset with every
 * configured entry plus "presetNo" (the key, as text), "targetAngle" (its
 * "angle"), "torque" (its "targetTorque" times 100) and, when both the
 * angle and the target torque are above 0, the label "torque_str":
 * "30° (25.5Nm)" when "priority" is exactly "angle", else "25.5Nm (30°)".
 * No presets, or none for the program: "cmd_success" false and an empty
 * "presetData".
 */
class DCmdGetPresetData : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetPresetData(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetPresetData(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    //! The preset \a preset of program \a key completed as "presetData" holds it.
    static QVariantMap completedPreset(const QString &key, QVariantMap preset);
};

} // namespace StahlwilleDevice
