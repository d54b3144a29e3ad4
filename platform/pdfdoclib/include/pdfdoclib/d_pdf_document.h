#pragma once

#include <pdfdoclib/pdfdoclib_global.h>

#include <QImage>
#include <QList>
#include <QObject>
#include <QScopedPointer>
#include <QSizeF>
#include <QString>

#include <functional>

namespace Poppler {
class Document;
}

/*!
 * A PDF document whose pages are shown and turned into pictures.
 *
 * \section page-index Page numbering
 * Every page argument and result of this class is a \b{zero-based page
 * index}: 0 is the first page, pageCount() - 1 the last. Files and users
 * count pages from 1 (an external link's "pageNumber", a page typed in the
 * editor); such a number is converted to an index, by subtracting 1, where
 * it is read, never inside this class. Only the picture file names of
 * getFileNameWithPageNumber() show the page the way a person counts it.
 *
 * \section segment Visible pages
 * A viewer may show only some pages of a document: the \c segment, a list
 * of page indexes. An empty segment shows every page. The visible pages
 * are the indexes of the segment that exist in the document; the
 * navigation functions (goToFirstPage() … goToLastPage()) move between
 * them only, and \c isFirstPage / \c isLastPage tell whether a visible
 * page lies before or after the selected one. setPageNumber() stays free
 * to select any index.
 *
 * \section errors Errors
 * A failed load() and a segment of which no page is in the document set
 * \c errorCode (one of EnPdfDocumentError, 0 when all is well) and a
 * readable \c errorMessage; load() and close() start afresh, reset()
 * forgets the error and keeps the document.
 *
 * A document opens with load(), is turned with setPageNumber() or the
 * navigation functions and renders the selected page through page() or,
 * as a PNG file in the temporary location, through saveToImage().
 * Rendering goes through Debian's poppler-qt5 at resolution() dots per
 * inch.
 *
 * \section file-look The look at the file
 * Before reading, load() asks the file probe whether the file is there. A
 * report on a share whose server went away must not hold the caller with
 * it: the application hands in a probe whose look is bounded
 * (setFileProbe()); without one, the file is looked at directly.
 *
 * load() then reads the whole file, through the file reader when the
 * application set one (setFileReader(), bounded like the probe), and the
 * document is read from that copy from then on: turning or drawing a page
 * never reads the file again, so a report whose share went away, or whose
 * file was removed, cut short or written over while it is shown, stays
 * whole on the screen and never holds the window. A file the reader could
 * not read in time is reported as its folder not answering.
 *
 * loadLater() does the same without holding its caller at all: the
 * application hands in a loader (setFileLoader()) that looks at and reads
 * the file on a worker, \c isLoading holds meanwhile, and loadFinished()
 * tells the outcome on the document's thread. The screens load so, since
 * even a bounded look at a share that went away holds the window longer
 * than it may be held.
 *
 * The object is used from the thread that owns it.
 */
class PDFDOCLIB_EXPORT DPdfDocument : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY statusChanged)
    //! From loadLater() until its outcome.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(DPdfDocument::EnPdfDocumentStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY statusChanged)
    Q_PROPERTY(int errorCode READ errorCode NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorChanged)
    Q_PROPERTY(int pageNumber READ pageNumber WRITE setPageNumber NOTIFY pageChanged)
    Q_PROPERTY(QImage page READ page NOTIFY pageChanged)
    Q_PROPERTY(QSizeF pageSize READ pageSize NOTIFY pageChanged)
    Q_PROPERTY(QList<int> segment READ segment WRITE setSegment NOTIFY segmentChanged)
    Q_PROPERTY(int visiblePageCount READ visiblePageCount NOTIFY visiblePagesChanged)
    Q_PROPERTY(bool isFirstPage READ isFirstPage NOTIFY visiblePagesChanged)
    Q_PROPERTY(bool isLastPage READ isLastPage NOTIFY visiblePagesChanged)

