#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace QuendoDevice {

/*!
 * "getPresetData": reads one preset's block of registers from the
 * controller and reports the preset's parameters by name as "presetData".
 *
 * Nothing of the register map is built in. The element's configuration,
 * chosen by the controller's generation (the suffix of
 * PDeviceQuendo::generationSuffix()), gives the block size (channel
 * "currentPreset<s>", field "size"), the number of presets and the
 * register type (channel "presets<s>", fields "size" and
 * "readRegisterType"), and the meaning of each register (the entry
 * "presetDataKeys<s>" of the "parameters" section):
 * - a generation-1 controller lists one parameter name per register;
 * - later ones describe each parameter by "parameter_name",
 *   "start_address" and "end_address" (counted from 1 within the block)
 *   and "type": "int" (the first register), "list" (every register of the
 *   span) or "float" (two registers holding an IEEE 754 single, reported
 *   in hundredths).
 *
 * A preset beyond the controller's number of presets gives an empty map
 * and reads nothing. A block that would end past register 65535 is
 * refused: it would wrap onto another preset's registers.
 */
class DCmdGetPresetData : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetPresetData(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetPresetData(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    /*!
     * The parameters of a later-generation block \a values, by the
     * descriptions \a keys; a parameter that cannot be decoded is present
     * with no value (DCmdListenEvents::parseModbusValue() decodes and logs).
     */
    QVariantMap decodePresetParameters(const QVariantList &values, const QVariantList &keys) const;
    bool receivePresetRegisters(quint64 instructionId, const QVariantMap &reply);
    //! The generation-1 block: one name of \a keys per register of \a values.
    QVariantMap decodeRegisterNames(const QVariantList &values, const QVariantList &keys, int expected) const;

    QString m_versionSuffix;
    quint16 m_presetRegister = 0;
};

} // namespace QuendoDevice
