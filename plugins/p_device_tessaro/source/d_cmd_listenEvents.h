#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace TessaroDevice {

/*!
 * "listenEvents" (stopped by "stopListening"): follows the channel named by
 * "channel" through a recurrent "listen" of the Modbus driver, which reads
 * its "size" registers (1 when 0 or absent) every 100 ms. Each reading
 * becomes the partial result "values", the list read; since the order sends
 * only a changed result, the caller gets the first reading and then every
 * change.
 *
 * A reply may also carry its list in a map, {"values": {"values": [...],
 * "parameters": {"channel": id}}}; a channel named there is the one whose
 * "size" the following readings are checked against. A reading whose count
 * differs from a non-zero "size" is logged and dropped, never passed on as a
 * change.
 *
 * An empty channel, or one that the channel table lacks, ends the order at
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

    //! The channel whose "size" a reading must match.
    QString m_channel;
};

} // namespace TessaroDevice
