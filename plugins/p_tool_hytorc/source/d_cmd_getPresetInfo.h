#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QVariantMap>

namespace HytorcTool {

/*!
 * "getPresetInfo" of the HYTORC tool, for the tightening-actions editor:
 * asks the device for the preset of the program `prog` ("getPresetData"
 * with "progId") and reports "presetData", a map from display labels to
 * whole numbers: the target torque in whole units (the device gives
 * hundredths; truncated toward zero) and, when the preset has one, the
 * target angle.
 *
 * A preset the device cannot give is a critical line and no result; the
 * run ends either way.
 */
class DCmdGetPresetInfo : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetPresetInfo(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetPresetInfo(QObject *parent);
    ~DCmdGetPresetInfo() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool receivePresetInfo(quint64 instructionId, const QVariantMap &reply);
};

} // namespace HytorcTool
