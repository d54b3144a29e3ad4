/*
 * Reads the registers of one preset and returns them under names taken from the element's
 * configuration. executeTheCommand() works out where the preset's block lies and sends a single
 * read; receivePresetRegisters() unpacks the reply, checks its length and hands it to one of two
 * decoders. The generation suffix, fetched from the device at the start and kept in
 * m_versionSuffix, selects the channels, the key table and the decoder, so request and reply use
 * the same layout.
 */
#include "d_cmd_getPresetData.h"

#include "d_cmd_listenEvents.h"
#include "d_quendo_register.h"
#include <utilities/logging/d_utilities_log.h>
#include "p_device_quendo.h"

namespace QuendoDevice {

namespace {

const QString c_presetData = QStringLiteral("presetData");
const QString c_preset = QStringLiteral("preset");
const QString c_values = QStringLiteral("values");
const QString c_size = QStringLiteral("size");
const int c_driverTimeoutMs = 3000;
const int c_lastRegister = 65535;

} // namespace

DCmdGetPresetData::DCmdGetPresetData(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getPresetData"), parameters, parent)
{
    setDescription(QStringLiteral("Return the mesured value on GPIO pins"));
    declareAParameter(c_preset, QStringLiteral("int"), QStringLiteral("Channel of the first gpio"),
        QString(QLatin1String("")));
    declareAResult(c_presetData, QStringLiteral("varM"), QStringLiteral("Return event data values"));
}

DCmdGetPresetData::DCmdGetPresetData(QObject *parent)
    : DCmdGetPresetData(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetPresetData::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetPresetData>(new DCmdGetPresetData(parameters, parent()));
}

bool DCmdGetPresetData::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const auto *device = qobject_cast<PDeviceQuendo *>(parent());
    if (!device) {
        D_LOG(critical) << "ERROR: failure to get device pointer";
        return false;
    }
    // Kept in a member because the reply handler needs it again to find the matching key table and
    // block size.
    m_versionSuffix = device->generationSuffix();

    bool sizeOk = false;
    // "size" has two meanings here: on the "currentPreset" channel it is the number of registers
    // in one preset, on the "presets" channel below it is the number of presets.
    const QVariant sizeValue = getInfoFromChannel(QStringLiteral("currentPreset") + m_versionSuffix, c_size, QMetaType::Int);
    const int blockSize = sizeValue.toInt(&sizeOk);
    if (!sizeValue.isValid() || !sizeOk) {
        D_LOG(critical) << "ERROR: failure to get current preset size value";
        return false;
    }

    const QVariant presetValue = getParameterValue(c_preset);
    bool presetOk = false;
    const int preset = presetValue.toInt(&presetOk);
    // Presets count from 1; zero and negative numbers would give a first register below 1.
    if (!presetOk || preset <= 0) {
        D_LOG(critical) << "ERROR: failure to get preset value:" << presetValue;
        return false;
    }

    const QString presetsChannel = QStringLiteral("presets") + m_versionSuffix;
    const int presetCount = getInfoFromChannel(presetsChannel, c_size, QMetaType::Int, 0).toInt();
    if (preset > presetCount) {
        // Nothing to read: the empty map is the whole answer.
        commandUpdateResult(c_presetData, QVariantMap());
        bool done = false;
        // No instruction was sent, so no reply would ever end the command; it is finished here and
        // still counts as successful.
        commandFinish(done);
        return true;
    }

    // Blocks follow each other from register 1: preset 3 with 20 registers covers (3 - 1) * 20 + 1
    // = 41 to 60. The 64-bit type keeps a large preset number from overflowing before the limit is
    // tested: preset 2000 with 40 registers would end at 80000 and is refused.
    const qint64 first = qint64(preset - 1) * blockSize + 1;
    const qint64 last = first + blockSize - 1;
    // A negative block size needs its own test, since it would make the last register small enough
    // to pass the limit.
    if (blockSize < 0 || last > c_lastRegister) {
        D_LOG(critical) << "ERROR: preset" << preset << "with a block of" << blockSize
                        << "registers ends past register" << c_lastRegister << ": nothing read";
        return false;
    }
    m_presetRegister = quint16(first);
    const QString registerType = getInfoFromChannel(presetsChannel, QStringLiteral("readRegisterType"),
        QMetaType::QString).toString();
    const quint64 id = addInstruction(QStringLiteral("driver"), QStringLiteral("read"),
        { { QStringLiteral("register"), int(m_presetRegister) }, { QStringLiteral("dataSize"), blockSize },
            { QStringLiteral("registerType"), registerType } },
        c_driverTimeoutMs, DReplyCallback(this, &DCmdGetPresetData::receivePresetRegisters));
    return id != 0;
}

bool DCmdGetPresetData::receivePresetRegisters(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.contains(c_values))
        return true;
    const QVariant received = reply.value(c_values);
    QVariantList values;
    if (received.userType() == QMetaType::QVariantList) {
        // The values may come directly as a list or one level deeper in a map, under "values" or
        // else under the first declared result name. In another format the list stays empty and
        // the length check below deals with it.
        values = received.toList();
    } else if (received.userType() == QMetaType::QVariantMap) {
        const QVariantMap map = received.toMap();
        const QStringList resultNames = getResultVariableName();
        const QVariant inner = map.contains(c_values) ? map.value(c_values)
                                                      : map.value(resultNames.isEmpty() ? c_presetData : resultNames.first());
        if (inner.userType() == QMetaType::QVariantList)
            values = inner.toList();
    } else {
        D_LOG(critical) << "ERROR: Reply data format not managed";
    }

