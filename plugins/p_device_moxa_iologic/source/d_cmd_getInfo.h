#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace MoxaIoLogicDevice {

/*!
 * "getInfo": the module's identity, read from three blocks of input
 * registers sent at once (model name at 5000, 10 registers; firmware at
 * 5029, 4; MAC address at 5024, 3). The result "deviceInformation" is
 * {"modelName", "softwareVersion" ("V3.2.1 Build20032122"), "serialNumber"
 * (always empty: the module's is not read), "macAddress"
 * ("00:90:E8:0A:1B:2C")}, set once, by whichever decode completes the three,
 * in whatever order the replies come. A reply that cannot be decoded is
 * logged and leaves the command without that result.
 */
class DCmdGetInfo : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetInfo(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetInfo(QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

private:
    bool rplModelName(quint64 instructionId, const QVariantMap &reply);
    bool rplFirmwareInfo(quint64 instructionId, const QVariantMap &reply);
    bool rplMacAddress(quint64 instructionId, const QVariantMap &reply);
    //! Publishes the result once the three decodes are in.
    bool completeWhenDecoded();

    QString m_modelName;
    QString m_version;
    QString m_build;
    QString m_macAddress;
    bool m_modelNameDecoded = false;
    bool m_firmwareDecoded = false;
    bool m_macAddressDecoded = false;
};

} // namespace MoxaIoLogicDevice
