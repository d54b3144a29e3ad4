#include "report_layout.h"

namespace {

class PageFlow
{
public:
    explicit PageFlow(const ReportTemplate &report)
        : m_report(report),
          m_bodyTop(report.pageHeader ? report.pageHeader->height : 0),
          m_bodyBottom(report.contentSize().height() - (report.pageFooter ? report.pageFooter->height : 0))
    {
        openPage();
    }

    bool isPageEmpty() const { return m_cursor <= m_bodyTop; }
    bool fits(qreal height) const { return m_cursor + height <= m_bodyBottom; }
    bool fitsOnEmptyPage(qreal height) const { return m_bodyTop + height <= m_bodyBottom; }

    //! Places \a band below the last one, on a new page when it does not fit.
    void place(const ReportBand &band, const QString &source = QString(), int row = -1)
    {
        if (!fits(band.height) && !isPageEmpty())
            nextPage();
        // A band taller than what is left even of an empty page is cut at the page footer.
        const qreal visible = qMin(band.height, m_bodyBottom - m_cursor);
        m_pages.last().append({ &band, m_cursor, source, row, visible });
        m_cursor += band.height;
    }

    void nextPage()
    {
        closePage();
        openPage();
    }

    QVector<ReportPageContent> finish()
    {
        closePage();
        return m_pages;
    }

private:
    void openPage()
    {
        m_pages.append(ReportPageContent());
        if (m_report.pageHeader)
            m_pages.last().append({ &*m_report.pageHeader, 0, QString(), -1, m_report.pageHeader->height });
        m_cursor = m_bodyTop;
    }

    void closePage()
    {
        if (m_report.pageFooter)
            m_pages.last().append({ &*m_report.pageFooter, m_bodyBottom, QString(), -1, m_report.pageFooter->height });
    }

    const ReportTemplate &m_report;
    const qreal m_bodyTop;
    const qreal m_bodyBottom;
    qreal m_cursor = 0;
    QVector<ReportPageContent> m_pages;
};

} // namespace

QVector<ReportPageContent> layoutReport(const ReportTemplate &report, const QHash<QString, ReportTable> &tables,
                                        const std::function<void(const QString &source)> &unknownSource)
{
    PageFlow flow(report);
    if (report.reportHeader)
        flow.place(*report.reportHeader);

    for (const ReportDetail &detail : report.details) {
        const auto table = tables.constFind(detail.source);
        if (table == tables.constEnd()) {
            if (unknownSource)
                unknownSource(detail.source);
            continue;
        }
        const qreal headerHeight = detail.header ? detail.header->height : 0;
        // A header that cannot share a page with a row would only fill pages of its own if repeated.
        const bool repeatHeader = detail.header && flow.fitsOnEmptyPage(headerHeight + detail.row.height);
        bool headerDue = detail.header.has_value();
        for (int row = 0; row < table->rowCount(); ++row) {
            // The header never stays alone at the foot of a page.
            if (headerDue && !flow.fits(headerHeight + detail.row.height) && !flow.isPageEmpty())
                flow.nextPage();
            if (headerDue)
                flow.place(*detail.header);
            headerDue = false;
            if (!flow.fits(detail.row.height) && !flow.isPageEmpty()) {
                flow.nextPage();
                if (repeatHeader)
                    flow.place(*detail.header);
            }
            flow.place(detail.row, detail.source, row);
        }
    }

    if (report.reportFooter)
        flow.place(*report.reportFooter);
    return flow.finish();
}
