#pragma once

#include "pdfdoclib_global.h"

#include <QImage>
#include <QObject>
#include <QScopedPointer>
#include <QString>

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
 * A document opens with load(), is turned with setPageNumber() and renders
 * the selected page through page() or, as a PNG file in the temporary
 * location, through saveToImage(). Rendering goes through Debian's
 * poppler-qt5 at resolution() dots per inch.
 *
 * The object is used from the thread that owns it.
 */
class PDFDOCLIB_EXPORT DPdfDocument : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY statusChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY statusChanged)
    Q_PROPERTY(int pageNumber READ pageNumber WRITE setPageNumber NOTIFY pageChanged)
    Q_PROPERTY(QImage page READ page NOTIFY pageChanged)

public:
    //! The resolution of rendered pages unless setResolution() says otherwise.
    static constexpr double c_defaultResolution = 150.0;

    explicit DPdfDocument(QObject *parent = nullptr);
    ~DPdfDocument() override;

    /*!
     * Opens the PDF file at \a path, closing the document held before, and
     * selects the first page. Returns false, holding no document, when the
     * file does not exist, is no PDF or is locked by a password.
     */
    Q_INVOKABLE bool load(const QString &path);
    //! Releases the document; the page index goes back to 0.
    Q_INVOKABLE void close();

    bool isLoaded() const;
    //! The path given to the last successful load(), empty when nothing is loaded.
    QString filePath() const;
    //! The number of pages, 0 without a document.
    int pageCount() const;

    //! The zero-based index of the selected page.
    int pageNumber() const;
    /*!
     * Selects the page of zero-based index \a pageIndex. The index is kept
     * as given, even outside 0 … pageCount() - 1, so that a wrong page is
     * reported by the rendering (an empty page(), an empty saveToImage())
     * instead of silently showing another page.
     */
    Q_INVOKABLE void setPageNumber(int pageIndex);

    double resolution() const;
    void setResolution(double dotsPerInch);

    //! The selected page rendered; a null image without document or for an index outside the document.
    QImage page() const;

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
    void statusChanged();
    void pageChanged();

private:
    QScopedPointer<Poppler::Document> m_document;
    QString m_filePath;
    int m_pageIndex = 0;
    double m_resolution = c_defaultResolution;
};
