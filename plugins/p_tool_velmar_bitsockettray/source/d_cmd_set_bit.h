#pragma once

#include "d_tray_commands.h"

namespace BitSocketTrayTool {

/*!
 * "setBit": selects the program "program" (the tray slot to take from) on
 * the tray controller, passing it on as it came; "doneOk" is the
 * controller's verdict. Without a "program" anywhere (instruction or
 * element) nothing is sent and the command ends undone: a step that names
 * no slot must not clear the tray's selection.
 */
class DCmdSetBit : public DTrayProgramCommand
{
    Q_OBJECT

public:
    DCmdSetBit(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetBit(QObject *parent);
    ~DCmdSetBit() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace BitSocketTrayTool
