#pragma once

#include "report_layout.h"
#include "report_text_expander.h"

#include <QHash>
#include <QImage>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class QPaintDevice;

/*!
 * Paints laid-out pages with a painter that is active on a paged device.
 * Template millimetres are turned into the device's own units, so the same
 * pages come out alike on a PDF writer and on a printer of any resolution.
 */
class ReportPagePainter
{
public:
    using UnreadableImageHandler = std::function<void(const QString &path)>;

    /*!
     * Recorded values are written as \a language writes numbers (see
     * ReportTextExpander::formatJsonValues()).
     */
    ReportPagePainter(QPainter &painter, const QPaintDevice &device, const ReportTextExpander &expander,
                      const QString &baseDirectory, const UnreadableImageHandler &unreadableImage,
                      const QLocale &language = QLocale::c());

    void paint(const ReportPageContent &page, int pageNumber, int pageCount);

private:
    //! \a cut, in device units, is where a band cut at the page footer ends.
    void paintItem(const ReportItem &item, qreal bandTop, const ReportContext &context,
                   const std::optional<QRectF> &cut);
    //! The fill and the border of a rectangle or a text box.
    void paintFrame(const ReportItem &item, const QRectF &box);
    void paintText(const ReportItem &item, const QRectF &box, const ReportContext &context);
    void paintImage(const ReportItem &item, const QRectF &box, const ReportContext &context);
    QPen pen(const ReportItem &item) const;
    QRectF toDevice(const QRectF &millimetres) const;
    QImage image(const QString &path);

    QPainter &m_painter;
    const ReportTextExpander &m_expander;
    const QString m_baseDirectory;
    const UnreadableImageHandler m_unreadableImage;
    const QLocale m_language;
    qreal m_unitsPerMmX = 1;
    qreal m_unitsPerMmY = 1;
    QHash<QString, QImage> m_images;
};
