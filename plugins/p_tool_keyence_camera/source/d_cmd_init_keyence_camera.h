#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace KeyenceCameraTool {

/*!
 * "init" of the Keyence camera: creates the tool's lock locked ("locking"
 * 1) unless the tool has one already, and answers "doneOk" true. The sensor
 * is not asked anything: it needs no set-up, and the lock keeps its
 * judgements from counting until a tightening is started.
 */
class DCmdInitKeyenceCamera : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdInitKeyenceCamera(const QVariantMap &parameters, QObject *parent);
    explicit DCmdInitKeyenceCamera(QObject *parent);
    ~DCmdInitKeyenceCamera() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace KeyenceCameraTool
