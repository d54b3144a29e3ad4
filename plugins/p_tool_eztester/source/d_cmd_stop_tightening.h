#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QVariantMap>

namespace EzTesterTool {

/*!
 * "stopTightening" of the EzTester tool: locks the tool itself (its
 * property "lock"), so that the listening drops the tester's lines until
 * a start frees it again, and answers "lockStatus" "locked" at once. The
 * tester is never told.
 */
class DCmdStopTightening : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdStopTightening(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStopTightening(QObject *parent);
    ~DCmdStopTightening() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace EzTesterTool
