/*
 * Keeps one listening open and publishes what it brings: a reply enters at cbGetListenReply(), is
 * decoded by the derived class's convertValue() and reaches QML through channelsModelChanged().
 * m_listenInstructionId links start and stop, with 0 for no listening. The ReceiverLines functions
 * below hold no state and work without a back-end.
 */
#include <device_panel/be_maintenance_receiver_device.h>

#include <utilities/logging/d_utilities_log.h>

#include <QRegularExpression>

namespace DevicePanel {

BeMaintenanceReceiverDevice::BeMaintenanceReceiverDevice(const QString &className, QObject *parent)
    : DAbstractPluginBackend(className, parent)
{
    connect(this, &DAbstractPluginBackend::abstractBackendInitialized, this,
        &BeMaintenanceReceiverDevice::initBackend, Qt::DirectConnection);
}

BeMaintenanceReceiverDevice::~BeMaintenanceReceiverDevice()
{
    // The derived part, and convertValue() with it, is already destroyed here, so the listening is
    // ended before the rest goes.
    stopListening();
}

void BeMaintenanceReceiverDevice::setConnectionPath(const QString &path)
{
    if (m_connectionPath == path)
        return;
    m_connectionPath = path;
    emit connectionPathChanged();
}

void BeMaintenanceReceiverDevice::initBackend()
{
    if (!element)
        return;
    m_lastValue.clear();
    setDeviceStartListen();
}

void BeMaintenanceReceiverDevice::setDeviceStartListen()
{
    m_listenInstructionId = sendAnInstruction(listenCommand(), QVariantMap(),
        DReplyCallback(this, &BeMaintenanceReceiverDevice::cbGetListenReply), -1);
}

void BeMaintenanceReceiverDevice::stopListening()
{
    // The zero test lets resetBackend() and the destructor both call this, whether or not a
    // listening runs.
    if (m_listenInstructionId == 0)
        return;
    stopTheInstruction(m_listenInstructionId);
    m_listenInstructionId = 0;
}

void BeMaintenanceReceiverDevice::resetBackend()
{
    // The old listening must stop first: setDeviceStartListen() overwrites the one id that can
    // stop it.
    stopListening();
    m_lastValue.clear();
    emit channelsModelChanged();
    if (element)
        setDeviceStartListen();
}

bool BeMaintenanceReceiverDevice::cbGetListenReply(quint64 instructionId, const QVariantMap &reply)
{
    const QString key = replyKey();
    if (!reply.contains(key)) {
        D_LOG(critical) << qUtf8Printable(QStringLiteral("ERROR: No %1 provided for instructionId =").arg(key)) << instructionId;
        return true;
    }
    // The map is replaced whole, so no field of an earlier line survives, and a line decoded to
    // nothing empties the panel.
    m_lastValue = convertValue(reply.value(key));
    emit channelsModelChanged();
    return true;
}

namespace ReceiverLines {

QString shortNumber(double value)
{
    // Large values turn to exponent form: 1234567 gives 1.23457e+06.
    return QString::number(value, 'g', 6);
}

QString textUpToNul(const QByteArray &field)
{
    const int nul = field.indexOf('\0');
    return QString::fromLatin1(nul < 0 ? field : field.left(nul));
}

QVariantMap testerLineToMap(const QByteArray &frame)
{
    if (frame.size() <= 4)
        return {};
    // In "0001 +012.50 N.m = 12:34 01Jan24" the optional fifth group stays empty. A carriage
    // return left at the end would prevent the match.
    static const QRegularExpression line(QStringLiteral(
        "^(\\d{4})\\s+([+-]?\\d+\\.\\d+)\\s+([A-Za-z\\.]+)\\s*([=<>])\\s*([+-]?\\d+\\.\\d+)?\\s+(\\d{2}:\\d{2})\\s+"
        "(\\d{2}[a-zA-Z]{3}\\d{2})$"));
    const QRegularExpressionMatch match = line.match(textUpToNul(frame));
    if (!match.hasMatch()) {
        D_PLAIN_LOG(debug) << "No match found.";
        return {};
    }
    const QString torque = shortNumber(match.captured(2).toDouble()) + QLatin1Char(' ') + match.captured(3);
    return {
        { QStringLiteral("Event number"), match.captured(1) },
        { QStringLiteral("Torque"), torque },
        { QStringLiteral("Sign"), match.captured(4) },
        { QStringLiteral("Execution time"), QString(match.captured(5) + QLatin1Char('s')) },
        { QStringLiteral("Internal date/time"), QString(match.captured(7) + QLatin1Char(' ') + match.captured(6)) },
    };
}

} // namespace ReceiverLines

} // namespace DevicePanel
