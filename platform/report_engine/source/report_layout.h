#pragma once

#include <report_engine/report_table.h>
#include "report_template.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <functional>

//! A band at its place on a page: its top in millimetres from the top of the printable area.
struct PlacedBand
{
    const ReportBand *band = nullptr;
    qreal top = 0;
    //! The data source and row a detail row shows; empty and -1 elsewhere.
    QString source;
    int row = -1;
    //! How much of the band, from its top, shows: less than its height when it is cut at the page footer.
    qreal visibleHeight = 0;
};

using ReportPageContent = QVector<PlacedBand>;

/*!
 * Cuts a report into pages before anything is painted, so that the page
 * count is known from the first page on.
 *
 * Every page gets the page header at its top and the page footer at its
 * bottom. The report header opens the first page; each detail band follows
 * with one row per row of its source, under its header, and a row that does
 * not fit in what is left of a page opens the next one, where the header is
 * repeated. The report footer closes the last detail. A band taller than a
 * whole page is placed alone on a page and cut where the page footer
 * begins; a detail header that cannot share a page with a row is printed
 * once, not repeated. There is
 * always at least one page.
 *
 * The bands point into \a report, which must outlive the pages.
 */
QVector<ReportPageContent> layoutReport(const ReportTemplate &report, const QHash<QString, ReportTable> &tables,
                                        const std::function<void(const QString &source)> &unknownSource);
