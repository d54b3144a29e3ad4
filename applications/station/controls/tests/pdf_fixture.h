#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

namespace StationQmlTest {

// Writes real PDF files for the PDF viewer's tests ("pdfFixture") into a
// temporary folder that lives as long as the test run.
class PdfFixture : public QObject
{
    Q_OBJECT

public:
    explicit PdfFixture(QObject *parent = nullptr);

    // Writes \a fileName with \a pageCount pages of \a widthMm by \a heightMm,
    // each filled with a colour of its own; returns its path, empty on failure.
    Q_INVOKABLE QString writePdf(const QString &fileName, int pageCount, int widthMm = 105, int heightMm = 148);
    // Writes \a fileName with \a content as it is (not a PDF); returns its path.
    Q_INVOKABLE QString writeFile(const QString &fileName, const QString &content);
    // A path in the fixture folder where no file is.
    Q_INVOKABLE QString missingFile(const QString &fileName) const;
    // The colour at the centre of \a image (a page picture an item holds); invalid for a null image.
    Q_INVOKABLE QColor centreColour(const QImage &image) const;

private:
    QTemporaryDir m_dir;
};

} // namespace StationQmlTest
