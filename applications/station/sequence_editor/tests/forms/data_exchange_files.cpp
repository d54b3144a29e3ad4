/*
 * Supplies real files to form tests and reads back what the forms produce. Written files and
 * rendered pages land in one temporary folder that lives as long as the object, and callers work
 * with full paths, an empty one meaning that writing failed. Requests about the sequence go
 * through the step records to the real sequence. A PDF is checked by turning it into a picture and
 * counting its dark pixels.
 */
#include <station/sequence_editor/tests/forms/data_exchange_files.h>

#include <utilities/processes/d_process_runner.h>
#include <sequencer/model/sequence.h>
#include <station/sequence_editor/tests/forms/step_records.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QUrl>

namespace FormsTest {

DataExchangeFiles::DataExchangeFiles(StepRecords *records, QObject *parent)
    : QObject(parent)
    , m_records(records)
{
}

QString DataExchangeFiles::writeTextFile(const QString &name, const QString &text) const
{
    const QString path = m_folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        return {};
    return path;
}

QString DataExchangeFiles::writeImage(const QString &name, int width, int height) const
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Integer division rounds odd sizes down: a 101 × 60 picture gets a 50 × 30 black corner, 1500
    // pixels, on white.
    painter.fillRect(QRect(0, 0, width / 2, height / 2), Qt::black);
    painter.end();
    const QString path = m_folder.filePath(name);
    return image.save(path, "PNG") ? path : QString();
}

bool DataExchangeFiles::exists(const QString &path) const
{
    return QFileInfo(path).isFile();
}

QString DataExchangeFiles::readTextFile(const QString &path) const
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QVariantMap DataExchangeFiles::imageSize(const QString &pathOrUrl) const
{
    const QUrl url(pathOrUrl);
    // A plain path has no file scheme, so it is not a local-file URL and is used as it stands.
    const QImage image(url.isLocalFile() ? url.toLocalFile() : pathOrUrl);
    QVariantMap size;
    size.insert(QStringLiteral("width"), image.isNull() ? -1 : image.width());
    size.insert(QStringLiteral("height"), image.isNull() ? -1 : image.height());
    return size;
}

QString DataExchangeFiles::sequenceFolder(const QString &kind) const
{
    return m_records->realSequence()->getUnpackedDirectoryPathByType(kind);
}

void DataExchangeFiles::printLabelsInto(const QString &path) const
{
    m_records->realSequence()->setLabelOutputPdfFile(path);
}

QVariantMap DataExchangeFiles::renderPdf(const QString &path, int dpi) const
{
    const QString rendered = m_folder.filePath(QStringLiteral("rendered"));
    // The output name is the same for every call, so an earlier page must go first or it could be
    // read as this run's result.
    QFile::remove(rendered + QStringLiteral(".png"));
    const DProcessResult result = DProcessRunner().run(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"),
            QStringLiteral("-singlefile"), path, rendered },
        30000);
    QVariantMap answer;
    answer.insert(QStringLiteral("ok"), result.succeeded());
    answer.insert(QStringLiteral("error"), QString(result.errorText + QString::fromUtf8(result.standardError)));
    const QImage page(rendered + QStringLiteral(".png"));
    // Without a readable page the answer holds just "ok" and "error"; "ok" reflects the process
    // alone and can be true here.
    if (!result.succeeded() || page.isNull())
        return answer;
    int dark = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            // Grey runs from 0 (black) to 255, so a half-tone edge of 128 is not counted.
            if (qGray(page.pixel(x, y)) < 64)
                ++dark;
        }
    }
    answer.insert(QStringLiteral("width"), page.width());
    answer.insert(QStringLiteral("height"), page.height());
    answer.insert(QStringLiteral("darkPixels"), dark);
    return answer;
}

void DataExchangeFiles::remove(const QString &path) const
{
    QFile::remove(path);
}

} // namespace FormsTest
