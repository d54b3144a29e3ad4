#include "d_cmd_listenEvents.h"

#include "d_quendo_register.h"
#include <utilities/logging/d_utilities_log.h>
#include "p_device_quendo.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace QuendoDevice {

namespace {

const QString c_values = QStringLiteral("values");
const QString c_eventCountNo = QStringLiteral("eventCountNo");

} // namespace

DCmdListenEvents::DCmdListenEvents(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("listenEventsData"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Return the mesured value on the GPIO pin"));
    declareAResult(c_values, QStringLiteral("vart"),
        QStringLiteral("Recieving events of the connected device and send a notification when the "
                       "value changed"));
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
    const auto *plugin = qobject_cast<PDeviceQuendo *>(parent());
    if (!plugin)
        return false;
    m_versionSuffix = plugin->generationSuffix();
    m_channelId = QStringLiteral("eventData") + m_versionSuffix;
    // Decoding register 0 of an unconfigured block as tightening results
    // would report events that never happened.
    DQuendoRegister block;
    if (!DQuendoRegister::resolve(
            *this, m_channelId, DQuendoRegister::Access::Read, block, DQuendoRegister::Size::Needed))
        return false;
    m_baseRegister = block.address;
    const QVariantMap entries { { QStringLiteral("dataSize"), int(block.size) },
        { QStringLiteral("recurrentInterval"), 100 } };
    if (block.sendToDriver(*this, QStringLiteral("listen"), entries, DReplyCallback(this, &DCmdListenEvents::rplListen))
        == 0)
        return false;
    return true;
}

bool DCmdListenEvents::rplListen(qulonglong, const QVariantMap &reply)
{
    const auto entry = reply.constFind(c_values);
    if (entry == reply.cend()) {
        D_LOG(critical) << "ERROR: Reply does not contain values key";
        return false;
    }
    QVariantList values;
    if (entry->userType() == QMetaType::QVariantList) {
        values = entry->toList();
    } else if (entry->userType() == QMetaType::QVariantMap) {
        const QVariantMap map = entry->toMap();
        const QStringList resultNames = getResultVariableName();
        const QVariant inner = map.contains(c_values) ? map.value(c_values) : map.value(resultNames.value(0));
        if (inner.userType() == QMetaType::QVariantList)
            values = inner.toList();
    } else {
        D_LOG(critical) << "ERROR: Reply data format not managed";
    }

    QVariantMap result;
    const double expected = getInfoFromChannel(m_channelId, QStringLiteral("size"), QMetaType::Double).toDouble();
    if (expected != double(values.size())) {
        D_LOG(critical) << "ERROR: Command returns unwaited number of data :" << values.size() << "expected" << expected
                        << ", receivedData =" << *entry;
    } else {
        result = decodeReading(values);
    }
    return commandUpdateResult(c_values, result.isEmpty() ? QVariant() : QVariant(result));
}

QVariantMap DCmdListenEvents::decodeReading(const QVariantList &values)
{
    const QVariantList keys = getParametersSection(QStringLiteral("parameters"))
                                  .toMap()
                                  .value(QStringLiteral("eventDataKeys") + m_versionSuffix)
                                  .toList();
    QVariantMap result;
    auto store = [&](const QString &name, QVariant value) {
        if (name == c_eventCountNo)
            value = eventMarker(value.toInt());
        result.insert(name, value);
    };
    if (m_versionSuffix.isEmpty()) {
        for (int i = 0; i < values.size(); ++i) {
            if (i >= keys.size()) {
                // A key table shorter than the block leaves its last
                // registers without a name; they are not reported.
                if (!m_unnamedRegistersLogged)
                    D_LOG(critical) << "ERROR: eventDataKeys names" << keys.size() << "of" << values.size()
                                    << "registers, the others are not reported";
                m_unnamedRegistersLogged = true;
                break;
            }
            store(keys.at(i).toString(), values.at(i));
        }
        return result;
    }
    for (const QVariant &key : keys) {
        const QVariantMap description = key.toMap();
        const int start = description.value(QStringLiteral("start_address")).toInt() - m_baseRegister;
        const int end = description.value(QStringLiteral("end_address")).toInt() - m_baseRegister;
        store(description.value(QStringLiteral("parameter_name")).toString(),
            parseModbusValue(values, start, end, description.value(QStringLiteral("type")).toString(), this));
    }
    return result;
}

int DCmdListenEvents::eventMarker(int count)
{
    if (m_lastEventCount == -1 || m_lastEventCount == count) {
        m_lastEventCount = count;
        return -1;
    }
    return count;
}

QVariant DCmdListenEvents::parseModbusValue(
    const QVariantList &values, int start, int end, const QString &type, const QObject *logObject)
{
    if (start < 0 || end < 0 || start >= values.size() || end >= values.size()) {
        D_OBJECT_LOG(critical, logObject) << "ERROR: cannot parse modbus value, index is incorrect";
        return QVariant();
    }
    if (type == QLatin1String("int"))
        return values.at(start);
    if (type == QLatin1String("list"))
        return end < start ? QVariantList() : values.mid(start, end - start + 1);
    if (type == QLatin1String("float")) {
        if (end - start != 1) {
            D_OBJECT_LOG(critical, logObject) << "Erreur : type float nécessite exactement deux registres.";
            return QVariant();
        }
        const quint32 bits = (quint32(quint16(values.at(start).toUInt())) << 16) | quint16(values.at(end).toUInt());
        float number = 0;
        std::memcpy(&number, &bits, sizeof number);
        const float scaled = number * 100.0f;
        // Out of the int32 range (NaN and infinity included) the conversion
        // is undefined: the controller's reading is reported as no value.
        if (!std::isfinite(scaled) || scaled >= 2147483648.0f || scaled < -2147483648.0f) {
            D_OBJECT_LOG(critical, logObject) << "ERROR: float value out of the integer range:" << number;
            return QVariant();
        }
        return qint32(scaled);
    }
    D_OBJECT_LOG(critical, logObject) << "ERROR: modbus type inconnu:" << type;
    return QVariant();
}

} // namespace QuendoDevice
