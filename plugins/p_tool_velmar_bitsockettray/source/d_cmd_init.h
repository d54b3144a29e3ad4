#pragma once

#include "d_tray_commands.h"

namespace BitSocketTrayTool {

//! "init": selects program 0 on the tray controller; "doneOk" is the controller's verdict.
class DCmdInit : public DTrayProgramCommand
{
    Q_OBJECT

public:
    DCmdInit(const QVariantMap &parameters, QObject *parent);
    explicit DCmdInit(QObject *parent);
    ~DCmdInit() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace BitSocketTrayTool
