/*
 * Mirrors the state of the tray's pins into command results for as long as the command runs. One
 * table of pins drives the declared results, the pin list and the order in which listening starts.
 * For a linked pin, a listening instruction is sent with a callback of its own, which adds the pin
 * name and passes the reply to a common handler. The ids of the sent instructions are kept by pin
 * so that finishing can stop them.
 */
#include "d_cmd_maintenance_status.h"

#include "d_output_writes.h"
#include <utilities/logging/d_utilities_log.h>
#include <gpio_tool/gpio_tool_edges.h>

namespace OlvanGpioTool {

namespace {

// Used both when the results are declared and when they are updated, so the two names stay equal:
// "toolAvailable" gives "toolAvailable_wired".
const QString c_wiredSuffix = QStringLiteral("_wired");

// One row of the pin table. A new row also needs an entry in the callback map of startPinListening
// and a callback method, otherwise its pin is declared but never listened to.
struct PinDescription
{
    // Serves as the tool channel name to look up and as the name of the level result, so changing
    // it changes both.
    const char *pin;
    // The description text declared with the level result. It is converted with fromLatin1, so it
    // should stay within Latin-1 characters.
    const char *level;
};

const PinDescription c_pinDescriptions[] = {
    { "toolAvailable", "Tool available input (Olvan -> Halvo)" },
    { "toolUnavailable", "Tool alarm input (Olvan -> Halvo)" },
    { "progSelectIn1", "Program feedback bit 1 (LSB)" },
    { "progSelectIn2", "Program feedback bit 2" },
    { "progSelectIn3", "Program feedback bit 3" },
    { "progSelectIn4", "Program feedback bit 4 (MSB)" },
    { "progSelectOut1", "Program selection bit 1 (LSB)" },
    { "progSelectOut2", "Program selection bit 2" },
    { "progSelectOut3", "Program selection bit 3" },
    { "progSelectOut4", "Program selection bit 4 (MSB)" },
};

} // namespace

// Two passes over the table put the level results first and the link results after them, both in
// table order.
DCmdMaintenanceStatus::DCmdMaintenanceStatus(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("maintenanceStatus"), QStringLiteral("maintenanceStatusStop"), parameters, parent)
{
    setDescription(QStringLiteral("Maintenance-only listener for the Olvan GPIO input and output pins"));
    for (const PinDescription &description : c_pinDescriptions)
        declareAResult(QString::fromLatin1(description.pin), QStringLiteral("bool"), QString::fromLatin1(description.level), false);
    for (const PinDescription &description : c_pinDescriptions) {
        const QString pin = QString::fromLatin1(description.pin);
        declareAResult(pin + c_wiredSuffix, QStringLiteral("bool"), pin + QStringLiteral(" channel is linked to a device pin"), false);
    }
}

DCmdMaintenanceStatus::DCmdMaintenanceStatus(QObject *parent)
    : DCmdMaintenanceStatus(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdMaintenanceStatus::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdMaintenanceStatus>(new DCmdMaintenanceStatus(parameters, parent()));
}

const QStringList &DCmdMaintenanceStatus::pins()
{
    // Built on the first call and shared by all instances afterwards, so the returned reference
    // stays valid after the call.
    static const QStringList names = [] {
        QStringList list;
        for (const PinDescription &description : c_pinDescriptions)
            list.append(QString::fromLatin1(description.pin));
        return list;
    }();
    return names;
}

bool DCmdMaintenanceStatus::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // A pin that is unlinked or whose listening cannot be sent does not stop the loop; the rest
    // are still started and the execution still succeeds.
    for (const QString &pin : pins())
        startPinListening(pin);
    return true;
}

// Reports the link state first, for linked and unlinked pins alike, and then either settles the
// level as false or asks the device to report it.
void DCmdMaintenanceStatus::startPinListening(const QString &pin)
{
    const QString channel = getLinkedChannel(pin);
    commandUpdateResult(pin + c_wiredSuffix, !channel.isEmpty());
    // No reply will come for an unlinked pin, so its level has to be set here; otherwise that
    // result would never receive a value.
    if (channel.isEmpty()) {
        commandUpdateResult(pin, false);
        return;
    }
    using Callback = bool (DCmdMaintenanceStatus::*)(quint64, const QVariantMap &);
    // A reply callback is given an instruction id and a reply but no pin name, which is why each
    // pin has a method of its own. The map holds unbound member pointers, so one static copy
    // serves every instance, and the instance is added when the callback is built below.
    static const QMap<QString, Callback> callbacks {
        { QStringLiteral("toolAvailable"), &DCmdMaintenanceStatus::cbToolAvailableStatusReply },
        { QStringLiteral("toolUnavailable"), &DCmdMaintenanceStatus::cbToolUnavailableStatusReply },
        { QStringLiteral("progSelectIn1"), &DCmdMaintenanceStatus::cbProgSelectIn1StatusReply },
        { QStringLiteral("progSelectIn2"), &DCmdMaintenanceStatus::cbProgSelectIn2StatusReply },
        { QStringLiteral("progSelectIn3"), &DCmdMaintenanceStatus::cbProgSelectIn3StatusReply },
        { QStringLiteral("progSelectIn4"), &DCmdMaintenanceStatus::cbProgSelectIn4StatusReply },
        { QStringLiteral("progSelectOut1"), &DCmdMaintenanceStatus::cbProgSelectOut1StatusReply },
        { QStringLiteral("progSelectOut2"), &DCmdMaintenanceStatus::cbProgSelectOut2StatusReply },
        { QStringLiteral("progSelectOut3"), &DCmdMaintenanceStatus::cbProgSelectOut3StatusReply },
        { QStringLiteral("progSelectOut4"), &DCmdMaintenanceStatus::cbProgSelectOut4StatusReply },
    };
    const Callback callback = callbacks.value(pin, nullptr);
    // Reached when a table row has no entry in the map. The link state has already been reported
    // by then, but the level gets no value from this call.
    if (!callback) {
        D_LOG(critical) << "DCmdMaintenanceStatus: unknown channel id" << qUtf8Printable(pin);
        return;
    }
    const quint64 id = addInstruction(c_deviceRole, QStringLiteral("listenEvents"),
        { { QStringLiteral("channel"), channel } }, c_deviceTimeoutMs, DReplyCallback(this, callback));
    // An id of 0 means nothing was sent, so there is nothing to stop later and the pin is left out
    // of the map.
    if (id != 0)
        m_pinInstructions.insert(pin, id);
}

