#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace PositioningTool {

/*!
 * "init": prepares the Tessaro controller for the arm wired to it, one
 * step after the other, each sent once the controller answered the one
 * before: its device information ("getInfo"), the volatile-memory flag
 * cleared, the arm's axes and type into the axes register, then 16 into
 * the command register. "doneOk" is the controller's answer to that last
 * write (false when it says nothing).
 *
 * A controller that refuses the flag or the axes ends the run there with
 * "doneOk" false: nothing further is written, so "init" never reports an
 * arm configured that the controller did not take. A "getInfo" answer
 * without device information writes nothing, and a second one changes
 * nothing.
 */
class DCmdInitTessaro : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdInitTessaro(const QVariantMap &parameters, QObject *parent);
    explicit DCmdInitTessaro(QObject *parent);
    ~DCmdInitTessaro() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool rplGetInfo(quint64 instructionId, const QVariantMap &reply);
    bool rplVolatileFlag(quint64 instructionId, const QVariantMap &reply);
    bool rplAxes(quint64 instructionId, const QVariantMap &reply);
    bool rplCommandRegister(quint64 instructionId, const QVariantMap &reply);
    /*!
     * Whether the controller refused a write with \a reply ("doneOk"
     * false); then the run ends with "doneOk" false.
     */
    bool refused(const QVariantMap &reply);
    //! Sends "setValues" on \a channel; false, the run ending undone, when it cannot go out.
    bool write(const QString &channel, const QVariant &values, const DReplyCallback &callback);

    //! The controller's address, from its first device information.
    QString m_address;
    bool m_informed = false;
};

} // namespace PositioningTool
