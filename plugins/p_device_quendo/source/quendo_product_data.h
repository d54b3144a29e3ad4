#pragma once

#include <QMap>
#include <QString>

namespace QuendoDevice {

/*!
 * The Quendo product tables that identification needs: controller model
 * names by identification-block layout and controller code, the family
 * prefixes of the 17-byte layout, and the screwdriver models of each
 * family marker ("QNTC", "QUENDO", "KORB") by model key.
 *
 * They are data, not code: the rows come from the resource
 * ":/plgn_device_quendo/quendo_product_data.json", read once, so an
 * installation replaces the file and not the program. The rows shipped
 * there are neutral stand-ins with the keys and sizes the lookups expect.
 */
class QuendoProductData
{
public:
    //! The tables, read on first use.
    static const QuendoProductData &instance();

    //! The controller model of \a code in a block of \a blockLength bytes (12 or 13); "????" when none.
    QString controllerModel(int blockLength, quint16 code) const;
    //! The prefix of family code \a familyCode of the 17-byte layout; empty when none.
    QString familyPrefix(quint8 familyCode) const;
    //! The screwdriver models of the family \a marker, by model key; empty for an unknown marker.
    QMap<quint16, QString> screwdriverModels(const QString &marker) const;

private:
    QuendoProductData();

    QMap<int, QMap<quint16, QString>> m_controllerModels;
    QMap<quint8, QString> m_familyPrefixes;
    QMap<QString, QMap<quint16, QString>> m_screwdriverModels;
};

} // namespace QuendoDevice
