/*
 * Sends the off writes for all configured outputs without waiting in between, then counts the
 * answers down. m_pendingReplies holds the writes still open and m_allDone whether all went well
 * so far; executeTheCommand() fills them and rplSwitchedOff() works them off.
 */
#include "d_cmd_init.h"

#include <utilities/logging/d_utilities_log.h>
#include <gpio_tool/gpio_tool_channels.h>
#include <gpio_tool/gpio_tool_outputs.h>

namespace GpioMoxaTool {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_channel = QStringLiteral("channel");
constexpr int c_unitTimeoutMs = 4000;

} // namespace

DCmdInitMoxa::DCmdInitMoxa(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("init"), parameters, parent)
{
    setDescription(QStringLiteral("Set initia values of a GPIO pin"));
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdInitMoxa::DCmdInitMoxa(QObject *parent)
    : DCmdInitMoxa(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdInitMoxa::clone(const QVariantMap &parameters)
{
    // A new object, so each run starts with no pending replies and m_allDone true.
    return QSharedPointer<DCmdInitMoxa>(new DCmdInitMoxa(parameters, parent()));
}

bool DCmdInitMoxa::executeTheCommand()
{
    if (!commandExecute())
        return false;
    for (const QString &channel : outputChannels()) {
        const QVariantMap off { { c_channel, channel }, { QStringLiteral("pulseOnWidth"), 0 },
            { QStringLiteral("pulseOffWidth"), 0 }, { QStringLiteral("values"), QVariantList { 0 } } };
        // Only a write that was sent is counted, as only that one gets an answer. With three
        // outputs and one write not sent, two replies are awaited and "doneOk" ends false even if
        // both are good.
        if (addInstruction(QStringLiteral("device"), QStringLiteral("setBlink"), off, c_unitTimeoutMs,
                DReplyCallback(this, &DCmdInitMoxa::rplSwitchedOff))
            != 0)
            ++m_pendingReplies;
        else
            m_allDone = false;
    }
    if (m_pendingReplies > 0)
        return true;
    // Nothing on its way: no answer would ever end the order.
    commandUpdateResult(c_doneOk, m_allDone);
    bool finishedNow = false;
    commandFinish(finishedNow);
    return true;
}

QStringList DCmdInitMoxa::outputChannels()
{
    QStringList channels;
    const QVariant section = getParametersSection(QStringLiteral("channels"));
    for (const QVariantMap &entry : GpioTool::channelEntries(section)) {
        if (GpioTool::channelField(entry, QStringLiteral("direction")).toString() != QLatin1String("out"))
            continue;
        const QString id = entry.value(QStringLiteral("id")).toString();
        QString channel = GpioTool::channelField(entry, c_channel).toString();
        if (channel.isEmpty())
            channel = getLinkedChannel(id);
        if (channel.isEmpty()) {
            // Sent as "", the write would switch the unit's output 0 off instead.
            D_LOG(critical) << "ERROR: Output channel" << id << "has no unit channel: it is not switched off";
            // A skipped output is not counted: it neither delays "doneOk" nor makes it false.
            continue;
        }
        channels.append(channel);
    }
    return channels;
}

bool DCmdInitMoxa::rplSwitchedOff(quint64 instructionId, const QVariantMap &reply)
{
    // Keeps the count from going below zero and "doneOk" from being set again after the last
    // answer.
    if (instructionId == 0 || m_pendingReplies <= 0)
        return false;
    // The flag only ever goes from true to false, so one failed write decides the result in
    // whatever order the answers come.
    if (!GpioTool::writeConfirmed(reply))
        m_allDone = false;
    // With two outputs the first answer takes the count from 2 to 1 and returns here; the second
    // takes it to 0 and sets the result.
    if (--m_pendingReplies > 0)
        return true;
    commandUpdateResult(c_doneOk, m_allDone);
    return true;
}

} // namespace GpioMoxaTool
