#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QString>

namespace PickToLightTool {

/*!
 * "setValue": writes "value" (its low 16 bits, 1 when not given) to the
 * device channel linked to the tool channel "channel", with "setValues".
 * The maintenance panel switches lights with it.
 *
 * "doneOk" follows the device's answer: false when it says "doneOk"
 * false, true otherwise. An empty or unlinked "channel" is refused with a
 * critical line before anything is sent, and the caller is answered at
 * once.
 */
class DCmdSetValue : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetValue(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetValue(QObject *parent);
    ~DCmdSetValue() override;

    bool executeTheCommand() override;
    bool finishTheCommand(bool &done) override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool receiveSet(quint64 instructionId, const QVariantMap &reply);

    quint16 m_value = 1;
    QString m_deviceChannel;
};

} // namespace PickToLightTool
