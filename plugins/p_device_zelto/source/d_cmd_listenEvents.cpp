/*
 * Keeps a "listen" order open at the driver for the channel "alarm" and passes on each reading
 * that has the right form. executeTheCommand() sends the order once; from then on rplListen()
 * handles the replies, one call for each.
 */
#include "d_cmd_listenEvents.h"

#include <modbus_io_device/d_modbus_io_channels.h>
#include <utilities/logging/d_utilities_log.h>

namespace ZeltoDevice {

namespace {

const QString c_values = QStringLiteral("values");
constexpr int c_listenTimeoutMs = 2000;

} // namespace

// The base class takes both names, the one that starts the order and the one that stops it; this
// class adds no code of its own for stopping.
DCmdListenEventsData::DCmdListenEventsData(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startListening"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Listen events from the alarmOutput channel and master slave mode"));
    declareAResult(c_values, QStringLiteral("varL"), QStringLiteral("List of listened parameters"));
}

DCmdListenEventsData::DCmdListenEventsData(QObject *parent)
    : DCmdListenEventsData(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdListenEventsData::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdListenEventsData>(new DCmdListenEventsData(parameters, parent()));
}

bool DCmdListenEventsData::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // No "dataSize" nor interval: one register at the driver's own pace.
    return addInstruction(QStringLiteral("driver"), QStringLiteral("listen"),
               ModbusIoDevice::readParameters(*this, QStringLiteral("alarm")), c_listenTimeoutMs,
               DReplyCallback(this, &DCmdListenEventsData::rplListen))
        != 0;
}

bool DCmdListenEventsData::rplListen(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const auto values = reply.constFind(c_values);
    // This check has to come first: the iterator is dereferenced below, which is not allowed at
    // the end of the map.
    if (values == reply.constEnd()) {
        D_LOG(critical) << "ERROR: reply does not contain values";
        return false;
    }
    // The type must be exactly a QVariantList. A QStringList is refused too, although toList()
    // could convert it.
    if (values->userType() != QMetaType::QVariantList) {
        D_LOG(critical) << "ERROR: reply does not have the correct format";
        return false;
    }
    return commandUpdateResult(c_values, values->toList());
}

} // namespace ZeltoDevice
