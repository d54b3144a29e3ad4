#pragma once

#include <plugins_management/commands/d_abstract_command.h>

#include <QMap>

namespace QuendoDevice {

/*!
 * "getInfo": asks the driver for the controller's identification block
 * ("deviceInformation") and answers its decoded items as the list
 * "deviceInformation" of five {"id", "name", "value"} maps: controller
 * model, screwdriver model, firmware version, screwdriver serial number
 * and software generation.
 *
 * A recognised block (12, 13 or 17 bytes) also stores the generation
 * ("softwareVersion"), the firmware number ("version") and the controller
 * model ("controllerModel") on the instance, once for its lifetime: they
 * choose the register channels of every later command. An unrecognised
 * block is reported but stores nothing, so one bad answer cannot send a
 * generation-2 controller's writes to the generation-1 registers.
 *
 * The "reference" text picks the screwdriver-model family by the first of
 * its markers "QNTC", "QUENDO", "KORB"; without one the controller model
 * stands for the screwdriver model.
 */
class DCmdGetInfo : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetInfo(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetInfo(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    //! The items decoded from one identification block.
    struct Identification
    {
        bool recognised = false;
        QString controllerModel = QStringLiteral("????");
        QString screwdriverModel = QStringLiteral("????");
        QString version;
        QString screwdriverSerial;
        int softwareGeneration = 1;
        int versionNumber = 0;
    };
    //! Decodes \a block, choosing the screwdriver family by \a reference.
    Identification decode(const QByteArray &block, const QString &reference) const;

private:
    bool rplGetInfodeviceInfo(qulonglong instructionId, const QVariantMap &reply);

    QString m_reference;
    QMap<quint16, QString> m_modelsFamily1;
    QMap<quint16, QString> m_modelsFamily2;
    QMap<quint16, QString> m_modelsFamily3;
};

} // namespace QuendoDevice
