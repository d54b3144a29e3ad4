#include "d_pdf_document.h"

#include "d_utilities_files.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QStandardPaths>

#include <poppler-qt5.h>

#include <memory>

DPdfDocument::DPdfDocument(QObject *parent)
    : QObject(parent)
{
}

DPdfDocument::~DPdfDocument() = default;

bool DPdfDocument::load(const QString &path)
{
    close();
    std::unique_ptr<Poppler::Document> document(Poppler::Document::load(path));
    if (!document || document->isLocked())
        return false;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    m_document.reset(document.release());
    m_filePath = path;
    emit statusChanged();
    emit pageChanged();
    return true;
}

void DPdfDocument::close()
{
    const bool wasLoaded = isLoaded();
    m_document.reset();
    m_filePath.clear();
    const bool pageMoved = m_pageIndex != 0;
    m_pageIndex = 0;
    if (wasLoaded)
        emit statusChanged();
    if (wasLoaded || pageMoved)
        emit pageChanged();
}

bool DPdfDocument::isLoaded() const
{
    return !m_document.isNull();
}

QString DPdfDocument::filePath() const
{
    return m_filePath;
}

int DPdfDocument::pageCount() const
{
    return m_document ? m_document->numPages() : 0;
}

int DPdfDocument::pageNumber() const
{
    return m_pageIndex;
}

void DPdfDocument::setPageNumber(int pageIndex)
{
    if (pageIndex == m_pageIndex)
        return;
    m_pageIndex = pageIndex;
    emit pageChanged();
}

double DPdfDocument::resolution() const
{
    return m_resolution;
}

void DPdfDocument::setResolution(double dotsPerInch)
{
    if (dotsPerInch <= 0.0 || qFuzzyCompare(dotsPerInch, m_resolution))
        return;
    m_resolution = dotsPerInch;
    emit pageChanged();
}

QImage DPdfDocument::page() const
{
    if (!m_document || m_pageIndex < 0 || m_pageIndex >= m_document->numPages())
        return QImage();
    const std::unique_ptr<Poppler::Page> page(m_document->page(m_pageIndex));
    if (!page)
        return QImage();
    return page->renderToImage(m_resolution, m_resolution);
}

QString DPdfDocument::saveToImage()
{
    const QImage image = page();
    if (image.isNull())
        return QString();
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (!QDir().mkpath(directory))
        return QString();
    const QString path = QDir(directory).filePath(getFileNameWithPageNumber(m_filePath, m_pageIndex));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        file.cancelWriting();
        return QString();
    }
    return commitSaveFile(file) ? path : QString();
}

QString DPdfDocument::getFileNameWithPageNumber(const QString &pdfName, int pageIndex)
{
    QString base = QFileInfo(pdfName).fileName();
    const QString suffix = QStringLiteral(".pdf");
    if (base.endsWith(suffix, Qt::CaseInsensitive))
        base.chop(suffix.size());
    return base + QStringLiteral("_page_") + QString::number(pageIndex + 1) + QStringLiteral(".png");
}
