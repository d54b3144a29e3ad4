#pragma once

#include <QColor>
#include <QHash>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

/*!
 * One drawn element of a band. Geometry is in millimetres from the band's
 * top-left corner; a line runs from the rectangle's top-left to its
 * bottom-right corner.
 */
struct ReportItem
{
    enum class Kind { Text, Image, Line, Rectangle };

    Kind kind = Kind::Text;
    QRectF geometry;
    //! The text of a text item, the image path of an image item; both take placeholders.
    QString content;

    QString fontFamily;
    qreal fontSize = 0;
    bool bold = false;
    bool italic = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;
    //! Shows a JSON text as "key: value" pairs, for recorded result values.
    bool jsonValues = false;
    //! With jsonValues, the keys shown, in this order; every key when empty.
    QStringList jsonKeys;

    QColor color = Qt::black;
    QColor fill; //!< invalid: no fill
    qreal lineWidth = 0; //!< of lines and borders; 0 draws none around a text or a rectangle
    bool keepAspectRatio = true;
};

struct ReportBand
{
    qreal height = 0;
    QVector<ReportItem> items;
};

//! A band printed once per row of a data source, under an optional header repeated on every page it spans.
struct ReportDetail
{
    QString source;
    std::optional<ReportBand> header;
    ReportBand row;
};

//! For each placeholder, a value as recorded and what is printed in its place.
using ReportValueTexts = QHash<QString, QHash<QString, QString>>;

struct ReportTemplate
{
    QPageSize pageSize { QPageSize::A4 };
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins { 10, 10, 10, 10 };

    std::optional<ReportBand> pageHeader;
    std::optional<ReportBand> reportHeader;
    QVector<ReportDetail> details;
    std::optional<ReportBand> reportFooter;
    std::optional<ReportBand> pageFooter;

    //! The folder relative image paths are read from; empty for a template given as text.
    QString baseDirectory;

    /*!
     * The template's texts in other languages: for each language as the
     * template names it ("fr", "fr_FR"), a text item's content or a json
     * key's label as written in the template, and what is printed instead.
     */
    QHash<QString, QHash<QString, QString>> translations;

    /*!
     * What the values of a placeholder print as in other languages: for
     * each language, the placeholder as the items write it
     * ("$V{sequence_status}"), then a value the station records
     * ("DONE") and what is printed in its place ("Terminé").
     */
    QHash<QString, ReportValueTexts> valueTranslations;

    //! The value texts of the language the template was translated into (ReportTranslation::translated()).
    ReportValueTexts valueTexts;

    QPageLayout pageLayout() const
    {
        return QPageLayout(pageSize, orientation, margins, QPageLayout::Millimeter);
    }
    //! The size in millimetres of the area inside the margins, where bands go.
    QSizeF contentSize() const { return pageLayout().paintRect(QPageLayout::Millimeter).size(); }
};
