#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace PickToLightTool {

/*!
 * "init": switches every light of the tool off, each time the tool's
 * connection comes up.
 *
 * An entry of "channels" (map or list form) that names its device output
 * in "enable" has that output written; a "<position>.EN" entry without
 * "enable" has the device channel linked to it written (an unlinked one is
 * skipped with a critical line). The off level is 0 for an
 * "activeLevelHigh" light, 1 otherwise.
 *
 * "doneOk" comes once the device has answered every write: false when one
 * of them said "doneOk" false or was not answered. With nothing to write
 * it is true at once.
 */
class DCmdInit : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdInit(const QVariantMap &parameters, QObject *parent);
    explicit DCmdInit(QObject *parent);
    ~DCmdInit() override;

    bool executeTheCommand() override;
    bool finishTheCommand(bool &done) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool receiveWrite(quint64 instructionId, const QVariantMap &reply);

    bool m_writeFailed = false;
    int m_unanswered = 0;
};

} // namespace PickToLightTool