public:
    //! The resolution of rendered pages unless setResolution() says otherwise.
    static constexpr double c_defaultResolution = 150.0;

    enum EnPdfDocumentStatus : int {
        CePdsReady = 0, //!< a document is loaded
        CePdsUnavailable = 1, //!< no document
    };
    Q_ENUM(EnPdfDocumentStatus)

    enum EnPdfDocumentError : int {
        CePdeNone = 0,
        CePdeFileNotFound = 1, //!< the path names no file, or its folder does not answer
        CePdeInvalidDocument = 2, //!< the file is no PDF document poppler can read
        CePdeLocked = 3, //!< the document is protected by a password
        CePdeNoVisiblePage = 4, //!< no page of a non-empty segment is in the document
    };
    Q_ENUM(EnPdfDocumentError)

    //! What a look at a file before reading it found.
    enum FileAnswer {
        FilePresent, //!< a file is there
        FileAbsent, //!< no file is there
        FileNotAnswering, //!< its folder did not answer in time
    };

    //! Looks at the file at a path before it is read.
    using FileProbe = std::function<FileAnswer(const QString &path)>;

    /*!
     * Sets the probe every document asks before reading a file; an empty
     * one looks at the file directly. Thread-safe: documents of any thread
     * use the probe set last.
     */
    static void setFileProbe(FileProbe probe);

    //! Reads the whole file at a path into its second argument; FilePresent once read.
    using FileReader = std::function<FileAnswer(const QString &path, QByteArray *contents)>;
    //! The most load() reads of one file.
    static constexpr qint64 c_maximumFileSize = 256 * 1024 * 1024;

    /*!
     * Sets the reader every document reads its file with; an empty one
     * reads the file directly. Thread-safe, as setFileProbe().
     */
    static void setFileReader(FileReader reader);

    //! What a loader found: the look at the file, its read (meaningful when the file is present) and its contents.
    using FileLoaded = std::function<void(FileAnswer file, FileAnswer read, const QByteArray &contents)>;
    /*!
     * Looks at and reads the file at a path on a worker, then calls the
     * given FileLoaded on the thread of the given context object, unless
     * that object is gone by then.
     */
    using FileLoader = std::function<void(const QString &path, QObject *context, FileLoaded loaded)>;
    /*!
     * Sets the loader loadLater() uses; without one loadLater() loads on
     * the caller's thread, as load(). Thread-safe, as setFileProbe().
     */
    static void setFileLoader(FileLoader loader);

    explicit DPdfDocument(QObject *parent = nullptr);
    ~DPdfDocument() override;

    /*!
     * Opens the PDF file at \a path, closing the document held before, and
     * selects the first visible page. Returns false, holding no document
     * and reporting the error, when the file does not exist, cannot be
     * read (in time), is no PDF or is locked by a password. The segment is
     * kept.
     */
    Q_INVOKABLE bool load(const QString &path);
    /*!
     * load() without waiting for the file: it is looked at and read on the
     * loader's worker, and loadFinished() tells the outcome, which is
     * load()'s. A later loadLater() or close() drops the answer of one
     * still out.
     */
    Q_INVOKABLE void loadLater(const QString &path);
    bool isLoading() const;
    //! Releases the document and forgets the error; the page index goes back to 0, the segment is kept.
    Q_INVOKABLE void close();
    //! Forgets the error; the document, the segment and the selected page stay.
    Q_INVOKABLE void reset();

    bool isLoaded() const;
    EnPdfDocumentStatus status() const;
    //! The path given to the last successful load(), empty when nothing is loaded.
    QString filePath() const;
    //! The number of pages, 0 without a document.
    int pageCount() const;

    //! One of EnPdfDocumentError; 0 when all is well.
    int errorCode() const;
    //! What went wrong, for the operator; empty when errorCode() is 0.
    QString errorMessage() const;

    //! The zero-based index of the selected page.
    int pageNumber() const;
    /*!
     * Selects the page of zero-based index \a pageIndex. The index is kept
     * as given, even outside 0 … pageCount() - 1 or outside the segment,
     * so that a wrong page is reported by the rendering (an empty page(),
     * an empty saveToImage()) instead of silently showing another page.
     */
    Q_INVOKABLE void setPageNumber(int pageIndex);

    //! \name Navigation between the visible pages
    //! Each does nothing when there is no visible page in that direction.
    //! @{
    Q_INVOKABLE void goToFirstPage();
    Q_INVOKABLE void goToPreviousPage();
    Q_INVOKABLE void goToNextPage();
    Q_INVOKABLE void goToLastPage();
    //! @}

    //! The page indexes a viewer shows, ascending and without repeats; empty for every page.
    QList<int> segment() const;
    /*!
     * Sets the pages a viewer shows. \a pageIndexes is kept sorted,
     * without repeats and without negative indexes. The selected page does
     * not move: a viewer calls goToFirstPage() when it wants the segment's
     * first page.
     */
    void setSegment(const QList<int> &pageIndexes);
    //! The segment's pages that exist in the document (every page for an empty segment), ascending.
    QList<int> visiblePages() const;
    int visiblePageCount() const;
    //! No visible page lies before the selected one (true without a document).
    bool isFirstPage() const;
    //! No visible page lies after the selected one (true without a document).
    bool isLastPage() const;

    double resolution() const;
    void setResolution(double dotsPerInch);

    //! The selected page rendered; a null image without document or for an index outside the document.
    QImage page() const;
    //! The size of the selected page in points (1/72 inch); empty without document or outside it.
    QSizeF pageSize() const;

    /*!
     * Renders the selected page and writes it as a PNG file named
     * getFileNameWithPageNumber(<document file name>, pageNumber()) in the
     * writable temporary location, replacing a file of that name. Returns
     * the path of the written file, or an empty text when nothing was
     * written: no document, a page outside the document, a write failure.
     */
    Q_INVOKABLE QString saveToImage();

    /*!
     * The file name of the picture of the page of zero-based index
     * \a pageIndex of the PDF named \a pdfName: the file name part of
     * \a pdfName less its ".pdf" suffix (any letter case), "_page_", the
     * one-based page number and ".png". "Doc.PDF" with index 2 gives
     * "Doc_page_3.png". Folders in \a pdfName are dropped.
     */
    static QString getFileNameWithPageNumber(const QString &pdfName, int pageIndex);

signals:
    //! Loaded, status and page count changed.
    void statusChanged();
    //! The selected page, its picture or its size changed.
    void pageChanged();
    void errorChanged();
    void segmentChanged();
    //! The visible pages or the selected page's place among them may have changed.
    void visiblePagesChanged();
    void loadingChanged();
    //! The outcome of loadLater(): whether the document is loaded.
    void loadFinished(bool loaded);

private:
    void setError(EnPdfDocumentError code, const QString &message);
    //! Reports a segment that shows no page of the loaded document, or clears that report.
    void checkSegment();
    void selectPage(int pageIndex);
    void setLoading(bool loading);
    //! Opens the document from what a look at \a path and its read found.
    bool take(const QString &path, FileAnswer file, FileAnswer read, const QByteArray &contents);

    QScopedPointer<Poppler::Document> m_document;
    QString m_filePath;
    int m_pageIndex = 0;
    double m_resolution = c_defaultResolution;
    QList<int> m_segment;
    EnPdfDocumentError m_errorCode = CePdeNone;
    QString m_errorMessage;
    bool m_loading = false;
    //! Counts the loads and closings: only the last load's answer is taken.
    quint64 m_loadRequest = 0;
};
