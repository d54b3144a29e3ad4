#include <pdfdoclib/d_pdf_document.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

#include <poppler-qt5.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcPdfDocument, "station.pdfdoc")

QMutex s_fileProbeLock;

DPdfDocument::FileProbe &fileProbeLocked()
{
    static DPdfDocument::FileProbe probe;
    return probe;
}

DPdfDocument::FileReader &fileReaderLocked()
{
    static DPdfDocument::FileReader reader;
    return reader;
}

DPdfDocument::FileLoader &fileLoaderLocked()
{
    static DPdfDocument::FileLoader loader;
    return loader;
}

DPdfDocument::FileAnswer lookAtFile(const QString &path)
{
    DPdfDocument::FileProbe probe;
    bool reading = false;
    {
        QMutexLocker locker(&s_fileProbeLock);
        probe = fileProbeLocked();
        reading = bool(fileReaderLocked());
    }
    if (probe)
        return probe(path);
    // A bounded reader looks at the file itself; a look here would not be bounded.
    if (reading)
        return DPdfDocument::FilePresent;
    return QFileInfo(path).isFile() ? DPdfDocument::FilePresent : DPdfDocument::FileAbsent;
}

DPdfDocument::FileAnswer readFile(const QString &path, QByteArray *contents)
{
    DPdfDocument::FileReader reader;
    {
        QMutexLocker locker(&s_fileProbeLock);
        reader = fileReaderLocked();
    }
    if (reader)
        return reader(path, contents);
    QFile file(path);
    // Read by the file's size: a read sized by the bound would hold that much memory for every document shown.
    if (!file.open(QIODevice::ReadOnly) || file.size() > DPdfDocument::c_maximumFileSize)
        return DPdfDocument::FileAbsent;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.size() > DPdfDocument::c_maximumFileSize)
        return DPdfDocument::FileAbsent;
    *contents = bytes;
    return DPdfDocument::FilePresent;
}

/*!
 * The text of the translation identifier \a id with its places "%1", "%2"
 * and "%3" filled from \a values (one to three) in one pass, so that a
 * value holding "%2" stays as it is. Without a translation loaded the text
 * is its identifier, which has no places: the values follow it then, so
 * that none is lost.
 */
QString filled(const char *id, const QStringList &values)
{
    const QString text = qtTrId(id);
    if (!text.contains(QLatin1String("%1")))
        return (QStringList(text) + values).join(QLatin1Char(' '));
    switch (values.size()) {
    case 0:
        return text;
    case 1:
        return text.arg(values.at(0));
    case 2:
        return text.arg(values.at(0), values.at(1));
    default:
        return text.arg(values.at(0), values.at(1), values.value(2));
    }
}

// Puts a finished picture in place. A write that failed while the last
// buffered bytes went out (a full disk) leaves no picture behind: the
// flush is checked before the commit, whose own close would not say so.
bool commitPicture(QSaveFile &file)
{
    if (!file.flush()) {
        file.cancelWriting();
        file.commit(); // drops the new file
        return false;
    }
    return file.commit();
}

} // namespace

void DPdfDocument::setFileProbe(FileProbe probe)
{
    QMutexLocker locker(&s_fileProbeLock);
    fileProbeLocked() = std::move(probe);
}

void DPdfDocument::setFileReader(FileReader reader)
{
    QMutexLocker locker(&s_fileProbeLock);
    fileReaderLocked() = std::move(reader);
}

void DPdfDocument::setFileLoader(FileLoader loader)
{
    QMutexLocker locker(&s_fileProbeLock);
    fileLoaderLocked() = std::move(loader);
}

DPdfDocument::DPdfDocument(QObject *parent)
    : QObject(parent)
{
}

DPdfDocument::~DPdfDocument() = default;

bool DPdfDocument::load(const QString &path)
{
    close();
    // A report on a share whose server went away: the look is bounded, and
    // the document is not read while it stays silent.
    const FileAnswer file = lookAtFile(path);
    // Read once, whole: poppler reads a file it opened itself only as pages
    // are drawn, and such a late read waits for a share gone silent, or
    // finds a file removed or cut short since.
    QByteArray contents;
    const FileAnswer read = file == FilePresent ? readFile(path, &contents) : file;
    return take(path, file, read, contents);
}

