/*
 * Writes small files into a temporary folder and reads back the colour of rendered pages. A test
 * can tell which page is shown because the fill colour follows from the page index.
 */
#include <station/controls/tests/pdf_fixture.h>

#include <QColor>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace StationQmlTest {

PdfFixture::PdfFixture(QObject *parent)
    : QObject(parent)
{
}

QString PdfFixture::writePdf(const QString &fileName, int pageCount, int widthMm, int heightMm)
{
    if (!m_dir.isValid() || pageCount < 1)
        return QString();
    const QString path = m_dir.filePath(fileName);
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF());
    QPainter painter;
    if (!painter.begin(&writer))
        return QString();
    // painter.begin() has already opened the first page, so newPage() is called before the later
    // ones alone.
    for (int page = 0; page < pageCount; ++page) {
        if (page > 0)
            writer.newPage();
        const QRect area(QPoint(0, 0), writer.pageLayout().paintRectPixels(72).size());
        // The hue steps by 47 degrees and wraps: page 0 has 0, page 1 has 47, page 8 has 376 % 360
        // = 16.
        painter.fillRect(area, QColor::fromHsv((page * 47) % 360, 200, 220));
    }
    return painter.end() ? path : QString();
}

QString PdfFixture::writeFile(const QString &fileName, const QString &content)
{
    const QString path = m_dir.filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    const QByteArray bytes = content.toUtf8();
    // Compared in UTF-8 bytes, since a character may take more than one.
    return file.write(bytes) == bytes.size() ? path : QString();
}

QString PdfFixture::missingFile(const QString &fileName) const
{
    return m_dir.filePath(fileName);
}

QColor PdfFixture::centreColour(const QImage &image) const
{
    if (image.isNull())
        return QColor();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace StationQmlTest
