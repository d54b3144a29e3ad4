/*
 * Queues one write per light, counts the replies that are due and gives a single result at the
 * end. executeTheCommand() sets the count, receiveWrite() lowers it and notes refusals, and
 * finishTheCommand() turns both into "doneOk".
 */
#include "d_cmd_init.h"

#include "d_ptl_channels.h"
#include <gpio_tool/gpio_tool_channels.h>
#include <utilities/logging/d_utilities_log.h>

namespace PickToLightTool {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_enable = QStringLiteral("enable");

} // namespace

DCmdInit::DCmdInit(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("init"), parameters, parent)
{
    setDescription(QStringLiteral("Set init values of GPIO pins"));
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job Done"), false);
}

DCmdInit::DCmdInit(QObject *parent)
    : DCmdInit(QVariantMap(), parent)
{
}

DCmdInit::~DCmdInit() = default;

QSharedPointer<ICommand> DCmdInit::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdInit>(new DCmdInit(parameters, parent()));
}

bool DCmdInit::executeTheCommand()
{
    if (!commandExecute())
        return false;
    int writes = 0;
    for (const QVariantMap &entry : GpioTool::channelEntries(getParametersSection(QStringLiteral("channels")))) {
        QString deviceChannel;
        // An output named in the entry itself comes first and is used as it stands; the id and its
        // link are looked at only without it.
        const QVariant enable = GpioTool::channelField(entry, c_enable);
        if (enable.isValid()) {
            deviceChannel = enable.toString();
        } else {
            const QString id = entry.value(QStringLiteral("id")).toString();
            QString position;
            QString suffix;
            if (!DPtlChannels::splitId(id, &position, &suffix) || suffix != c_enableSuffix)
                continue;
            // A light without a usable link is passed over and not counted, so the others are
            // still switched off and it does not make "doneOk" false.
            const GpioTool::ToolChannel light = GpioTool::linkedChannel(*this, id);
            if (!light.isUsable()) {
                D_LOG(critical) << qUtf8Printable(GpioTool::faultText(light));
                continue;
            }
            deviceChannel = light.deviceChannel;
        }
        const int off = DPtlChannels::lightLevel(DPtlChannels::activeLevelHigh(entry), false);
        // An id of 0 means the write was not taken: the command fails at once and the remaining
        // entries are not written.
        if (addInstruction(QStringLiteral("device"), QStringLiteral("setValues"),
                { { QStringLiteral("channel"), deviceChannel }, { QStringLiteral("values"), off } }, 4000,
                DReplyCallback(this, &DCmdInit::receiveWrite))
            == 0)
            return false;
        ++writes;
    }
    // Set after the loop, so replies must not be handled before this point or their countdown
    // would be lost.
    m_unanswered = writes;
    // Without any write no reply will come to end the command, so it is ended here.
    if (writes == 0) {
        commandUpdateResult(c_doneOk, true);
        bool done = false;
        commandFinish(done);
    }
    return true;
}

bool DCmdInit::receiveWrite(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    --m_unanswered;
    // A reply without "doneOk" counts as success; one refusal is kept whatever the later replies
    // say.
    if (!reply.value(c_doneOk, true).toBool())
        m_writeFailed = true;
    return true;
}

// With three writes and two good answers m_unanswered is still 1, so "doneOk" is false although no
// write was refused.
bool DCmdInit::finishTheCommand(bool &done)
{
    // Lights are only reported off once the device has answered every
    // write; this also runs when one of them ended unanswered.
    commandUpdateResult(c_doneOk, !m_writeFailed && m_unanswered == 0);
    return commandFinish(done);
}

} // namespace PickToLightTool
