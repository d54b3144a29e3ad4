/*
 * Keeps a panel's picture of the tool's pins current and sends out the program chosen by hand.
 * initBackend() fills the two channel lists once, reads the two mode settings and starts a lasting
 * "maintenanceStatus" instruction. Its replies pass through cbStatusReply() into the channel
 * objects, and the active program and the readiness are worked out from those objects at each
 * call. setProgram() changes only the requested number here; the channels move when a later status
 * reply reports new levels.
 */
#include "be_maintenance_plugin.h"

#include <utilities/logging/d_utilities_log.h>

#include <QList>
#include <QPair>
#include <QVariantList>
#include <QtQml>

namespace OlvanGpioTool {

namespace {

const QString c_master = QStringLiteral("master");
const QString c_binary = QStringLiteral("binary");
const QString c_binaryPlusOne = QStringLiteral("binaryPlusOne");
// Added to a pin's id to form the key of its link state: "progSelectIn1_wired" belongs to
// "progSelectIn1".
const QString c_wiredSuffix = QStringLiteral("_wired");
// The highest number that four bits can hold.
constexpr int c_lastProgram = 15;

using ChannelEntry = QPair<QString, QString>;

// The page reaches the pins by these positions: the order is fixed.
const QList<ChannelEntry> &inputEntries()
{
    // The first string of a pair serves as channel id and as key in the status reply. The
    // progSelectIn ids must also keep their numbers 1 to 4, because programBits() builds them from
    // prefix and bit.
    static const QList<ChannelEntry> entries {
        { QStringLiteral("toolAvailable"), QStringLiteral("Tool available (Olvan -> Halvo)") },
        { QStringLiteral("toolUnavailable"), QStringLiteral("Tool alarm (Olvan -> Halvo)") },
        { QStringLiteral("progSelectIn1"), QStringLiteral("Program feedback bit 1 (LSB)") },
        { QStringLiteral("progSelectIn2"), QStringLiteral("Program feedback bit 2") },
        { QStringLiteral("progSelectIn3"), QStringLiteral("Program feedback bit 3") },
        { QStringLiteral("progSelectIn4"), QStringLiteral("Program feedback bit 4 (MSB)") },
    };
    return entries;
}

const QList<ChannelEntry> &outputEntries()
{
    static const QList<ChannelEntry> entries {
        { QStringLiteral("progSelectOut1"), QStringLiteral("Program selection bit 1 (LSB, Halvo -> Olvan)") },
        { QStringLiteral("progSelectOut2"), QStringLiteral("Program selection bit 2 (Halvo -> Olvan)") },
        { QStringLiteral("progSelectOut3"), QStringLiteral("Program selection bit 3 (Halvo -> Olvan)") },
        { QStringLiteral("progSelectOut4"), QStringLiteral("Program selection bit 4 (MSB, Halvo -> Olvan)") },
    };
    return entries;
}

QSharedPointer<DOlvanGpioChannel> findChannel(const OLM_DOlvanGpioChannel &channels, const QString &id)
{
    for (const QSharedPointer<DOlvanGpioChannel> &channel : channels.m_items) {
        if (channel && channel->id() == id)
            return channel;
    }
    return {};
}

// Null counts as not wired, so the result of a failed lookup can be passed in directly.
bool isWired(const QSharedPointer<DOlvanGpioChannel> &channel)
{
    return channel && channel->wired();
}

} // namespace

BeMaintenanceToolOlvanGpio::BeMaintenanceToolOlvanGpio(QObject *parent)
    : BeToolMaintenanceBackend(QStringLiteral("PlgLibToolOlvanGpio"), QStringLiteral("BeMaintenanceToolOlvanGpio"),
        nullptr, parent)
{
    setOperationLogLines(true);
    // The direct connection runs initBackend() inside the emit, so lists and modes are set before
    // the emitter goes on.
    connect(this, &DAbstractPluginBackend::abstractBackendInitialized, this, &BeMaintenanceToolOlvanGpio::initBackend,
        Qt::DirectConnection);
}

BeMaintenanceToolOlvanGpio::~BeMaintenanceToolOlvanGpio()
{
    // The monitor is the tray's to stop: a panel gone must not leave it listening.
    stopMonitoring();
}

void BeMaintenanceToolOlvanGpio::initBackend()
{
    // Returns before m_channelsBuilt is set, so a later initialisation with an element can still
    // build everything.
    if (!element) {
        D_LOG(critical) << "BeMaintenanceToolOlvanGpio::initBackend: null element";
        return;
    }
    // Initialised again (a later objectId), the lists and the monitor stay as they are.
    if (m_channelsBuilt)
        return;
    m_channelsBuilt = true;
    for (const ChannelEntry &entry : inputEntries())
        m_inputChannelsModel.append(DOlvanGpioChannel::buildInputChannel(entry.first, entry.second));
    for (const ChannelEntry &entry : outputEntries())
        m_outputChannelsModel.append(DOlvanGpioChannel::buildOutputChannel(entry.first, entry.second));

    QVariantMap parameters;
    const QVariant section = element->instanceData().value(QStringLiteral("parameters"));
    // The section is a list of maps, each with "id" and "value", flattened here to id and value.
    // Entries of another type or without an id are skipped, and a repeated id keeps its last
    // value. If the section is no list, the map stays empty and both modes take their defaults.
    if (section.userType() == QMetaType::QVariantList) {
        for (const QVariant &entry : section.toList()) {
            if (entry.userType() != QMetaType::QVariantMap)
                continue;
            const QVariantMap parameter = entry.toMap();
            const QString id = parameter.value(QStringLiteral("id")).toString();
            if (!id.isEmpty())
                parameters.insert(id, parameter.value(QStringLiteral("value")));
        }
    }
    m_masterSlaveMode = parameters.value(QStringLiteral("masterSlaveMode")).toString();
    if (m_masterSlaveMode.isEmpty())
        m_masterSlaveMode = c_master;
    // Only an empty value is replaced. Any other text is kept, and useMinusOne() then treats it as
    // not "binaryPlusOne".
    m_codingMode = parameters.value(QStringLiteral("codingMode")).toString();
    if (m_codingMode.isEmpty())
        m_codingMode = c_binary;

    // Signalled once lists and modes are complete, so a handler reads finished state. The monitor
    // starts last, when its replies have channels to land in.
    emit configChanged();
    emit identityChanged();
    emit channelsChanged();
    startMonitoring();
}

bool BeMaintenanceToolOlvanGpio::useMinusOne(const QString &masterSlaveMode, const QString &codingMode)
{
    // The inequality works as an exclusive or: master with binary gives true, master with
    // binaryPlusOne false, slave with binary false, slave with binaryPlusOne true.
    return (codingMode == c_binaryPlusOne) != (masterSlaveMode == c_master);
}

QSharedPointer<DOlvanGpioChannel> BeMaintenanceToolOlvanGpio::findInputChannel(const QString &id) const
{
    return findChannel(m_inputChannelsModel, id);
}

QSharedPointer<DOlvanGpioChannel> BeMaintenanceToolOlvanGpio::findOutputChannel(const QString &id) const
{
    return findChannel(m_outputChannelsModel, id);
}

// Bit 0 comes from the id ending in 1. With pins 1 and 3 high the result is 1 + 4 = 5. One unwired
// pin voids the whole number, since a partial sum would look like a valid program.
int BeMaintenanceToolOlvanGpio::programBits(const OLM_DOlvanGpioChannel &channels, const QString &prefix) const
{
    int bits = 0;
    for (int bit = 0; bit < 4; ++bit) {
        const QSharedPointer<DOlvanGpioChannel> channel = findChannel(channels, prefix + QString::number(bit + 1));
        if (!isWired(channel))
            return -1;
        if (channel->value().toBool())
            bits |= 1 << bit;
    }
    return bits;
}

int BeMaintenanceToolOlvanGpio::activeProgram() const
{
    const int bits = m_masterSlaveMode == c_master
        ? programBits(m_inputChannelsModel, QStringLiteral("progSelectIn"))
        : programBits(m_outputChannelsModel, QStringLiteral("progSelectOut"));
    // Checked before the offset is added, otherwise an unknown program would turn into program 0.
    if (bits < 0)
        return -1;
    // In master mode with binary coding, bits reading 5 mean program 6.
    return bits + (useMinusOne(m_masterSlaveMode, m_codingMode) ? 1 : 0);
}

bool BeMaintenanceToolOlvanGpio::programsMatch() const
{
    const int active = activeProgram();
    // An unknown program is no match, even when nothing has been requested.
    if (active < 0)
        return false;
    return m_requestedProgram < 0 || m_requestedProgram == active;
}

bool BeMaintenanceToolOlvanGpio::toolReady() const
{
    const QSharedPointer<DOlvanGpioChannel> available = findInputChannel(QStringLiteral("toolAvailable"));
    const QSharedPointer<DOlvanGpioChannel> alarm = findInputChannel(QStringLiteral("toolUnavailable"));
    const bool isAvailable = !isWired(available) || available->value().toBool();
    const bool noAlarm = !isWired(alarm) || !alarm->value().toBool();
    return isAvailable && noAlarm;
}

void BeMaintenanceToolOlvanGpio::setProgram(int program)
{
    // Out-of-range numbers are moved to the nearest end: 20 becomes 15 and -3 becomes 0. After the
    // first call the requested program is therefore never -1 again.
    const int clamped = qBound(0, program, c_lastProgram);
    m_requestedProgram = clamped;
    emit requestedProgramChanged();
    // Whether the tray took it shows on the pins, not in this reply.
    sendAnInstruction(QStringLiteral("setBit"), { { QStringLiteral("program"), clamped } },
        DReplyCallback(this, &BeMaintenanceToolOlvanGpio::cbSetBitReply), -1);
}

void BeMaintenanceToolOlvanGpio::resetProgram()
{
    setProgram(0);
}

bool BeMaintenanceToolOlvanGpio::requestedBit(int bitIndex) const
{
    // Programs below 1 show all bits low. Without this guard, program 0 less one would be -1,
    // whose bits are all set.
    if (bitIndex < 0 || bitIndex > 3 || m_requestedProgram < 1)
        return false;
    // Program 6 in master mode with binary coding gives 5, so bits 0 and 2 are true.
    const int bits = m_requestedProgram - (useMinusOne(m_masterSlaveMode, m_codingMode) ? 1 : 0);
    return (bits >> bitIndex) & 1;
}

bool BeMaintenanceToolOlvanGpio::cbSetBitReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    Q_UNUSED(reply)
    return true;
}

