/*
 * Loads the product tables from one JSON resource and answers lookups in them. The first call of
 * instance() builds the one object, whose constructor reads the resource; after that the tables
 * are only read, by const methods that add nothing, so threads can share them without a lock.
 */
#include "quendo_product_data.h"
#include <utilities/json/json_tools.h>

#include <utilities/logging/d_utilities_log.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace QuendoDevice {

namespace {

const QString c_unknown = QStringLiteral("????");

//! {"<number>": "<text>"} as a table; keys that are no 16-bit number are dropped.
QMap<quint16, QString> numberedTexts(const QJsonObject &object)
{
    QMap<quint16, QString> table;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        bool numeric = false;
        const uint key = it.key().toUInt(&numeric);
        // The range test keeps keys from colliding: cast to 16 bits, 70000 would land on 4464.
        if (numeric && key <= 0xFFFF)
            table.insert(quint16(key), it.value().toString());
    }
    return table;
}

} // namespace

const QuendoProductData &QuendoProductData::instance()
{
    // Instances of several threads identify their controllers; a function
    // static is built once, whoever asks first.
    static const QuendoProductData data;
    return data;
}

QuendoProductData::QuendoProductData()
{
    QFile file(QStringLiteral(":/plgn_device_quendo/quendo_product_data.json"));
    // On failure the tables stay empty and lookups give their no-match answers; as the object is
    // built once, the resource is not tried again.
    if (!file.open(QIODevice::ReadOnly)) {
        D_LOG(critical) << "ERROR: Failure to open the Quendo product data" << file.fileName();
        return;
    }
    const QJsonObject root = JsonTools::parseDocument(file.readAll()).object();
    m_controllerModels.insert(12, numberedTexts(root.value(QStringLiteral("controllerModels12")).toObject()));
    m_controllerModels.insert(13, numberedTexts(root.value(QStringLiteral("controllerModels13")).toObject()));
    const QMap<quint16, QString> prefixes = numberedTexts(root.value(QStringLiteral("familyPrefixes")).toObject());
    for (auto it = prefixes.cbegin(); it != prefixes.cend(); ++it) {
        // Family codes are one byte; a key of 256 would otherwise be stored as 0.
        if (it.key() <= 0xFF)
            m_familyPrefixes.insert(quint8(it.key()), it.value());
    }
    const QJsonObject families = root.value(QStringLiteral("screwdriverModels")).toObject();
    for (auto it = families.constBegin(); it != families.constEnd(); ++it)
        m_screwdriverModels.insert(it.key(), numberedTexts(it.value().toObject()));
}

QString QuendoProductData::controllerModel(int blockLength, quint16 code) const
{
    return m_controllerModels.value(blockLength).value(code, c_unknown);
}

QString QuendoProductData::familyPrefix(quint8 familyCode) const
{
    return m_familyPrefixes.value(familyCode);
}

QMap<quint16, QString> QuendoProductData::screwdriverModels(const QString &marker) const
{
    return m_screwdriverModels.value(marker);
}

} // namespace QuendoDevice