void DPdfDocument::loadLater(const QString &path)
{
    close();
    FileLoader loader;
    {
        QMutexLocker locker(&s_fileProbeLock);
        loader = fileLoaderLocked();
    }
    if (!loader) {
        load(path);
        emit loadFinished(isLoaded());
        return;
    }
    const quint64 request = m_loadRequest;
    setLoading(true);
    loader(path, this, [this, request, path](FileAnswer file, FileAnswer read, const QByteArray &contents) {
        // Closed, or asked to load another file, since.
        if (request != m_loadRequest)
            return;
        const bool loaded = take(path, file, read, contents);
        setLoading(false);
        emit loadFinished(loaded);
    });
}

bool DPdfDocument::isLoading() const
{
    return m_loading;
}

void DPdfDocument::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

bool DPdfDocument::take(const QString &path, FileAnswer file, FileAnswer read, const QByteArray &contents)
{
    if (file == FileNotAnswering || read == FileNotAnswering) {
        //% "The folder of \"%1\" does not answer"
        setError(CePdeFileNotFound, filled(QT_TRID_NOOP("DPdfDocument_Folder_does_not_answer__1"), { path }));
        return false;
    }
    if (file != FilePresent) {
        //% "There is no file \"%1\""
        setError(CePdeFileNotFound, filled(QT_TRID_NOOP("DPdfDocument_No_file__1"), { path }));
        return false;
    }
    if (read != FilePresent) {
        //% "The file \"%1\" cannot be read"
        setError(CePdeFileNotFound, filled(QT_TRID_NOOP("DPdfDocument_Cannot_read_file__1"), { path }));
        return false;
    }
    std::unique_ptr<Poppler::Document> document(Poppler::Document::loadFromData(contents));
    if (!document) {
        //% "The file \"%1\" is not a readable PDF document"
        setError(CePdeInvalidDocument, filled(QT_TRID_NOOP("DPdfDocument_Not_a_PDF_document__1"), { path }));
        return false;
    }
    if (document->isLocked()) {
        //% "The document \"%1\" is protected by a password"
        setError(CePdeLocked, filled(QT_TRID_NOOP("DPdfDocument_Protected_by_a_password__1"), { path }));
        return false;
    }
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    m_document.reset(document.release());
    m_filePath = path;
    const QList<int> pages = visiblePages();
    m_pageIndex = pages.isEmpty() ? m_segment.value(0, 0) : pages.first();
    checkSegment();
    emit statusChanged();
    emit pageChanged();
    emit visiblePagesChanged();
    return true;
}

void DPdfDocument::close()
{
    // A load still out answers nobody.
    ++m_loadRequest;
    setLoading(false);
    const bool wasLoaded = isLoaded();
    m_document.reset();
    m_filePath.clear();
    const bool pageMoved = m_pageIndex != 0;
    m_pageIndex = 0;
    reset();
    if (wasLoaded)
        emit statusChanged();
    if (wasLoaded || pageMoved) {
        emit pageChanged();
        emit visiblePagesChanged();
    }
}

void DPdfDocument::reset()
{
    setError(CePdeNone, QString());
}

bool DPdfDocument::isLoaded() const
{
    return !m_document.isNull();
}

DPdfDocument::EnPdfDocumentStatus DPdfDocument::status() const
{
    return isLoaded() ? CePdsReady : CePdsUnavailable;
}

QString DPdfDocument::filePath() const
{
    return m_filePath;
}

int DPdfDocument::pageCount() const
{
    return m_document ? m_document->numPages() : 0;
}

int DPdfDocument::errorCode() const
{
    return m_errorCode;
}

QString DPdfDocument::errorMessage() const
{
    return m_errorMessage;
}

int DPdfDocument::pageNumber() const
{
    return m_pageIndex;
}

void DPdfDocument::setPageNumber(int pageIndex)
{
    selectPage(pageIndex);
}

void DPdfDocument::goToFirstPage()
{
    const QList<int> pages = visiblePages();
    if (!pages.isEmpty())
        selectPage(pages.first());
}

void DPdfDocument::goToPreviousPage()
{
    const QList<int> pages = visiblePages();
    // The nearest visible page before the selected one, wherever the selection is.
    const auto before = std::lower_bound(pages.cbegin(), pages.cend(), m_pageIndex);
    if (before != pages.cbegin())
        selectPage(*std::prev(before));
}