// Turns a reply into the level result of one pin. It returns true for unreadable replies as well:
// the fault is logged with the pin name and the result keeps its earlier value.
bool DCmdMaintenanceStatus::handlePinReply(const QString &pin, const QVariantMap &reply)
{
    const GpioTool::Level level = GpioTool::levelOf(reply);
    switch (level.fault) {
    case GpioTool::LevelFault::None:
        commandUpdateResult(pin, level.active);
        break;
    case GpioTool::LevelFault::NoValues:
        D_LOG(critical) << "DCmdMaintenanceStatus: reply for" << qUtf8Printable(pin) << "does not contain values";
        break;
    // The size found is logged too, because it is the detail that tells this fault from a wrong
    // shape.
    case GpioTool::LevelFault::ListSize:
        D_LOG(critical) << "DCmdMaintenanceStatus: reply for" << qUtf8Printable(pin) << "has an unexpected values list size"
                        << level.listSize;
        break;
    case GpioTool::LevelFault::Shape:
        D_LOG(critical) << "DCmdMaintenanceStatus: reply for" << qUtf8Printable(pin) << "has an unexpected values shape";
        break;
    }
    return true;
}

// This and the callbacks below differ only in the pin name they add. The name must match the table
// row and the map key, or the reading would land in another pin's result.
bool DCmdMaintenanceStatus::cbToolAvailableStatusReply(quint64, const QVariantMap &reply)
{
    return handlePinReply(QStringLiteral("toolAvailable"), reply);
}

bool DCmdMaintenanceStatus::cbToolUnavailableStatusReply(quint64, const QVariantMap &reply)
{
    return handlePinReply(QStringLiteral("toolUnavailable"), reply);
}

bool DCmdMaintenanceStatus::cbProgSelectIn1StatusReply(quint64, const QVariantMap &reply)
{
    return handlePinReply(QStringLiteral("progSelectIn1"), reply);
}

bool DCmdMaintenanceStatus::cbProgSelectIn2StatusReply(quint64, const QVariantMap &reply)
{
    return handlePinReply(QStringLiteral("progSelectIn2"), reply);
}

bool DCmdMaintenanceStatus::cbProgSelectIn3StatusReply(quint64, const QVariantMap &reply)
{
    return handlePinReply(QStringLiteral("progSelectIn3"), reply);
}

bool DCmdMaintenanceStatus::cbProgSelectIn4StatusReply(quint64, const QVariantMap &reply)
{
    return handlePinReply(QStringLiteral("progSelectIn4"), reply);
}

// The selection outputs take the same path as the inputs, so the level shown comes from the
// device's reply and not from what a command last asked for.
bool DCmdMaintenanceStatus::cbProgSelectOut1StatusReply(quint64, const QVariantMap &reply)
{
    return handlePinReply(QStringLiteral("progSelectOut1"), reply);
}

bool DCmdMaintenanceStatus::cbProgSelectOut2StatusReply(quint64, const QVariantMap &reply)
{
    return handlePinReply(QStringLiteral("progSelectOut2"), reply);
}

bool DCmdMaintenanceStatus::cbProgSelectOut3StatusReply(quint64, const QVariantMap &reply)
{
    return handlePinReply(QStringLiteral("progSelectOut3"), reply);
}

bool DCmdMaintenanceStatus::cbProgSelectOut4StatusReply(quint64, const QVariantMap &reply)
{
    return handlePinReply(QStringLiteral("progSelectOut4"), reply);
}

bool DCmdMaintenanceStatus::finishTheCommand(bool &sent)
{
    // qAsConst keeps the range loop from detaching the implicitly shared map. Emptying the map
    // afterwards means a repeated call stops nothing twice.
    for (const quint64 id : qAsConst(m_pinInstructions))
        stopTheInstruction(id);
    m_pinInstructions.clear();
    return commandFinish(sent);
}

} // namespace OlvanGpioTool
