#pragma once

#include <QObject>
#include <QTemporaryDir>
#include <QVariantMap>

namespace FormsTest {

class StepRecords;

/*!
 * The real files the data-exchange forms' tests need ("testFiles"): files
 * and pictures the operator would pick, the sequence's working folders to
 * check what the forms copied there, and the label printer's PDF output
 * read back through pdftoppm.
 */
class DataExchangeFiles : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString folder READ folder CONSTANT)

public:
    explicit DataExchangeFiles(StepRecords *records, QObject *parent = nullptr);

    QString folder() const { return m_folder.path(); }

    //! Writes \a text into \a name of the test's folder; its full path.
    Q_INVOKABLE QString writeTextFile(const QString &name, const QString &text) const;
    //! Writes a PNG picture of \a width × \a height into \a name; its full path.
    Q_INVOKABLE QString writeImage(const QString &name, int width, int height) const;
    Q_INVOKABLE bool exists(const QString &path) const;
    Q_INVOKABLE QString readTextFile(const QString &path) const;
    //! The size {width, height} of the picture at \a pathOrUrl, (-1, -1) when it cannot be read.
    Q_INVOKABLE QVariantMap imageSize(const QString &pathOrUrl) const;
    //! The sequence's working folders: "media", "scripts" and "toolBackups".
    Q_INVOKABLE QString sequenceFolder(const QString &kind) const;

    //! Labels printed from now on go into the PDF file \a path ("" restores the printers).
    Q_INVOKABLE void printLabelsInto(const QString &path) const;
    /*!
     * Renders the first page of the PDF file \a path with pdftoppm at
     * \a dpi: {"ok", "error", "width", "height", "darkPixels"}.
     */
    Q_INVOKABLE QVariantMap renderPdf(const QString &path, int dpi) const;
    Q_INVOKABLE void remove(const QString &path) const;

private:
    StepRecords *m_records;
    QTemporaryDir m_folder;
};

} // namespace FormsTest