    const QVariantMap section = getParametersSection(QStringLiteral("parameters")).toMap();
    const QVariantList keys = section.value(QStringLiteral("presetDataKeys") + m_versionSuffix).toList();
    const double expected
        = getInfoFromChannel(QStringLiteral("currentPreset") + m_versionSuffix, c_size, QMetaType::Double).toDouble();
    // A block of the wrong length would give values to the wrong names, so it is dropped whole and
    // no result is set.
    if (values.size() != expected) {
        D_LOG(critical) << "ERROR: Command returns unwaited number of data :" << values.size() << "expected" << expected
                        << ", receivedData =" << received;
        return true;
    }

    // The two forms differ in depth: without a suffix the block sits inside a further "presetData"
    // map, with a suffix the parameters stand directly in the result. Only the second can be
    // empty, when the key table has no entries, and then nothing is published.
    const QVariantMap parameters = m_versionSuffix.isEmpty()
        ? QVariantMap { { c_presetData, decodeRegisterNames(values, keys, int(expected)) } }
        : decodePresetParameters(values, keys);
    if (parameters.isEmpty())
        return true;
    return commandUpdateResult(c_presetData, parameters);
}

QVariantMap DCmdGetPresetData::decodeRegisterNames(const QVariantList &values, const QVariantList &keys, int expected) const
{
    // The 0 remains unless the key table itself names a register "preset", whose value then
    // replaces it.
    QVariantMap block { { c_preset, 0 } };
    if (keys.size() < expected) {
        D_LOG(critical) << "ERROR: presetDataKeys" + m_versionSuffix << "names" << keys.size() << "of the" << expected
                        << "registers of a preset: the registers past its end are left out";
    }
    // Names and values are paired by position. With 20 registers and 18 names, the last two values
    // are dropped; surplus names are ignored. The caller has already matched the number of values
    // to the expected count, which keeps values.at(i) within the list.
    for (int i = 0; i < expected && i < keys.size(); ++i)
        block.insert(keys.at(i).toString(), values.at(i));
    return block;
}

QVariantMap DCmdGetPresetData::decodePresetParameters(const QVariantList &values, const QVariantList &keys) const
{
    QVariantMap parameters;
    for (const QVariant &key : keys) {
        const QVariantMap description = key.toMap();
        const int start = description.value(QStringLiteral("start_address")).toInt();
        const int end = description.value(QStringLiteral("end_address")).toInt();
        // Addresses in the table count from 1 within the preset's block, while the list counts
        // from 0: addresses 3 and 4 are passed as 2 and 3. The same table therefore serves each
        // preset. If two entries share a name, the later one replaces the earlier.
        parameters.insert(description.value(QStringLiteral("parameter_name")).toString(),
            DCmdListenEvents::parseModbusValue(
                values, start - 1, end - 1, description.value(QStringLiteral("type")).toString(), this));
    }
    return parameters;
}

} // namespace QuendoDevice
