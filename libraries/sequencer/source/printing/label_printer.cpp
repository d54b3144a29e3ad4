#include <sequencer/printing/label_printer.h>
#include <utilities/json/json_tools.h>

#include <zint_renderer/d_barcode_renderer.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <QTransform>

#include <cmath>
#include <limits>

namespace {

// Barcodes and QR codes are rendered into a square no larger than this,
// whatever the layer's width, and then stretched into the layer.
constexpr int c_maxSymbolSide = 1024;

// The text under a barcode shrinks one pixel at a time down to this size.
constexpr int c_minBarcodeTextSize = 6;

int roundHalfUp(qreal value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

// Label numbers count only when they are integral; anything else reads as 0.
int integerValue(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(number);
}

QString textValue(const QJsonObject &object, const QString &key)
{
    return object.value(key).toString();
}

// The editor writes CSS-like weights (100 to 900) or Qt's own scale (0 to 99).
int fontWeight(int value)
{
    if (value <= 99)
        return qMax(0, value);
    if (value == 100)
        return 0;
    static const struct
    {
        int upTo;
        int weight;
    } steps[] = { { 200, 12 }, { 300, 25 }, { 400, 50 }, { 500, 57 }, { 600, 63 }, { 700, 75 }, { 800, 81 } };
    for (const auto &step : steps) {
        if (value <= step.upTo)
            return step.weight;
    }
    return 87;
}

QMap<QString, QString> readDynamicFields(const QString &json)
{
    QMap<QString, QString> fields;
    const QJsonArray array = JsonTools::parseDocument(json.toUtf8()).array();
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            continue;
        const QJsonObject field = element.toObject();
        fields.insert(textValue(field, QStringLiteral("name")), textValue(field, QStringLiteral("value")));
    }
    return fields;
}

// The first and last positions along a line of the square whose pixel is
// not fully transparent, or false when the whole line is.
template<typename PixelAt>
bool drawnSpan(int side, PixelAt pixelAt, int &first, int &last)
{
    first = -1;
    for (int i = 0; i < side; ++i) {
        if (qAlpha(pixelAt(i)) != 0) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return first >= 0;
}

} // namespace

LabelPrinter::LabelPrinter(const QString &mediaFolder)
    : QObject(nullptr)
    , m_mediaFolder(mediaFolder)
    , m_printImage(1181, 590, QImage::Format_Grayscale8)
{
    m_printImage.fill(Qt::white);
}

LabelPrinter::~LabelPrinter() = default;

bool LabelPrinter::Execute(const QString &labelJson, const QString &dynamicFieldsJson, bool previewOnly)
{
    const QMap<QString, QString> dynamicFields = readDynamicFields(dynamicFieldsJson);
    const bool parsed = ParseLabelParameters(labelJson, dynamicFields, previewOnly);
    BuildLabel();
    return parsed;
}

bool LabelPrinter::ParseLabelParameters(
    const QString &labelJson, const QMap<QString, QString> &dynamicFields, bool previewOnly)
{
    QJsonParseError error;
    const QJsonDocument document = JsonTools::parseDocument(labelJson.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        D_LOG(warning) << "WARNING: LabelPrinter: the label description is no JSON:" << error.errorString()
                       << "at offset" << error.offset;
        return false;
    }

    const QJsonObject label = document.object();
    m_items.clear();
    m_width = integerValue(label, QStringLiteral("width"));
    m_height = integerValue(label, QStringLiteral("height"));
    m_dpi = integerValue(label, QStringLiteral("dpi"));
    m_rotate = integerValue(label, QStringLiteral("rotate"));
    m_show = label.value(QStringLiteral("show")).toBool(false);
    m_inverted = label.value(QStringLiteral("inverted")).toBool(false);
    m_orientation = textValue(label, QStringLiteral("orientation"));

    const QStringList margins = textValue(label, QStringLiteral("margins")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!margins.isEmpty()) {
        m_margins.clear();
        for (const QString &margin : margins)
            m_margins.append(margin.trimmed().toInt());
    }

    const QString printer = textValue(label, QStringLiteral("printer"));
    m_printerName = printer == QLatin1String("default") ? QString() : printer;
    m_previewOnly = previewOnly;
    m_parsed = true;

    const QJsonArray layers = label.value(QStringLiteral("layers")).toArray();
    for (const QJsonValue &element : layers) {
        if (!element.isObject())
            continue;
        const QJsonObject layer = element.toObject();
        LabelItem item;
        item.height = integerValue(layer, QStringLiteral("height"));
        item.width = integerValue(layer, QStringLiteral("width"));
        item.x = integerValue(layer, QStringLiteral("x"));
        item.y = integerValue(layer, QStringLiteral("y"));
        item.param1 = textValue(layer, QStringLiteral("param1"));
        item.name = textValue(layer, QStringLiteral("name"));
        item.type = textValue(layer, QStringLiteral("type"));
        const auto field = dynamicFields.constFind(item.name);
        item.value = field != dynamicFields.constEnd() ? field.value() : textValue(layer, QStringLiteral("value"));
        m_items.append(item);
    }
    return true;
}

void LabelPrinter::BuildLabel()
{
    m_printImage = QImage();
    m_previewImage = QImage();
    if (m_width <= 0 || m_height <= 0) {
        D_LOG(warning) << "WARNING: LabelPrinter: the label has no size:" << m_width << "x" << m_height;
        return;
    }
    QImage canvas(m_width, m_height, QImage::Format_Grayscale8);
    if (canvas.isNull()) {
        D_LOG(critical) << "ERROR: LabelPrinter: cannot allocate a label of" << m_width << "x" << m_height;
        return;
    }
    canvas.fill(Qt::white);

    {
        // One painter for all layers, so that a font set by one text layer
        // stays for the next one that sets none.
        QPainter painter(&canvas);
        for (const LabelItem &item : qAsConst(m_items)) {
            if (item.type == QLatin1String("text") || item.type == QLatin1String("dateTime"))
                drawText(painter, item);
            else if (item.type == QLatin1String("image"))
                drawImage(painter, item);
            else if (item.type == QLatin1String("barcode") || item.type == QLatin1String("qrcode"))
                drawBarcode(painter, item);
        }
    }

    m_printImage = canvas;
    m_previewImage = canvas;
    {
        QPainter frame(&m_previewImage);
        frame.setPen(QPen(Qt::black, 1));
        frame.drawRect(0, 0, m_width - 1, m_height - 1);
    }

    if (m_inverted) {
        m_printImage.invertPixels();
        m_previewImage.invertPixels();
    }
    if (m_rotate % 360 != 0) {
        const QTransform rotation = QTransform().rotate(m_rotate);
        m_printImage = m_printImage.transformed(rotation, Qt::FastTransformation);
        m_previewImage = m_previewImage.transformed(rotation, Qt::FastTransformation);
    }
}

bool LabelPrinter::parseFontDescription(const QString &description, QFont &font, Qt::Alignment &alignment)
{
    alignment = Qt::AlignCenter;
    const QStringList parts = description.split(QLatin1Char(','));
    if (parts.size() < 7)
        return false;
    const auto number = [&parts](int index) { return parts.at(index).trimmed().toInt(); };

    QFont described(parts.at(0).trimmed());
    if (number(1) > 0)
        described.setPixelSize(number(1));
    described.setWeight(fontWeight(number(2)));
    described.setItalic(number(3) == 1);
    described.setUnderline(number(4) == 1);
    described.setStrikeOut(number(5) == 1);
    font = described;

    switch (number(6)) {
    case 1:
        alignment = Qt::AlignLeft | Qt::AlignTop;
        break;
    case 2:
        alignment = Qt::AlignRight | Qt::AlignTop;
        break;
    default:
        break;
    }
    return true;
}

QString LabelPrinter::expandDateTimeTags(QString text, const QDateTime &now)
{
    text.replace(QLatin1String("{{TIME}}"), now.toString(QStringLiteral("hh:mm:ss")));
    text.replace(QLatin1String("{{DATE}}"), now.toString(QStringLiteral("dd-MM-yyyy")));
    text.replace(QLatin1String("{{TIMEDATE}}"), now.toString(QStringLiteral("hh:mm:ss dd-MM-yyyy")));
    return text;
}

void LabelPrinter::drawText(QPainter &painter, const LabelItem &item) const
{
    QFont font = painter.font();
    Qt::Alignment alignment;
    if (parseFontDescription(item.param1, font, alignment))
        painter.setFont(font);
    painter.drawText(QRect(item.x, item.y, item.width, item.height), int(alignment),
        expandDateTimeTags(item.value, QDateTime::currentDateTime()));
}

void LabelPrinter::drawImage(QPainter &painter, const LabelItem &item) const
{
    // The value may come from a dynamic field, so it must not name a file
    // outside the sequence's media, neither by ".." nor through a link.
    const QFileInfo file(m_mediaFolder + QDir::separator() + item.value);
    if (!isFileInDirectoryTree(m_mediaFolder, file)) {
        D_LOG(warning) << "LabelPrinter: image outside the media folder:" << item.value;
        return;
    }
    if (!file.isFile()) {
        D_LOG(debug) << "Cannot find item image :" << file.absoluteFilePath();
        return;
    }
    const QString canonicalFolder = QFileInfo(m_mediaFolder).canonicalFilePath();
    if (canonicalFolder.isEmpty() || !isFileInDirectoryTree(canonicalFolder, file.canonicalFilePath())) {
        D_LOG(warning) << "LabelPrinter: image outside the media folder:" << item.value;
        return;
    }

    const QImage picture(file.absoluteFilePath());
    if (picture.isNull()) {
        D_LOG(warning) << "WARNING: LabelPrinter: cannot read item image:" << file.absoluteFilePath();
        return;
    }
    painter.drawImage(QRect(item.x, item.y, item.width, item.height), picture);
}

void LabelPrinter::drawBarcode(QPainter &painter, const LabelItem &item) const
{
    const bool isQrCode = item.type == QLatin1String("qrcode");
    const int side = qBound(1, item.width, c_maxSymbolSide);
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    {
        DBarcodeRenderer renderer(isQrCode ? DBarcodeRenderer::QrCode : DBarcodeRenderer::Code39Extended);
        renderer.setText(item.value);
        QPainter symbolPainter(&square);
        renderer.render(symbolPainter, QRectF(0, 0, side, side), Qt::IgnoreAspectRatio);
    }

    // zint may leave margins around the symbol; only the drawn part is
    // stretched into the layer, so that the bars use all of it.
    const int middle = side == 1 ? 0 : side / 2;
    int firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    const bool rowsFound = drawnSpan(
        side, [&](int row) { return square.pixel(middle, row); }, firstRow, lastRow);
    const bool columnsFound = drawnSpan(
        side, [&](int column) { return square.pixel(column, middle); }, firstColumn, lastColumn);
    const QRect target(item.x, item.y, item.width, item.height);
    if (!rowsFound || !columnsFound) {
        painter.drawImage(target, square);
        return;
    }

    int barHeight = item.height;
    QFont textFont(QStringLiteral("Helvetica"));
    int gap = 0;
    int textLine = 0;
    if (!isQrCode) {
        // The readable text goes under the bars, as large as fits both the
        // width and what the bars leave of the height.
        const int widestText = qMax(1, item.width - 8);
        const int leastBarHeight = qMax(16, roundHalfUp(item.height / 2.0));
        int size = qBound(14, roundHalfUp(0.18 * item.height), 30);
        const auto fitTo = [&](int pixelSize) {
            textFont.setPixelSize(pixelSize);
            textFont.setWeight(QFont::Normal);
            gap = qMax(2, roundHalfUp(0.2 * pixelSize));
            textLine = roundHalfUp(1.4 * pixelSize);
        };
        fitTo(size);
        while (size > c_minBarcodeTextSize
            && (QFontMetrics(textFont).horizontalAdvance(item.value) > widestText
                || gap + textLine > item.height - leastBarHeight)) {
            fitTo(--size);
        }
        barHeight = qMax(leastBarHeight, item.height - gap - textLine);
    }

    painter.drawImage(QRect(item.x, item.y, item.width, barHeight), square,
        QRect(firstColumn, firstRow, lastColumn - firstColumn + 1, lastRow - firstRow + 1));
    if (!isQrCode) {
        painter.setFont(textFont);
        painter.setPen(Qt::black);
        painter.drawText(QRect(item.x, item.y + barHeight + gap, item.width, textLine), Qt::AlignCenter, item.value);
    }
}

QString LabelPrinter::previewFilePath()
{
    // Without a temporary folder the location is empty, and joining the name
    // to it would put the preview at the file-system root.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (folder.isEmpty())
        return QString();
    return folder + QDir::separator() + QStringLiteral("step_label_output.png");
}

LabelItem LabelPrinter::GetItem(int index) const
{
    return m_items.value(index);
}

bool LabelPrinter::savePreview(const QString &path) const
{
    if (m_previewImage.isNull() || path.isEmpty())
        return false;
    const QFileInfo info(path);
    // The preview sits in a folder every user writes to, and QSaveFile
    // would write through a link planted there: drop the link instead.
    if (info.isSymLink() && !QFile::remove(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!m_previewImage.save(&file, info.suffix().toLatin1().constData())) {
        file.cancelWriting();
        return false;
    }
    return commitSaveFile(file);
}

bool LabelPrinter::StartPrint()
{
    const QString path = previewFilePath();
    if (!savePreview(path)) {
        if (!path.isEmpty())
            QFile::remove(path);
        if (!savePreview(path))
            D_LOG(critical) << "LabelPrinter::StartPrint: failed to save preview image to" << path;
    }

    if (!m_parsed) {
        D_LOG(critical) << "LabelPrinter::StartPrint: no label description was read, nothing is printed";
        return false;
    }
    if (m_previewOnly)
        return true;
    return print();
}

bool LabelPrinter::print()
{
    m_submission = DPrintSystem::Submission();
    if (m_dpi <= 0 || m_printImage.isNull()) {
        D_LOG(critical) << "LabelPrinter::StartPrint: the label has no page size, width" << m_width << "height"
                        << m_height << "dpi" << m_dpi;
        return false;
    }

    // The label is drawn into a PDF of its own page size, which the print
    // system then gets whole: no call of the print system goes unbounded
    // (the toolkit's own printing asks CUPS without a time-out).
    QTemporaryFile spoolFile(QDir::tempPath() + QStringLiteral("/label-XXXXXX.pdf"));
    QString pdfPath = m_outputPdfFile;
    if (pdfPath.isEmpty()) {
        if (!spoolFile.open()) {
            D_LOG(critical) << "LabelPrinter::StartPrint: cannot write the label's file in" << QDir::tempPath();
            return false;
        }
        spoolFile.close();
        pdfPath = spoolFile.fileName();
    }

    // QPdfWriter, not QPrinter: a QPrinter asks CUPS for its default
    // printer as it is made, without a time-out, even to write a PDF.
    QPdfWriter writer(pdfPath);
    writer.setResolution(m_dpi);
    if (!m_jobTitle.isEmpty()) {
        writer.setTitle(m_jobTitle);
        writer.setCreator(m_jobTitle);
    }
    // The page is the label itself, so the label's margins are the only
    // border: none is kept for an unprintable area of the paper.
    const QSizeF pageSize(m_printImage.width() * 25.4 / m_dpi, m_printImage.height() * 25.4 / m_dpi);
    const QMarginsF margins(m_margins.value(0), m_margins.value(1), m_margins.value(2), m_margins.value(3));
    const QPageLayout page(QPageSize(pageSize, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
        m_orientation == QLatin1String("landscape") ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
        QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0));
    if (!writer.setPageLayout(page))
        D_LOG(warning) << "WARNING: LabelPrinter: the page" << page << "is printed as" << writer.pageLayout();

    QPainter painter;
    if (!painter.begin(&writer)) {
        D_LOG(critical) << "LabelPrinter::StartPrint: cannot paint the label into" << pdfPath;
        return false;
    }
    painter.drawImage(QPoint(0, 0), m_printImage);
    const bool ended = painter.end();

    // The printer's state as the toolkit numbers it: 0 idle, 3 error.
    QTextStream out(stdout);
    out << "Printer state: " << (ended ? 0 : 3) << '\n';
    if (!ended) {
        out << "Printer error!" << '\n';
        D_LOG(critical) << "LabelPrinter::StartPrint: the label could not be written into" << pdfPath;
        return false;
    }
    if (!m_outputPdfFile.isEmpty())
        return true;

    // The paper is the label's page as laid out, in its orientation.
    const QSizeF paper = writer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    const QString media = QStringLiteral("media=Custom.%1x%2mm")
                              .arg(QString::number(paper.width(), 'f', 1), QString::number(paper.height(), 'f', 1));
    m_submission = m_printSystem.submit(m_printerName, pdfPath, m_jobTitle, { media });
    if (!m_submission.accepted()) {
        D_LOG(critical) << "LabelPrinter::StartPrint: the print system did not take the label:"
                        << qUtf8Printable(m_submission.problem.commandText);
        return false;
    }
    D_LOG(info) << "INFO: LabelPrinter: label" << m_jobTitle << "handed to" << m_submission.printer << "as job"
                << m_submission.jobId;
    return true;
}
