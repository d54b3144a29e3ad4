/*
 * Asks the driver for the identification block and turns its bytes into readable items.
 * executeTheCommand() keeps the reference text in m_reference because the block arrives later, in
 * rplGetInfodeviceInfo(), which passes both to decode(). decode() changes no state and works from
 * the product data and the model tables loaded by the constructor. The reply handler then stores
 * what later commands depend on in the parent plugin and publishes the item list.
 */
#include "d_cmd_getInfo.h"

#include "d_quendo_register.h"
#include <utilities/tools/d_utilities_conversions.h>
#include <utilities/logging/d_utilities_log.h>
#include "p_device_quendo.h"
#include "quendo_product_data.h"

#include <QtGlobal>

namespace QuendoDevice {

namespace {

const QString c_unknown = QStringLiteral("????");

QString twoDigits(uint value)
{
    // Two digits are a minimum width: 7 becomes "07", while 123 stays "123".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QVariantMap item(const QString &id, const char *nameId, const QVariant &value)
{
    // The id stays the same in every language, while the name is translated on each call; code
    // that looks up an item should go by the id.
    return { { QStringLiteral("id"), id }, { QStringLiteral("name"), qtTrId(nameId) },
        { QStringLiteral("value"), value } };
}

} // namespace

DCmdGetInfo::DCmdGetInfo(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getInfo"), parameters, parent)
{
    setDescription(QStringLiteral("Get the connected device information"));
    declareAParameter(QStringLiteral("reference"), QStringLiteral("strg"), QStringLiteral("Channel of the first gpio"),
        QString(QLatin1String("")));
    declareAResult(
        QStringLiteral("deviceInformation"), QStringLiteral("varL"), QStringLiteral("Return device information"));
    const QuendoProductData &data = QuendoProductData::instance();
    // Loaded here rather than on execution, because decode() is public and needs the tables even
    // when the command was never started.
    m_modelsFamily1 = data.screwdriverModels(QStringLiteral("QNTC"));
    m_modelsFamily2 = data.screwdriverModels(QStringLiteral("QUENDO"));
    m_modelsFamily3 = data.screwdriverModels(QStringLiteral("KORB"));
}

DCmdGetInfo::DCmdGetInfo(QObject *parent)
    : DCmdGetInfo(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetInfo::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetInfo>(new DCmdGetInfo(parameters, parent()));
}

bool DCmdGetInfo::executeTheCommand()
{
    // Started first: a command that cannot start sends nothing down.
    if (!commandExecute())
        return false;
    m_reference = getParameterValue(QStringLiteral("reference")).toString();
    const quint64 id = addInstruction(QStringLiteral("driver"), QStringLiteral("deviceInformation"), QVariantMap(),
        3000, DReplyCallback(this, &DCmdGetInfo::rplGetInfodeviceInfo));
    if (id == 0)
        return false;
    return true;
}

DCmdGetInfo::Identification DCmdGetInfo::decode(const QByteArray &block, const QString &reference) const
{
    Identification result;
    const int length = block.size();
    if (length != 12 && length != 13 && length != 17)
        return result;
    result.recognised = true;
    const QuendoProductData &data = QuendoProductData::instance();
    const quint16 controllerCode = convByteArrayToUInt16(block, 2);
    const quint16 modelKey = convByteArrayToUInt16(block, 4);
    const quint16 version = convByteArrayToUInt16(block, 6);
    const uint s8 = convByteArrayToUInt08(block, 8);
    const uint s9 = convByteArrayToUInt08(block, 9);
    const uint s10 = convByteArrayToUInt08(block, 10);
    const uint s11 = convByteArrayToUInt08(block, 11);

    // A 17-byte block names its model through byte 10, and only when the controller code is 1. The
    // shorter blocks are looked up by length and code together, so one code can stand for
    // different models.
    if (length == 17)
        result.controllerModel = controllerCode == 1 ? data.familyPrefix(quint8(s10)) : c_unknown;
    else
        result.controllerModel = data.controllerModel(length, controllerCode);

    // The 12-byte form has its own layout: bytes 11, 10, 9, 8 with values 21, 3, 1, 44 give
    // "21.03.0300", as 1 * 256 + 44 = 300. The other lengths join bytes 12 down to 8 without
    // separators.
    if (length == 12) {
        result.screwdriverSerial = twoDigits(s11) + QLatin1Char('.') + twoDigits(s10) + QLatin1Char('.')
            + QStringLiteral("%1").arg(s9 * 256 + s8, 4, 10, QLatin1Char('0'));
    } else {
        const uint s12 = convByteArrayToUInt08(block, 12);
        result.screwdriverSerial = twoDigits(s12) + twoDigits(s11) + twoDigits(s10) + twoDigits(s9) + twoDigits(s8);
    }
    // The number packs three parts: 4012 gives 4, then (12 / 10) = 1 padded to "01", then 2, so
    // "4.01.2". It is generation 2, because generation 1 ends at 3999.
    result.version
        = QStringLiteral("%1.%2.%3").arg(version / 1000).arg(twoDigits((version % 1000) / 10)).arg(version % 10);
    result.softwareGeneration = version < 4000 ? 1 : 2;
    result.versionNumber = version;

    const QMap<quint16, QString> *family = nullptr;
    if (reference.contains(QLatin1String("QNTC")))
        family = &m_modelsFamily1;
    else if (reference.contains(QLatin1String("QUENDO")))
        family = &m_modelsFamily2;
    else if (reference.contains(QLatin1String("KORB")))
        family = &m_modelsFamily3;
    result.screwdriverModel = family ? family->value(modelKey, c_unknown) : result.controllerModel;
    return result;
}

bool DCmdGetInfo::rplGetInfodeviceInfo(qulonglong, const QVariantMap &reply)
{
    const auto information = reply.constFind(QStringLiteral("deviceInformation"));
    // Without the block no result is set, yet the reply counts as handled.
    if (information == reply.cend())
        return true;
    const QByteArray block = information->toMap().value(QStringLiteral("info")).toByteArray();
    const Identification identity = decode(block, m_reference);

    auto *plugin = qobject_cast<PDeviceQuendo *>(parent());
    if (!plugin)
        D_LOG(critical) << "DCmdGetInfo::rplGetInfodeviceInfo: parent is not PDeviceQuendo";
    else if (identity.recognised) {
        plugin->setProperty(QStringLiteral("softwareVersion"), identity.softwareGeneration, false);
        plugin->setProperty(QStringLiteral("version"), identity.versionNumber, false);
        plugin->setProperty(QStringLiteral("controllerModel"), identity.controllerModel, false);
    }

    // Built even when the block was not recognised or the parent is not the plugin, so the caller
    // still gets five items, with the defaults where nothing was decoded.
    const QVariantList items {
        //% "Controller model"
        item(QStringLiteral("controllerModel"), QT_TRID_NOOP("DCmdGetInfo_Controller_model"), identity.controllerModel),
        //% "Screwdriver model"
        item(QStringLiteral("screwdriverModel"), QT_TRID_NOOP("DCmdGetInfo_Screwdriver_model"),
            identity.screwdriverModel),
        item(QStringLiteral("version"), QT_TRID_NOOP("DCmdGetInfo_Version"), identity.version),
        //% "Screwdriver S/N"
        item(QStringLiteral("screwdriverSN"), QT_TRID_NOOP("DCmdGetInfo_Screwdriver_S_N"), identity.screwdriverSerial),
        //% "Software version"
        item(QStringLiteral("softwareVersion"), QT_TRID_NOOP("DCmdGetInfo_Software_version"),
            identity.softwareGeneration),
    };
    return commandUpdateResult(QStringLiteral("deviceInformation"), items);
}

} // namespace QuendoDevice
