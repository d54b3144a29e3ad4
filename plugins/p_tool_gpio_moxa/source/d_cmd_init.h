#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace GpioMoxaTool {

/*!
 * "init": switches every output of the tool's "channels" ("direction"
 * exactly "out") off on the unit, with one "setBlink" {"channel",
 * "pulseOnWidth": 0, "pulseOffWidth": 0, "values": [0]} per output, in the
 * section's order. The section may be a list of channel maps or the map
 * keyed by channel id; the unit channel is the entry's own "channel", else
 * the one linked to it, and an output with neither is skipped with a log
 * line.
 *
 * "doneOk" comes with the last answer: true when every write was answered
 * without "doneOk" false. With nothing to write it is true at once.
 */
class DCmdInitMoxa : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdInitMoxa(const QVariantMap &parameters, QObject *parent);
    explicit DCmdInitMoxa(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

private:
    //! The unit channels of the configured outputs, in the section's order.
    QStringList outputChannels();
    bool rplSwitchedOff(quint64 instructionId, const QVariantMap &reply);

    int m_pendingReplies = 0;
    bool m_allDone = true;
};

} // namespace GpioMoxaTool
