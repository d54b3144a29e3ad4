/*
 * Starts a recurring "listen" in the driver for one channel and turns each reply into a partial
 * result. The channel name is kept between the two steps, because each reply is checked against
 * that channel's size. The reply callback accepts a bare list or a map that wraps one, and brings
 * both to the same list before the check.
 */
#include "d_cmd_listenEvents.h"

#include <modbus_io_device/d_modbus_io_channels.h>
#include <utilities/logging/d_utilities_log.h>

namespace TessaroDevice {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_values = QStringLiteral("values");
const QString c_size = QStringLiteral("size");
constexpr int c_listenTimeoutMs = 3000;
constexpr int c_pollingIntervalMs = 100;

} // namespace

DCmdListenEvents::DCmdListenEvents(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("listenEvents"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Return the mesured value on the GPIO pin"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Channel name"), QString());
    declareAResult(c_values, QStringLiteral("vart"),
        QStringLiteral("Return 0 or 1 for digital IO and a 16 bits unsigned interger for analog IO"));
}

DCmdListenEvents::DCmdListenEvents(QObject *parent)
    : DCmdListenEvents(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdListenEvents::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdListenEvents>(new DCmdListenEvents(parameters, parent()));
}

bool DCmdListenEvents::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Kept in a member because readings arrive after this method has returned; rplListen() needs
    // the name to look up the expected size.
    m_channel = getParameterValue(c_channel).toString();
    // Unknown, the channel would listen to no table: no reading, ever.
    if (!ModbusIoDevice::hasChannel(*this, m_channel)) {
        D_LOG(critical) << "ERROR: Channel not found in the channel table:" << m_channel;
        return false;
    }
    const quint16 size = ModbusIoDevice::channelRegister(*this, m_channel, c_size);
    QVariantMap parameters = ModbusIoDevice::readParameters(*this, m_channel);
    // A listen needs at least one item: a size of 0 asks for 1, a size of 4 asks for 4. Inserting
    // after readParameters() replaces any value already stored under these keys.
    parameters.insert(QStringLiteral("dataSize"), size == 0 ? 1 : int(size));
    parameters.insert(QStringLiteral("recurrentInterval"), c_pollingIntervalMs);
    return addInstruction(QStringLiteral("driver"), QStringLiteral("listen"), parameters, c_listenTimeoutMs,
               DReplyCallback(this, &DCmdListenEvents::rplListen))
        != 0;
}

bool DCmdListenEvents::rplListen(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.contains(c_values)) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        return false;
    }
    // The first declared result name, or "values" when the list of names is empty.
    const QString resultName = getResultVariableName().value(0, c_values);
    const QVariant entry = reply.value(c_values);
    // Stays empty when the reply holds no list; for a channel with a non-zero size, the count
    // check below then drops the reading.
    QVariantList values;
    if (entry.userType() == QMetaType::QVariantMap) {
        const QVariantMap wrapped = entry.toMap();
        const QVariant parameters = wrapped.value(QStringLiteral("parameters"));
        // Replaces the stored name before the size is looked up, so this reading is already
        // checked against the channel it names, and so are later ones that name none.
        if (parameters.userType() == QMetaType::QVariantMap && parameters.toMap().contains(c_channel))
            m_channel = parameters.toMap().value(c_channel).toString();
        // In a wrapped reply the key "values" wins; the result name is tried only when that key is
        // absent.
        const QVariant list = wrapped.contains(c_values) ? wrapped.value(c_values) : wrapped.value(resultName);
        if (list.userType() == QMetaType::QVariantList)
            values = list.toList();
    } else if (entry.userType() == QMetaType::QVariantList) {
        values = entry.toList();
    } else {
        D_LOG(critical) << "ERROR: Reply data format not managed";
    }
    const double size = getInfoFromChannel(m_channel, c_size, QMetaType::Double).toDouble();
    // A size of 0 switches the check off, and any count passes. With a size of 4, a reading of 3
    // values is dropped and one of 4 goes on.
    if (size != 0 && values.size() != size) {
        D_LOG(critical) << "ERROR: Command returns unwaited number of data :" << values.size() << "expected" << size
                        << ", receivedData =" << entry;
        // Taken and dropped: handed on, a reading of the wrong size would reach the caller as a change.
        return true;
    }
    // The list is wrapped in a map under the result name: a reading of 0 and 1 is handed on as
    // {"values": [0, 1]}.
    return commandUpdateResult(c_values, QVariantMap { { resultName, values } });
}

} // namespace TessaroDevice
