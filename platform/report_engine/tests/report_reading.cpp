/*
 * Reads a PDF back for the tests, as text through the poppler library or as an image through the
 * pdftoppm program.
 */
#include "report_reading.h"

#include <utilities/processes/d_process_runner.h>

#include <poppler-qt5.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace ReportReading {

QStringList pageTexts(const QString &path)
{
    const std::unique_ptr<Poppler::Document> document(Poppler::Document::load(path));
    if (!document || document->isLocked())
        return {};
    QStringList texts;
    for (int index = 0; index < document->numPages(); ++index) {
        const std::unique_ptr<Poppler::Page> page(document->page(index));
        // A null rectangle asks for the whole page. A page that fails to load adds an empty text,
        // so list indexes still match pages.
        texts.append(page ? page->text(QRectF()) : QString());
    }
    return texts;
}

QImage renderPage(const QString &path, int pageNumber, int dotsPerInch)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    const QString prefix = folder.filePath(QStringLiteral("page"));
    const QString page = QString::number(pageNumber);
    const DProcessResult result = DProcessRunner().run(
        QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QString::number(dotsPerInch), QStringLiteral("-f"), page, QStringLiteral("-l"), page,
          QStringLiteral("-png"), QStringLiteral("-singlefile"), path, prefix },
        20000);
    if (!result.succeeded())
        return {};
    // With -singlefile the name is the prefix plus ".png", without a page number. The image is
    // loaded before the folder is deleted on return.
    return QImage(prefix + QStringLiteral(".png"));
}

} // namespace ReportReading