void BeMaintenanceToolOlvanGpio::startMonitoring()
{
    // A nonzero id marks a running monitor, so repeated calls do not start a second one.
    if (m_statusInstructionId != 0 || !element)
        return;
    m_statusInstructionId = sendAnInstruction(QStringLiteral("maintenanceStatus"), QVariantMap(),
        DReplyCallback(this, &BeMaintenanceToolOlvanGpio::cbStatusReply), -1);
}

void BeMaintenanceToolOlvanGpio::stopMonitoring()
{
    if (m_statusInstructionId == 0)
        return;
    stopTheInstruction(m_statusInstructionId);
    // Cleared so that startMonitoring() can start again and a second stop does nothing.
    m_statusInstructionId = 0;
}

bool BeMaintenanceToolOlvanGpio::cbStatusReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    bool changed = false;
    // Handles one pin. A key absent from the reply leaves that part of the channel untouched, so a
    // reply may carry only some of the pins. The flag gathers changes over both lists, giving at
    // most one channelsChanged() per reply.
    const auto apply = [&](const QSharedPointer<DOlvanGpioChannel> &channel, const QString &pin) {
        if (!channel)
            return;
        const auto wired = reply.constFind(pin + c_wiredSuffix);
        if (wired != reply.constEnd())
            channel->setWired(wired->toBool());
        const auto level = reply.constFind(pin);
        if (level != reply.constEnd() && channel->setValue(*level))
            changed = true;
    };
    for (const ChannelEntry &entry : inputEntries())
        apply(findInputChannel(entry.first), entry.first);
    for (const ChannelEntry &entry : outputEntries())
        apply(findOutputChannel(entry.first), entry.first);
    // A change of a link state alone is no reason to redraw: it comes with the first levels.
    if (changed)
        emit channelsChanged();
    return true;
}

void registerPanelTypes()
{
    // The static's initialiser does the registering, so it runs on the first call only and later
    // calls pass over it.
    static const bool registered = [] {
        const char module[] = "PlgLibToolOlvanGpio";
        qmlRegisterType<BeMaintenanceToolOlvanGpio>(module, 1, 0, "BeMaintenanceToolOlvanGpio");
        qmlRegisterType<DOlvanGpioChannel>(module, 1, 0, "DOlvanGpioChannel");
        // Pages can name the list type but not create one; the lists they use belong to the
        // backend.
        qmlRegisterUncreatableType<OLM_DOlvanGpioChannel>(module, 1, 0, "OLM_DOlvanGpioChannel",
            QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace OlvanGpioTool
