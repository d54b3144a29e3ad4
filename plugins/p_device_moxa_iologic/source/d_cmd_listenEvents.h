#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace MoxaIoLogicDevice {

/*!
 * "listenEvents" (stopped by "stopListening"): follows one input, named by
 * "channel", through a recurrent "listen" of the Modbus driver on its
 * "register" and "readRegisterType", one item at the driver's own interval.
 * Each reading becomes the partial result "values" (a one-element list);
 * since the order sends only a changed result, the caller gets the first
 * reading and then every change.
 *
 * A reading that does not hold exactly one value is logged and dropped: the
 * caller never sees it as a change. An empty channel ("ERROR: Register
 * number not valid") or one that the channel table lacks ends the order at
 * once, before anything is sent.
 */
class DCmdListenEvents : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdListenEvents(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListenEvents(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

private:
    bool rplListen(quint64 instructionId, const QVariantMap &reply);

    QString m_channel;
};

} // namespace MoxaIoLogicDevice
