#include <station/workplace/workspace/station_gpio.h>

#include <station/workplace/workspace/workspace.h>
#include <station/workplace/workspace/workspace_p.h>

#include <configuration/d_be_configuration.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/models/sequence_io_relation.h>
#include <tool/tool.h>

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace StationWorkspace {

namespace {

const QString c_channelsKey = QStringLiteral("channels");
const QString c_typeProperty = QStringLiteral("type");
const QString c_digitalInput = QStringLiteral("digitalInput");
const QString c_digitalOutput = QStringLiteral("digitalOutput");
const QString c_listenToAll = QStringLiteral("listenToAll");

// A 32-bit int has a distinct, positive bit for positions 0 to 30 only.
constexpr int c_lastLaunchBit = 30;

//! The tool-side channel type of a device channel of \a kind: a GPIO tool's channels mirror its device's.
QString mirroredType(const QString &kind)
{
    if (kind == c_digitalInput)
        return c_digitalOutput;
    if (kind == c_digitalOutput)
        return c_digitalInput;
    return kind;
}

//! Whether one of the properties in the "value" array of \a channel is the type \a type.
bool hasType(const QJsonObject &channel, const QString &type)
{
    const QJsonArray properties = channel.value(QStringLiteral("value")).toArray();
    return std::any_of(properties.begin(), properties.end(), [&type](const QJsonValue &property) {
        const QJsonObject object = property.toObject();
        return object.value(QStringLiteral("id")).toString() == c_typeProperty
               && object.value(QStringLiteral("value")).toString() == type;
    });
}

//! The bit pattern of a listener report, a number or a text that reads as one; 0 otherwise.
qlonglong reportedValue(const QVariant &value)
{
    // A flag would convert to 1, yet it is no pattern of inputs.
    if (value.userType() == QMetaType::Bool)
        return 0;
    // Read wide, so that a 32-bit pattern reported unsigned (bit 31 set)
    // still converts; only the launch bits are kept from it.
    bool ok = false;
    const qlonglong pattern = value.toLongLong(&ok);
    return ok ? pattern : 0;
}

//! One candidate launch input before it is given its position.
struct InputEntry
{
    QString channelId;
    QString channelName;
    bool linked = false;
};

} // namespace

StationGpio::~StationGpio()
{
    QObject::disconnect(m_acknowledgeConnection);
}

QStringList StationGpio::getInternalGpio(const QString &kind) const
{
    QStringList names{QString()};
    const QSharedPointer<Tool> tool = d.internalGpioToolId.isNull() ? nullptr : d.toolById(d.internalGpioToolId);
    if (!tool)
        return names;
    const QString searched = mirroredType(kind);
    for (const QJsonValue &value : tool->configuration.value(c_channelsKey).toArray()) {
        const QJsonObject channel = value.toObject();
        if (hasType(channel, searched) && tool->channelHasLink(channel.value(QStringLiteral("id")).toString()))
            names.append(channel.value(QStringLiteral("name")).toString());
    }
    return names;
}

QVariantList StationGpio::getInternalGpioLaunchInputs() const
{
    QVariantList inputs;
    const QSharedPointer<Tool> tool = d.internalGpioToolId.isNull() ? nullptr : d.toolById(d.internalGpioToolId);
    if (!tool)
        return inputs;

    QList<InputEntry> entries;
    for (const QJsonValue &value : tool->configuration.value(c_channelsKey).toArray()) {
        const QJsonObject channel = value.toObject();
        // A device digital input is a digital output on the tool side.
        if (!hasType(channel, c_digitalOutput))
            continue;
        const QString id = channel.value(QStringLiteral("id")).toString();
        entries.append({id, channel.value(QStringLiteral("name")).toString(), tool->channelHasLink(id)});
    }
    // QString compares UTF-16 code units: digitalInput10 comes before digitalInput2.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const InputEntry &a, const InputEntry &b) { return a.channelId < b.channelId; });

    bool beyondLastBit = false;
    for (int i = 0; i < entries.size(); ++i) {
        int bit = 0;
        if (i <= c_lastLaunchBit)
            bit = 1 << i;
        else
            beyondLastBit = true;
        inputs.append(QVariantMap{{QStringLiteral("name"), QStringLiteral("I%1").arg(i + 1, 2, 10, QLatin1Char('0'))},
                                  {QStringLiteral("value"), bit},
                                  {QStringLiteral("enabled"), entries.at(i).linked}});
    }
    if (beyondLastBit)
        D_LOG(critical) << "WARNING: launch input beyond bit 30 ignored";
    return inputs;
}

void StationGpio::setGpioListener(bool enable)
{
    if (!d.configuration) {
        D_LOG(critical) << "ERROR: configuration pointer is null";
        return;
    }
    if (d.internalGpioToolId.isNull() || !d.configuration->sequenceIoLaunch())
        return;
    if (!d.commands.checkToolConnectionStatus(d.internalGpioToolId)) {
        D_LOG(critical) << "ERROR: GPIO internal tool is not connected, I/O sequence launch is not available";
        return;
    }

    if (enable) {
        // Starting is called after every (re)initialisation of the tools and
        // whenever the sequencer becomes available: a live listener goes on.
        if (d.ioLaunchInstructionId != 0 && isListenerAlive())
            return;
        d.ioLaunchInstructionId = 0;
        startListener();
        return;
    }

    emit d.q->sigStartSequence(QString());
    if (!d.instructionRunner) {
        D_LOG(critical) << "ERROR: instructionRunner pointer is null";
        return;
    }
    // A listener that ended already has nothing left to stop.
    if (d.ioLaunchInstructionId != 0 && isListenerAlive())
        d.instructionRunner->stopTheInstruction(d.ioLaunchInstructionId);
    d.ioLaunchInstructionId = 0;
    m_listenerAwaitsAcknowledge = false;
}

bool StationGpio::replyIoSequenceLaunch(qulonglong instructionId, const QVariantMap &reply)
{
    // The first report also tells that the listener was acknowledged.
    if (instructionId == d.ioLaunchInstructionId)
        m_listenerAwaitsAcknowledge = false;

    const qlonglong raw = reportedValue(reply.value(QStringLiteral("value")));
    int mask = 0;
    for (const QVariant &input : getInternalGpioLaunchInputs()) {
        const QVariantMap entry = input.toMap();
        if (entry.value(QStringLiteral("enabled")).toBool())
            mask |= entry.value(QStringLiteral("value")).toInt();
    }
    // The mask holds bits 0 to 30 only, so the code fits an int.
    const int code = static_cast<int>(raw & mask);
    if (code == 0 || !d.configuration || !d.configuration->sequenceIoRelations())
        return true;

    // A copy: the sequencer's slot may edit the relations.
    const QList<QSharedPointer<SequenceIoRelation>> relations = d.configuration->sequenceIoRelations()->m_items;
    for (const QSharedPointer<SequenceIoRelation> &relation : relations) {
        if (!relation) {
            D_LOG(critical) << "Workspace::replyIoSequenceLaunch: relation is null";
            continue;
        }
        if (relation->binaryCode() != code)
            continue;
        // Only the listener in use launches: a report still in flight from a
        // stopped one does not.
        if (d.mainMenuActive && d.ioLaunchInstructionId != 0 && instructionId == d.ioLaunchInstructionId)
            emit d.q->sigStartSequence(relation->baseName());
        break;
    }
    return true;
}

bool StationGpio::isListenerAlive() const
{
    if (!d.instructionRunner)
        return false;
    return m_listenerAwaitsAcknowledge || d.instructionRunner->isInstructionRunning(d.ioLaunchInstructionId);
}

void StationGpio::startListener()
{
    if (d.instructionRunner && !m_acknowledgeConnection) {
        m_acknowledgeConnection = QObject::connect(d.instructionRunner, &DInstructionRunner::sigInstructionIsRecurrent,
                                                   d.q, [this](qulonglong instructionId) {
                                                       if (instructionId == d.ioLaunchInstructionId)
                                                           m_listenerAwaitsAcknowledge = false;
                                                   });
    }
    const qulonglong id = d.commands.sendAnInstruction(
        d.internalGpioToolId, c_listenToAll, QVariantMap(),
        DReplyCallback(d.q, [this](qulonglong instructionId, const QVariantMap &reply) {
            return replyIoSequenceLaunch(instructionId, reply);
        }),
        -1,
        DErrorCallback(d.q, [this](qulonglong instructionId, IMessenger::EnErrorCode, const QVariantMap &) {
            return listenerEndedByError(instructionId);
        }));
    d.ioLaunchInstructionId = id;
    m_listenerAwaitsAcknowledge = id != 0;
}

bool StationGpio::listenerEndedByError(qulonglong instructionId)
{
    if (instructionId == d.ioLaunchInstructionId) {
        // The id stays until the next call of setGpioListener(), which then
        // finds the runner no longer tracks it.
        m_listenerAwaitsAcknowledge = false;
        D_LOG(critical) << "ERROR: I/O sequence launch listener ended with an error, launch stopped";
    }
    // Not handled here: the runner reports the error as it does for any instruction.
    return false;
}

} // namespace StationWorkspace