void DPdfDocument::goToNextPage()
{
    const QList<int> pages = visiblePages();
    const auto after = std::upper_bound(pages.cbegin(), pages.cend(), m_pageIndex);
    if (after != pages.cend())
        selectPage(*after);
}

void DPdfDocument::goToLastPage()
{
    const QList<int> pages = visiblePages();
    if (!pages.isEmpty())
        selectPage(pages.last());
}

QList<int> DPdfDocument::segment() const
{
    return m_segment;
}

void DPdfDocument::setSegment(const QList<int> &pageIndexes)
{
    QList<int> segment;
    for (const int index : pageIndexes) {
        if (index >= 0)
            segment.append(index);
    }
    std::sort(segment.begin(), segment.end());
    segment.erase(std::unique(segment.begin(), segment.end()), segment.end());
    if (segment == m_segment)
        return;
    m_segment = segment;
    checkSegment();
    emit segmentChanged();
    emit visiblePagesChanged();
}

QList<int> DPdfDocument::visiblePages() const
{
    const int count = pageCount();
    QList<int> pages;
    if (m_segment.isEmpty()) {
        pages.reserve(count);
        for (int index = 0; index < count; ++index)
            pages.append(index);
        return pages;
    }
    for (const int index : m_segment) {
        if (index < count)
            pages.append(index);
    }
    return pages;
}

int DPdfDocument::visiblePageCount() const
{
    return visiblePages().size();
}

bool DPdfDocument::isFirstPage() const
{
    const QList<int> pages = visiblePages();
    return pages.isEmpty() || pages.first() >= m_pageIndex;
}

bool DPdfDocument::isLastPage() const
{
    const QList<int> pages = visiblePages();
    return pages.isEmpty() || pages.last() <= m_pageIndex;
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

QSizeF DPdfDocument::pageSize() const
{
    if (!m_document || m_pageIndex < 0 || m_pageIndex >= m_document->numPages())
        return QSizeF();
    const std::unique_ptr<Poppler::Page> page(m_document->page(m_pageIndex));
    return page ? page->pageSizeF() : QSizeF();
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
    return commitPicture(file) ? path : QString();
}

QString DPdfDocument::getFileNameWithPageNumber(const QString &pdfName, int pageIndex)
{
    QString base = QFileInfo(pdfName).fileName();
    const QString suffix = QStringLiteral(".pdf");
    if (base.endsWith(suffix, Qt::CaseInsensitive))
        base.chop(suffix.size());
    return base + QStringLiteral("_page_") + QString::number(pageIndex + 1) + QStringLiteral(".png");
}

void DPdfDocument::setError(EnPdfDocumentError code, const QString &message)
{
    if (code == m_errorCode && message == m_errorMessage)
        return;
    m_errorCode = code;
    m_errorMessage = message;
    if (code != CePdeNone)
        qCWarning(lcPdfDocument) << "WARNING: PDF document:" << message;
    emit errorChanged();
}

void DPdfDocument::checkSegment()
{
    if (!m_document)
        return;
    const bool nothingVisible = !m_segment.isEmpty() && visiblePages().isEmpty();
    if (nothingVisible) {
        QStringList numbers;
        for (const int index : qAsConst(m_segment))
            numbers.append(QString::number(index + 1));
        const QStringList values { numbers.join(QStringLiteral(", ")), m_filePath, QString::number(pageCount()) };
        //% "Page %1 is not in the document \"%2\" (%3 page(s))"
        const QString one = filled(QT_TRID_NOOP("DPdfDocument_Page__1_not_in_document__2"), values);
        //% "None of the pages %1 is in the document \"%2\" (%3 page(s))"
        const QString several = filled(QT_TRID_NOOP("DPdfDocument_No_page__1_in_document__2"), values);
        setError(CePdeNoVisiblePage, numbers.size() == 1 ? one : several);
    } else if (m_errorCode == CePdeNoVisiblePage) {
        reset();
    }
}

void DPdfDocument::selectPage(int pageIndex)
{
    if (pageIndex == m_pageIndex)
        return;
    m_pageIndex = pageIndex;
    emit pageChanged();
    emit visiblePagesChanged();
}
