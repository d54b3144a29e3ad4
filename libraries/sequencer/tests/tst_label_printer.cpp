/*
 * Tests a label printer that turns a JSON description into an image, writes a preview file and
 * sends the label to a PDF or to CUPS. Execute() parses the label, applies the dynamic fields and
 * builds the images; StartPrint() then saves the preview and prints, unless the label was executed
 * as preview only. The results are checked by pixels, by decoding the barcodes, by reading or
 * rendering the PDF and through a CUPS server started for the test. The tests share the preview
 * path, which follows TMPDIR, and the PDF path in m_pdf; init() deletes both files between runs.
 */
#include <test_support/barcode_decoding.h>
#include <sequencer/printing/label_printer.h>
#include <test_support/log_capture.h>
#include <test_support/standard_output_capture.h>
#include <test_support/temporary_station.h>
#include <test_support/closed_tcp_port.h>
#include <test_support/cups/cups_server.h>
#include <test_support/environment_guard.h>
#include <test_support/wait_helpers.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using StationTest::LogCapture;
using StationTest::TemporaryStation;

namespace {

// The position and size are in pixels of the label image. There is no "param1" key here;
// textLayers() adds it where a layer needs a font.
QJsonObject layer(const QString &type, const QString &value, const QRect &rect, const QString &name = QString())
{
    return QJsonObject { { QStringLiteral("type"), type }, { QStringLiteral("value"), value },
        { QStringLiteral("name"), name }, { QStringLiteral("x"), rect.x() }, { QStringLiteral("y"), rect.y() },
        { QStringLiteral("width"), rect.width() }, { QStringLiteral("height"), rect.height() } };
}

// The label the editor writes for a 100 × 50 mm label at 300 dpi, with
// \a extra keys added or replaced.
QString labelJson(const QJsonArray &layers, const QJsonObject &extra = QJsonObject())
{
    // The pixels follow from the size: 100 mm / 25.4 × 300 is 1181, and 50 mm gives 590.
    QJsonObject label { { QStringLiteral("width"), 1181 }, { QStringLiteral("height"), 590 },
        { QStringLiteral("dpi"), 300 }, { QStringLiteral("show"), true }, { QStringLiteral("layers"), layers } };
    // insert() overwrites an existing key, so { "dpi", 0 } replaces the 300 above while {
    // "rotate", 90 } is added.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        label.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(label).toJson(QJsonDocument::Compact));
}

bool rowHasDarkPixel(const QImage &image, int y, int fromX, int toX)
{
    // Both ends belong to the range. The limit of 128 lets the softened edge of a bar or letter
    // count once it is more dark than light.
    for (int x = fromX; x <= toX; ++x) {
        if (qGray(image.pixel(x, y)) < 128)
            return true;
    }
    return false;
}

bool areaIsWhite(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Asks for pure white, unlike the limit of 128 used elsewhere, so even a faint grey
            // trace makes the area fail.
            if (qGray(image.pixel(x, y)) != 255)
                return false;
        }
    }
    return true;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing file and an empty one give the same result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The smallest rectangle holding every dark pixel of \a area; null when it has none.
QRect darkBounds(const QImage &image, const QRect &area)
{
    // Uniting a null rectangle with another gives the other one, so the first dark pixel starts
    // the bounds without a special case.
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// The page of a one-page PDF, from its "/MediaBox [0 0 w h]", in whole points.
QSize pageSizeInPoints(const QByteArray &pdf)
{
    const QRegularExpression mediaBox(QStringLiteral(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])"));
    const int at = pdf.indexOf("/MediaBox");
    // Only the 64 bytes from the first "/MediaBox" on are searched, which leaves the binary
    // streams of the PDF out. Without a match the size is invalid and equals none of the expected
    // ones.
    const QRegularExpressionMatch match = mediaBox.match(QString::fromLatin1(pdf.mid(at, 64)));
    if (!match.hasMatch())
        return QSize();
    return QSize(qRound(match.captured(1).toDouble()), qRound(match.captured(2).toDouble()));
}

} // namespace

class TestLabelPrinter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void construction();
    void previewDecodes();
    void dynamicFieldsReplaceValues();
    void barcodeTextSitsUnderTheBars_data();
    void barcodeTextSitsUnderTheBars();
    void barcodeRefusedByZintDrawsNothing();
    void rotateAndInvert();
    void fontDescription_data();
    void fontDescription();
    void dateTimeTags();
    void textLayers();
    void imageLayers_data();
    void imageLayers();
    void printsToPdf_data();
    void printsToPdf();
    void printerStateOnStandardOutput();
    void marginsShiftThePrint_data();
    void marginsShiftThePrint();
    void paintingFailureIsAFailure();
    void refusesToPrint_data();
    void refusesToPrint();
    void failedParseKeepsThePreviousLabel();
    void noPrinterOnThisMachine();
    void printSystemSaysWhyItRefuses_data();
    void printSystemSaysWhyItRefuses();
    void previewReplacesAPlantedLink();
    void previewOnlySucceedsWithoutPreviewFile();

private:
    QTemporaryDir m_temp;
    TemporaryStation m_station;
    QString m_pdf;
};

void TestLabelPrinter::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // QDir::tempPath() reads TMPDIR on Unix. Setting it before the first preview keeps the preview
    // file in this test's own folder.
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    // Confirms the redirection before init() starts deleting the file at this path.
    QCOMPARE(LabelPrinter::previewFilePath(), m_temp.path() + QStringLiteral("/step_label_output.png"));
    // The programs for decoding and rendering are separate installations; checking here stops the
    // run at once with the name of the package.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty(), "zbar-tools is needed");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty(), "poppler-utils is needed");
    m_pdf = m_station.filePath(QStringLiteral("label.pdf"));
}

// QTest calls this before each test function and each data row, so a file found later was written
// by the current run. Removing a file that is not there just returns false.
void TestLabelPrinter::init()
{
    QFile::remove(LabelPrinter::previewFilePath());
    QFile::remove(m_pdf);
}

void TestLabelPrinter::construction()
{
    LabelPrinter printer(m_station.path());
    QVERIFY(!printer.parent());
    // A print image of the standard size exists before any label was read, whereas the preview is
    // null until Execute() builds it.
    QCOMPARE(printer.printImage().size(), QSize(1181, 590));
    QCOMPARE(printer.printImage().format(), QImage::Format_Grayscale8);
    QVERIFY(printer.previewImage().isNull());

    // There are no items yet, so index 0 is out of range. The answer is an item with empty texts
    // and a 100 × 100 area at the origin.
    const LabelItem outside = printer.GetItem(0);
    QVERIFY(outside.type.isEmpty() && outside.value.isEmpty() && outside.name.isEmpty() && outside.param1.isEmpty());
    QCOMPARE(QRect(outside.x, outside.y, outside.width, outside.height), QRect(0, 0, 100, 100));
}

void TestLabelPrinter::previewDecodes()
{
    LabelPrinter printer(m_station.path());
    printer.setOutputPdfFile(m_pdf);
    const QJsonArray layers { layer(QStringLiteral("qrcode"), QStringLiteral("SN-1234"), QRect(50, 50, 200, 200)),
        layer(QStringLiteral("barcode"), QStringLiteral("SN-1234"), QRect(400, 100, 600, 150)) };
    QVERIFY(printer.Execute(labelJson(layers), QStringLiteral("[]"), true));
    // A preview-only label reports success although nothing is printed; the third argument of
    // Execute() decided that.
    QVERIFY(printer.StartPrint());
    QVERIFY2(!QFile::exists(m_pdf), "a preview-only label must not reach the printer");

    const QImage preview(LabelPrinter::previewFilePath());
    QCOMPARE(preview.size(), QSize(1181, 590));
    QCOMPARE(preview.format(), QImage::Format_Grayscale8);
    // Two opposite corners of the black frame: (1180, 589) is the last pixel of a 1181 × 590
    // image.
    QCOMPARE(qGray(preview.pixel(0, 0)), 0);
    QCOMPARE(qGray(preview.pixel(1180, 589)), 0);
    // The frame belongs to the preview only.
    QCOMPARE(qGray(printer.printImage().pixel(0, 0)), 255);

    QStringList symbols = StationTest::decodeBarcodes(LabelPrinter::previewFilePath());
    // Sorted so that the order in which the two symbols are found does not matter.
    symbols.sort();
    QCOMPARE(symbols, (QStringList { QStringLiteral("CODE-39:SN-1234"), QStringLiteral("QR-Code:SN-1234") }));
}

void TestLabelPrinter::dynamicFieldsReplaceValues()
{
    LabelPrinter printer(m_station.path());
    const QJsonArray layers { layer(QStringLiteral("barcode"), QStringLiteral("OLD"), QRect(100, 100, 600, 150),
                                  QStringLiteral("sn")),
        layer(QStringLiteral("text"), QStringLiteral("kept"), QRect(0, 0, 10, 10), QStringLiteral("other")),
        layer(QStringLiteral("text"), QStringLiteral("unnamed"), QRect(0, 0, 10, 10)),
        layer(QStringLiteral("image"), QStringLiteral("a.png"), QRect(0, 0, 10, 10), QStringLiteral("picture")) };
    // The later of two fields of one name wins and elements that are no
    // objects are skipped; a field without a name stands for the layers without one.
    const QString fields = QStringLiteral(
        R"([{"name": "sn", "value": "first"}, 7, "sn", {"value": "nameless"}, {"name": "sn", "value": "XY-9"},)"
        R"( {"name": "picture", "value": "b.png"}])");
    QVERIFY(printer.Execute(labelJson(layers), fields, true));
    QCOMPARE(printer.GetItem(0).value, QStringLiteral("XY-9"));
    QCOMPARE(printer.GetItem(1).value, QStringLiteral("kept"));
    QCOMPARE(printer.GetItem(2).value, QStringLiteral("nameless"));
    QCOMPARE(printer.GetItem(3).value, QStringLiteral("b.png"));
    // Looks at the drawn barcode too, since the item could hold the new value while the image
    // still showed the old one.
    QCOMPARE(StationTest::decodeBarcodes(printer.printImage()), QStringList { QStringLiteral("CODE-39:XY-9") });

    // Dynamic fields that are no array change nothing.
    QVERIFY(printer.Execute(labelJson(layers), QStringLiteral(R"({"name": "sn", "value": "XY-9"})"), true));
    // The label was read afresh, so the "XY-9" of the run before is gone as well.
    QCOMPARE(printer.GetItem(0).value, QStringLiteral("OLD"));
}

void TestLabelPrinter::barcodeTextSitsUnderTheBars_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("barHeight");
    QTest::addColumn<int>("gap");

    // 18-pixel text: a gap of 4 and a 25-pixel text line under 71 pixels of bars.
    QTest::newRow("text fits") << QStringLiteral("A1") << QRect(100, 100, 300, 100) << 71 << 4;
    // From 14 pixels down to 12, until gap and text leave the bars half the height.
    QTest::newRow("low layer") << QStringLiteral("A1") << QRect(100, 100, 300, 40) << 21 << 2;
    // Too wide at every size: the text stops at 6 pixels, with a gap of 2 and an 8-pixel line.
    QTest::newRow("text never fits") << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ") << QRect(100, 100, 60, 100) << 90
                                     << 2;
}

void TestLabelPrinter::barcodeTextSitsUnderTheBars()
{
    QFETCH(QString, value);
    QFETCH(QRect, area);
    QFETCH(int, barHeight);
    QFETCH(int, gap);

    LabelPrinter printer(m_station.path());
    QVERIFY(printer.Execute(labelJson({ layer(QStringLiteral("barcode"), value, area) }), QStringLiteral("[]"), true));
    const QImage image = printer.printImage();
    // Every row of the bars must hold something dark, so the bars reach down exactly as far as
    // expected; the failing row is reported.
    for (int y = area.top(); y < area.top() + barHeight; ++y)
        QVERIFY2(rowHasDarkPixel(image, y, area.left(), area.right()), qPrintable(QString::number(y)));
    QVERIFY(areaIsWhite(image, QRect(area.left(), area.top() + barHeight, area.width(), gap)));
    // For the first row of data this is 100 + 71 + 4 = 175, which leaves the 25 rows from 175 to
    // 199 for the text.
    const int textTop = area.top() + barHeight + gap;
    QVERIFY(!areaIsWhite(image, QRect(area.left(), textTop, area.width(), area.bottom() + 1 - textTop)));

    // Nothing outside the layer.
    QImage outside = image;
    // Builds a white image and pastes the layer's area into it. It equals the original only if the
    // original is white everywhere else.
    outside.fill(Qt::white);
    QPainter painter(&outside);
    painter.drawImage(area.topLeft(), image.copy(area));
    // The painter has to finish with the image before it is compared.
    painter.end();
    QCOMPARE(image, outside);
}

void TestLabelPrinter::paintingFailureIsAFailure()
{
    // The PDF cannot be created, so painting on the printer fails.
    LabelPrinter printer(m_station.path());
    printer.setOutputPdfFile(m_station.filePath(QStringLiteral("no/such/folder/label.pdf")));
    LogCapture log;
    // Building the image does not touch the PDF, so Execute() succeeds and the failure appears in
    // StartPrint().
    QVERIFY(printer.Execute(labelJson({}), QStringLiteral("[]"), false));
    QVERIFY(!printer.StartPrint());
    const QList<LogCapture::Line> lines = log.linesContaining(QStringLiteral("LabelPrinter::StartPrint: cannot paint"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
}

void TestLabelPrinter::barcodeRefusedByZintDrawsNothing()
{
    LabelPrinter printer(m_station.path());
    LogCapture log;
    // The "ü" is not in the character set of the barcode. The label as a whole is still accepted:
    // the refusal is a warning, not a failure of Execute().
    QVERIFY(printer.Execute(
        labelJson({ layer(QStringLiteral("barcode"), QStringLiteral("Prüf"), QRect(100, 100, 300, 100)) }),
        QStringLiteral("[]"), true));
    // The text under the bars is left out too, so the whole image stays white.
    QVERIFY(areaIsWhite(printer.printImage(), printer.printImage().rect()));
    const QList<LogCapture::Line> lines
        = log.linesContaining(QStringLiteral("Error 329: Invalid character in data, extended ASCII not allowed"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtWarningMsg);
}

void TestLabelPrinter::rotateAndInvert()
{
    const QJsonArray layers { layer(QStringLiteral("qrcode"), QStringLiteral("SN-1234"), QRect(50, 50, 200, 200)) };
    LabelPrinter printer(m_station.path());
    // Rotation applies to both images, so width and height change places in the print image and in
    // the saved preview.
    QVERIFY(printer.Execute(labelJson(layers, { { QStringLiteral("rotate"), 90 } }), QStringLiteral("[]"), true));
    QVERIFY(printer.StartPrint());
    QCOMPARE(QImage(LabelPrinter::previewFilePath()).size(), QSize(590, 1181));
    QCOMPARE(printer.printImage().size(), QSize(590, 1181));
    // A quarter turn clockwise moves the top-left QR code to the top right.
    QVERIFY(areaIsWhite(printer.printImage(), QRect(0, 0, 290, 1181)));
    // The code's left edge was 50 from the left and its top 50 from the top. After the turn its x
    // is 590 - 50 - 200 = 340 and its y is 50.
    QVERIFY(!areaIsWhite(printer.printImage(), QRect(340, 50, 200, 200)));

    QVERIFY(printer.Execute(labelJson(layers), QStringLiteral("[]"), true));
    QImage expectedPrint = printer.printImage();
    QImage expectedPreview = printer.previewImage();
    // A point outside the QR code, known to be white here, so that it has to be black in the
    // inverted label.
    QCOMPARE(qGray(expectedPrint.pixel(600, 300)), 255);
    // Works on local copies, which serve as the expected images for the inverted label executed
    // next.
    expectedPrint.invertPixels();
    expectedPreview.invertPixels();
    QVERIFY(printer.Execute(labelJson(layers, { { QStringLiteral("inverted"), true } }), QStringLiteral("[]"), true));
    QCOMPARE(qGray(printer.printImage().pixel(600, 300)), 0);
    // The preview's frame is inverted along with the rest, so its corner turns white.
    QCOMPARE(qGray(printer.previewImage().pixel(0, 0)), 255);
    QCOMPARE(printer.printImage(), expectedPrint);
    QCOMPARE(printer.previewImage(), expectedPreview);
}

void TestLabelPrinter::fontDescription_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("strikeOut");
    QTest::addColumn<int>("alignment");

    const int centred = int(Qt::AlignCenter);
    // The parts are family, pixel size, weight, italic, underline, strike-out and alignment, and
    // blanks around them are ignored. Alignment 1 is left and 2 is right, both at the top; the
    // other values tried here are centred.
    QTest::newRow("right, italic") << QStringLiteral("DejaVu Sans, 30, 700, 1, 0, 0, 2") << true << 30 << 75 << true
                                   << false << false << int(Qt::AlignRight | Qt::AlignTop);
    QTest::newRow("left, lines") << QStringLiteral("DejaVu Sans,12,100,0,1,1,1") << true << 12 << 0 << false << true
                                 << true << int(Qt::AlignLeft | Qt::AlignTop);
    // A weight of 63 is taken over as it stands, on Qt's own scale up to 99, while the larger
    // values in the other rows are converted: 700 becomes 75 and 100 becomes 0.
    QTest::newRow("Qt weight") << QStringLiteral("DejaVu Sans,12,63,0,0,0,0") << true << 12 << 63 << false << false
                               << false << centred;
    // A weight between two steps goes up to the next one: 101 gives 12, and 801 further down gives
    // 87 where 800 gives 81.
    QTest::newRow("weight 101") << QStringLiteral("DejaVu Sans,12,101,0,0,0,3") << true << 12 << 12 << false << false
                                << false << centred;
    QTest::newRow("weight 500") << QStringLiteral("DejaVu Sans,12,500,0,0,0,0") << true << 12 << 57 << false << false
                                << false << centred;
    QTest::newRow("weight 800") << QStringLiteral("DejaVu Sans,12,800,0,0,0,0") << true << 12 << 81 << false << false
                                << false << centred;
    QTest::newRow("weight 801") << QStringLiteral("DejaVu Sans,12,801,0,0,0,0") << true << 12 << 87 << false << false
                                << false << centred;
    // A size that is no number leaves the new font at its default point size.
    QTest::newRow("no numbers") << QStringLiteral("DejaVu Sans,x,y,2,,,") << true << -1 << 0 << false << false << false
                                << centred;
    // With a part missing the font keeps its 19 pixels and normal weight, but the alignment is set
    // to centred even so.
    QTest::newRow("six parts") << QStringLiteral("DejaVu Sans,30,700,1,1,1") << false << 19 << 50 << false << false
                               << false << centred;
}

void TestLabelPrinter::fontDescription()
{
    QFETCH(QString, description);
    QFETCH(bool, read);
    QFETCH(int, pixelSize);
    QFETCH(int, weight);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(bool, strikeOut);
    QFETCH(int, alignment);

    // The family and the size differ from those in the data, so a font that was left alone can be
    // told from one that was read.
    QFont font(QStringLiteral("Previous"));
    font.setPixelSize(19);
    // No row expects this value, so the comparison at the end shows that the alignment is written
    // in failing cases too.
    Qt::Alignment parsedAlignment = Qt::AlignBottom;
    QCOMPARE(LabelPrinter::parseFontDescription(description, font, parsedAlignment), read);
    QCOMPARE(font.family(), read ? QStringLiteral("DejaVu Sans") : QStringLiteral("Previous"));
    QCOMPARE(font.pixelSize(), pixelSize);
    QCOMPARE(font.weight(), weight);
    QCOMPARE(font.italic(), italic);
    QCOMPARE(font.underline(), underline);
    QCOMPARE(font.strikeOut(), strikeOut);
    QCOMPARE(int(parsedAlignment), alignment);
}

void TestLabelPrinter::dateTimeTags()
{
    // The time is passed in, so the result does not depend on the clock. Day and month differ,
    // which shows that the day comes first.
    const QDateTime now(QDate(2026, 3, 5), QTime(14, 7, 9));
    // Tags are matched with their letter case: the lower-case one stays in the text as it is.
    QCOMPARE(LabelPrinter::expandDateTimeTags(QStringLiteral("Made {{DATE}} at {{TIME}}, {{timedate}}"), now),
        QStringLiteral("Made 05-03-2026 at 14:07:09, {{timedate}}"));
    QCOMPARE(LabelPrinter::expandDateTimeTags(QStringLiteral("[{{TIMEDATE}}]"), now),
        QStringLiteral("[14:07:09 05-03-2026]"));
}

void TestLabelPrinter::textLayers()
{
    // The font description travels in "param1"; an empty one means that the layer brings no font.
    const auto textLayer = [](const QString &type, const QString &value, const QRect &rect, const QString &font) {
        QJsonObject object = layer(type, value, rect);
        object.insert(QStringLiteral("param1"), font);
        return object;
    };
    const QRect right(100, 100, 500, 200);
    const QRect centred(100, 350, 500, 200);
    const QRect left(700, 100, 400, 200);
    const QJsonArray layers { textLayer(QStringLiteral("text"), QStringLiteral("RIGHT"), right,
                                  QStringLiteral("DejaVu Sans, 60, 700, 0, 0, 0, 2")),
        // Without a font of its own the layer keeps the one before, centred.
        textLayer(QStringLiteral("dateTime"), QStringLiteral("MID"), centred, QString()),
        textLayer(QStringLiteral("text"), QStringLiteral("LEFT"), left, QStringLiteral("DejaVu Sans,20,400,0,0,0,1")),
        textLayer(QStringLiteral("shape"), QStringLiteral("NOT DRAWN"), QRect(700, 350, 400, 200),
            QStringLiteral("DejaVu Sans,60,400,0,0,0,1")) };

    LabelPrinter printer(m_station.path());
    LogCapture log;
    QVERIFY(printer.Execute(labelJson(layers), QStringLiteral("[]"), true));
    const QImage image = printer.printImage();

    // The bounds are those of the ink, not of the text box, so the checks allow some pixels for
    // the space around the letters.
    const QRect rightText = darkBounds(image, right);
    // Starting right of the middle shows that the word is pushed to the right edge and does not
    // merely reach it by being wide.
    QVERIFY2(rightText.top() < right.top() + 20 && rightText.right() > right.right() - 20
            && rightText.left() > right.center().x(),
        qPrintable(QStringLiteral("%1 %2 %3 %4")
                       .arg(rightText.x())
                       .arg(rightText.y())
                       .arg(rightText.width())
                       .arg(rightText.height())));
    const QRect middleText = darkBounds(image, centred);
    // The vertical tolerance is the larger one: a line of text also reserves room below the
    // baseline, which capitals do not use, so their ink is not exactly in the middle.
    QVERIFY(qAbs(middleText.center().x() - centred.center().x()) <= 3);
    QVERIFY(qAbs(middleText.center().y() - centred.center().y()) <= 6);
    // Capitals of the 60-pixel font, not of the painter's default one.
    QVERIFY2(middleText.height() >= 35, qPrintable(QString::number(middleText.height())));
    const QRect leftText = darkBounds(image, left);
    QVERIFY(leftText.left() < left.left() + 5 && leftText.top() < left.top() + 10);
    // Text of 20 pixels cannot be this low if the 60-pixel font of the layers before were still in
    // use.
    QVERIFY2(leftText.height() <= 20, qPrintable(QString::number(leftText.height())));

    // A layer of an unknown type is passed over, and the check below shows that this happens
    // without a message.
    QVERIFY(darkBounds(image, QRect(700, 350, 400, 200)).isNull());
    QCOMPARE(log.count(QStringLiteral("LabelPrinter")), 0);
}

void TestLabelPrinter::imageLayers_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("in the media folder") << QStringLiteral("logo.png") << true << QString();
    // The path leaves the subfolder again but stays inside the media folder, so ".." alone is no
    // reason to refuse it.
    QTest::newRow("in a subfolder") << QStringLiteral("sub/../logo.png") << true << QString();
    QTest::newRow("climbing out") << QStringLiteral("../x.png") << false
                                  << QStringLiteral("LabelPrinter: image outside the media folder:");
    QTest::newRow("absolute") << QStringLiteral("/../") + m_station.filePath(QStringLiteral("x.png")) << false
                              << QStringLiteral("LabelPrinter: image outside the media folder:");
    // The name lies in the media folder but the link leads out of it, so the decision is made on
    // the file behind the link.
    QTest::newRow("through a link") << QStringLiteral("link.png") << false
                                    << QStringLiteral("LabelPrinter: image outside the media folder:");
    // A file that does not exist is reported differently from one outside the folder, and as a
    // debug message.
    QTest::newRow("missing") << QStringLiteral("none.png") << false << QStringLiteral("Cannot find item image :");
}

void TestLabelPrinter::imageLayers()
{
    QFETCH(QString, value);
    QFETCH(bool, drawn);
    QFETCH(QString, logLine);

    const QString media = m_station.makeFolder(QStringLiteral("media"));
    m_station.makeFolder(QStringLiteral("media/sub"));
    QImage black(10, 10, QImage::Format_RGB32);
    black.fill(Qt::black);
    QVERIFY(black.save(m_station.filePath(QStringLiteral("media/logo.png"))));
    QVERIFY(black.save(m_station.filePath(QStringLiteral("x.png"))));
    // The function runs once for each row, and QFile::link() does not replace an existing name, so
    // the link of the row before has to go first.
    QFile::remove(m_station.filePath(QStringLiteral("media/link.png")));
    QVERIFY(
        QFile::link(m_station.filePath(QStringLiteral("x.png")), m_station.filePath(QStringLiteral("media/link.png"))));

    LabelPrinter printer(media);
    LogCapture log;
    // An image that cannot be used leaves its layer empty but does not make the label fail.
    QVERIFY(printer.Execute(
        labelJson({ layer(QStringLiteral("image"), value, QRect(100, 50, 200, 100)) }), QStringLiteral("[]"), true));
    const QImage image = printer.printImage();
    if (drawn) {
        QCOMPARE(qGray(image.pixel(100, 50)), 0);
        // The 10 × 10 picture is stretched over the whole layer: 100 + 200 - 1 = 299 and 50 + 100
        // - 1 = 149 is its last pixel, and (300, 150) is already outside.
        QCOMPARE(qGray(image.pixel(299, 149)), 0);
        QCOMPARE(qGray(image.pixel(300, 150)), 255);
        QCOMPARE(log.count(QStringLiteral("LabelPrinter")), 0);
    } else {
        QVERIFY(areaIsWhite(image, image.rect()));
        const QList<LogCapture::Line> lines = log.linesContaining(logLine);
        QCOMPARE(lines.size(), 1);
        if (logLine.startsWith(QLatin1String("Cannot find"))) {
            QCOMPARE(lines.first().type, QtDebugMsg);
            // The message about a missing file names the full path that was tried; the warning
            // about a refused one repeats the value from the label.
            QVERIFY(lines.first().text.contains(QFileInfo(media + QStringLiteral("/none.png")).absoluteFilePath()));
        } else {
            QCOMPARE(lines.first().type, QtWarningMsg);
            QVERIFY(lines.first().text.contains(value));
        }
    }
}

void TestLabelPrinter::printsToPdf_data()
{
    QTest::addColumn<QJsonObject>("extra");
    // In points of 1/72 inch: 1181 / 300 × 72 is 283.4 and 590 / 300 × 72 is 141.6, hence 283 ×
    // 142.
    QTest::addColumn<QSize>("mediaBox");
    QTest::addColumn<QSize>("imageSize");

    // A new printer starts in landscape, but a label without "orientation" prints portrait.
    QTest::newRow("no orientation") << QJsonObject() << QSize(283, 142) << QSize(1181, 590);
    // Landscape turns the page but not the image, which stays 1181 × 590. The "rotated" row below
    // turns both.
    QTest::newRow("landscape") << QJsonObject { { QStringLiteral("orientation"), QStringLiteral("landscape") } }
                               << QSize(142, 283) << QSize(1181, 590);
    // Margins do not change the size of the page, and "default" as the printer's name does not
    // keep the label from the PDF.
    QTest::newRow("default printer, margins") << QJsonObject { { QStringLiteral("printer"), QStringLiteral("default") },
        { QStringLiteral("margins"), QStringLiteral("1,2,3,4") } }
                                              << QSize(283, 142) << QSize(1181, 590);
    // The page follows the turned label.
    QTest::newRow("rotated") << QJsonObject { { QStringLiteral("rotate"), 90 } } << QSize(142, 283) << QSize(590, 1181);
}

void TestLabelPrinter::printsToPdf()
{
    QFETCH(QJsonObject, extra);
    QFETCH(QSize, mediaBox);
    QFETCH(QSize, imageSize);

    LabelPrinter printer(m_station.path());
    printer.setOutputPdfFile(m_pdf);
    const QJsonArray layers { layer(QStringLiteral("qrcode"), QStringLiteral("SN-1234"), QRect(50, 50, 200, 200)),
        layer(QStringLiteral("barcode"), QStringLiteral("SN-1234"), QRect(400, 100, 600, 150)) };
    QVERIFY(printer.Execute(labelJson(layers, extra), QStringLiteral("[]"), false));
    QVERIFY(printer.StartPrint());
    // The preview is written for a label that is printed as well, not just for a preview-only one.
    QVERIFY(QFile::exists(LabelPrinter::previewFilePath()));

    const QByteArray pdf = readAll(m_pdf);
    QCOMPARE(pageSizeInPoints(pdf), mediaBox);
    // The size stored in the PDF is the size in pixels, so this shows that the label was embedded
    // without being scaled.
    QVERIFY(pdf.contains("/Width " + QByteArray::number(imageSize.width())));
    QVERIFY(pdf.contains("/Height " + QByteArray::number(imageSize.height())));
}

void TestLabelPrinter::printerStateOnStandardOutput()
{
    LabelPrinter printer(m_station.path());
    printer.setOutputPdfFile(m_pdf);
    QVERIFY(printer.Execute(labelJson({}), QStringLiteral("[]"), false));
    StationTest::StandardOutputCapture output(m_station.filePath(QStringLiteral("stdout.txt")));
    // The result is kept and checked after release(), because QTest reports failures on standard
    // output itself and would mix them into the captured text.
    const bool printed = printer.StartPrint();
    QCOMPARE(output.release(), QByteArray("Printer state: 0\n"));
    QVERIFY(printed);
}

void TestLabelPrinter::marginsShiftThePrint_data()
{
    QTest::addColumn<QString>("margins");
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<QPoint>("firstBlack");

    // At 300 dpi a millimetre is 11.8 pixels; missing margins are 0.
    QTest::newRow("none") << QString() << QString() << QPoint(0, 0);
    // The first value is the left margin and the second the top one: 5 × 11.8 = 59 and 10 × 11.8 =
    // 118.
    QTest::newRow("left and top") << QStringLiteral("5,10") << QString() << QPoint(59, 118);
    QTest::newRow("all four") << QStringLiteral("2,3,40,40") << QString() << QPoint(24, 35);
    // Empty parts are dropped before the values are assigned, so the 5 counts as the first one,
    // the left margin.
    QTest::newRow("blank parts") << QStringLiteral(",,5,") << QString() << QPoint(59, 0);
    // Narrower than the PDF printer's own default margins of 10 points.
    QTest::newRow("one millimetre") << QStringLiteral("1,1,1,1") << QString() << QPoint(12, 12);
    // Margins count on the page as turned.
    QTest::newRow("landscape") << QStringLiteral("5,10") << QStringLiteral("landscape") << QPoint(59, 118);
}

void TestLabelPrinter::marginsShiftThePrint()
{
    QFETCH(QString, margins);
    QFETCH(QString, orientation);
    QFETCH(QPoint, firstBlack);

    // An inverted empty label is black all over, so the printed area shows.
    LabelPrinter printer(m_station.path());
    printer.setOutputPdfFile(m_pdf);
    QJsonObject extra { { QStringLiteral("inverted"), true } };
    // An empty column leaves the key out of the label, so the defaults are tested and not an empty
    // text.
    if (!margins.isEmpty())
        extra.insert(QStringLiteral("margins"), margins);
    if (!orientation.isEmpty())
        extra.insert(QStringLiteral("orientation"), orientation);
    LogCapture log;
    QVERIFY(printer.Execute(labelJson({}, extra), QStringLiteral("[]"), false));
    QVERIFY(printer.StartPrint());
    // The printer took the page as asked, with no border of its own.
    QCOMPARE(log.count(QStringLiteral("LabelPrinter: the printer does not take the page")), 0);

    const QString rendered = m_station.filePath(QStringLiteral("page"));
    // Rendering at 300 dpi makes one pixel of the page one pixel of the label. With -singlefile
    // the output is named "page.png", without a page number.
    const DProcessResult result = DProcessRunner().run(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"),
            QStringLiteral("-singlefile"), m_pdf, rendered },
        30000);
    QVERIFY2(result.succeeded(), qPrintable(result.errorText + QString::fromUtf8(result.standardError)));
    const QImage page(rendered + QStringLiteral(".png"));
    // The PDF page is a whole number of points, so pdftoppm's page is up to two pixels off.
    const QSize pageSize = orientation.isEmpty() ? QSize(1181, 590) : QSize(590, 1181);
    QVERIFY2(qAbs(page.width() - pageSize.width()) <= 2 && qAbs(page.height() - pageSize.height()) <= 2,
        qPrintable(QStringLiteral("%1 x %2").arg(page.width()).arg(page.height())));
    // Qt keeps margins in whole points: allow a few pixels at their edge.
    const auto firstDark = [&page](int fixed, bool alongRow) {
        // 300 pixels are enough, since the largest offset expected is 118. The result is -1 when
        // the line has no dark pixel in that range.
        for (int i = 0; i < 300; ++i) {
            if (qGray(alongRow ? page.pixel(i, fixed) : page.pixel(fixed, i)) < 64)
                return i;
        }
        return -1;
    };
    // Row 300 and column 300 cross the black label for all the margins tried, on the upright page
    // as well as on the turned one.
    const int left = firstDark(300, true);
    const int top = firstDark(300, false);
    QVERIFY2(qAbs(left - firstBlack.x()) <= 3, qPrintable(QString::number(left)));
    QVERIFY2(qAbs(top - firstBlack.y()) <= 3, qPrintable(QString::number(top)));
    // The label is painted at its own size from there on, whatever the right
    // and bottom margins, and cut where the page ends.
    const QRect label = QRect(firstBlack, QSize(1181, 590)) & page.rect();
    // Measured five pixels inside the corner, to keep clear of edges that are a little off.
    QVERIFY(qGray(page.pixel(label.right() - 5, label.bottom() - 5)) < 64);
    // Applies when the page goes on below the label. In the landscape row the label ends at 118 +
    // 590 - 1 = 707 on a page about 1181 high, so white paper must follow; the other rows fill the
    // page down to its end.
    if (label.bottom() < page.height() - 10)
        QVERIFY(qGray(page.pixel(label.right() - 5, label.bottom() + 5)) > 192);
}

void TestLabelPrinter::refusesToPrint_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("executes");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QSize>("previewSize");

    const QJsonArray layers { layer(QStringLiteral("qrcode"), QStringLiteral("SN-1234"), QRect(50, 50, 200, 200)) };
    // Text that cannot be parsed makes Execute() fail, and the preview has the 100 × 100 size of a
    // label that was not read.
    QTest::newRow("no JSON") << QStringLiteral("{\"width\": 1181,") << false
                             << QStringLiteral("LabelPrinter::StartPrint: no label description was read")
                             << QSize(100, 100);
    // What the label-print step passes when its parameters hold no label.
    QTest::newRow("empty text") << QString() << false
                                << QStringLiteral("LabelPrinter::StartPrint: no label description was read")
                                << QSize(100, 100);
    // The image can be built from pixels alone, so Execute() succeeds. Without a resolution the
    // pixels have no physical size, which stops the printing.
    QTest::newRow("dpi 0") << labelJson(layers, { { QStringLiteral("dpi"), 0 } }) << true
                           << QStringLiteral("LabelPrinter::StartPrint: the label has no page size")
                           << QSize(1181, 590);
    // A resolution with a fraction is not rounded but treated like a missing one.
    QTest::newRow("dpi not integral") << labelJson(layers, { { QStringLiteral("dpi"), 299.5 } }) << true
                                      << QStringLiteral("LabelPrinter::StartPrint: the label has no page size")
                                      << QSize(1181, 590);
    // A width given as text is not taken as a number. The label has no image then, and the invalid
    // QSize() stands for "no preview file".
    QTest::newRow("no width") << labelJson(layers, { { QStringLiteral("width"), QStringLiteral("1181") } }) << true
                              << QStringLiteral("LabelPrinter::StartPrint: the label has no page size") << QSize();
}

void TestLabelPrinter::refusesToPrint()
{
    QFETCH(QString, label);
    QFETCH(bool, executes);
    QFETCH(QString, logLine);
    QFETCH(QSize, previewSize);

    // Puts an older 10 × 10 preview in place. Its size equals none of the expected ones, so a
    // preview that was left behind would be noticed.
    QVERIFY(QImage(10, 10, QImage::Format_Grayscale8).save(LabelPrinter::previewFilePath()));
    LabelPrinter printer(m_station.path());
    printer.setOutputPdfFile(m_pdf);
    LogCapture log;
    QCOMPARE(printer.Execute(label, QStringLiteral("[]"), false), executes);
    QVERIFY(!printer.StartPrint());
    QVERIFY2(!QFile::exists(m_pdf), "nothing may reach the printer");
    const QList<LogCapture::Line> lines = log.linesContaining(logLine);
    QCOMPARE(lines.size(), 1);
    // One critical message says why nothing was printed, whether the label could not be read or
    // has no size.
    QCOMPARE(lines.first().type, QtCriticalMsg);
    // The preview is still written, for the editor to show what was built;
    // a label without size has none, and an older preview is not left behind.
    if (previewSize.isEmpty())
        QVERIFY(!QFile::exists(LabelPrinter::previewFilePath()));
    else
        QCOMPARE(QImage(LabelPrinter::previewFilePath()).size(), previewSize);
}

void TestLabelPrinter::failedParseKeepsThePreviousLabel()
{
    LabelPrinter printer(m_station.path());
    printer.setOutputPdfFile(m_pdf);
    const QString label
        = labelJson({ layer(QStringLiteral("qrcode"), QStringLiteral("SN-1234"), QRect(50, 50, 200, 200)) },
            { { QStringLiteral("margins"), QStringLiteral("1,2,3,4") } });
    QVERIFY(printer.Execute(label, QStringLiteral("[]"), true));
    // Asks for a real print, the opposite of the call before. If the failed call took that over,
    // StartPrint() below would create the PDF.
    QVERIFY(!printer.Execute(QStringLiteral("not json"), QStringLiteral("[]"), false));
    QCOMPARE(printer.GetItem(0).value, QStringLiteral("SN-1234"));
    QCOMPARE(printer.printImage().size(), QSize(1181, 590));
    // The preview-only flag of the label that was read stays too.
    QVERIFY(printer.StartPrint());
    QVERIFY(!QFile::exists(m_pdf));
}

void TestLabelPrinter::noPrinterOnThisMachine()
{
    // A print server that is not there: never the machine's own.
    StationTest::ClosedTcpPort nobody;
    // The CUPS library takes the server's address from CUPS_SERVER. No PDF file is set for this
    // printer, so the label goes to the print system.
    StationTest::EnvironmentGuard server("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(nobody.port()));
    LabelPrinter printer(m_station.path());
    LogCapture log;
    QVERIFY(printer.Execute(labelJson({}), QStringLiteral("[]"), false));
    QVERIFY(!printer.StartPrint());
    // submission() keeps the reason after StartPrint() has returned, here that no server answered.
    QCOMPARE(printer.submission().problem.kind, DPrintProblem::NotAnswering);
    const QList<LogCapture::Line> lines
        = log.linesContaining(QStringLiteral("LabelPrinter::StartPrint: the print system did not take the label"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
}

void TestLabelPrinter::printSystemSaysWhyItRefuses_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<int>("kind");
    QTest::newRow("unknown printer") << "NoSuch" << int(DPrintProblem::UnknownPrinter);
    // The name "default" asks for the server's default printer. Adding the queue "Labels" does not
    // make it the default, so there is none.
    QTest::newRow("no default printer") << "default" << int(DPrintProblem::NoDefaultPrinter);
    QTest::newRow("known printer") << "Labels" << int(DPrintProblem::None);
}

void TestLabelPrinter::printSystemSaysWhyItRefuses()
{
    QFETCH(QString, printer);
    QFETCH(int, kind);
    // The test is skipped, not failed, on a machine that cannot run a CUPS server.
    if (!StationTest::CupsServer::unavailableReason().isEmpty())
        QSKIP(qPrintable(StationTest::CupsServer::unavailableReason()));
    StationTest::CupsServer cups;
    QVERIFY2(cups.start(), qPrintable(cups.errorString()));
    QVERIFY(cups.addPdfQueue(QStringLiteral("Labels")));
    // Declared after the server and therefore destroyed before it.
    StationTest::EnvironmentGuard server("CUPS_SERVER", cups.serverAddress().toUtf8());

    LabelPrinter label(m_station.path());
    label.setJobTitle(QStringLiteral("SN-9 label"));
    QVERIFY(label.Execute(labelJson({ layer(QStringLiteral("qrcode"), QStringLiteral("SN-9"), QRect(50, 50, 300, 300)) },
                              { { QStringLiteral("printer"), printer } }),
        QStringLiteral("[]"), false));
    QCOMPARE(label.StartPrint(), kind == int(DPrintProblem::None));
    QCOMPARE(int(label.submission().problem.kind), kind);
    // The refused labels have no job, so there is nothing more to look at.
    if (kind != int(DPrintProblem::None))
        return;
    // CUPS got the label as a PDF of its own size, titled.
    const int jobId = label.submission().jobId;
    QVERIFY(jobId > 0);
    // The print system handles the job in its own time after StartPrint() has returned, so the
    // title has to be waited for.
    QVERIFY(StationTest::waitUntil([&] { return !cups.printedTitle(jobId).isEmpty(); }));
    QCOMPARE(cups.printedTitle(jobId), QStringLiteral("SN-9 label"));
    // The page size is worked out from the pixels: 1181 / 300 × 25.4 gives 100.0 mm and 590 / 300
    // × 25.4 gives 50.0 mm.
    QVERIFY(cups.jobOptions(jobId).contains(QStringLiteral("media=Custom.100.0x50.0mm")));
}

void TestLabelPrinter::previewReplacesAPlantedLink()
{
    const QString target = m_station.writeFile(QStringLiteral("victim.txt"), "keep");
    // This works because init() has removed the previous preview: a link cannot be created where a
    // file exists.
    QVERIFY(QFile::link(target, LabelPrinter::previewFilePath()));

    LabelPrinter printer(m_station.path());
    QVERIFY(printer.Execute(labelJson({}), QStringLiteral("[]"), true));
    QVERIFY(printer.StartPrint());
    // Writing through the link would have put the image into its target. The text is unchanged and
    // the path is an ordinary file, so the link itself was replaced.
    QCOMPARE(readAll(target), QByteArray("keep"));
    QVERIFY(!QFileInfo(LabelPrinter::previewFilePath()).isSymLink());
    QCOMPARE(QImage(LabelPrinter::previewFilePath()).size(), QSize(1181, 590));
}

void TestLabelPrinter::previewOnlySucceedsWithoutPreviewFile()
{
    // The other tests depend on this folder, so it is remembered and put back below.
    const QByteArray temporaryFolder = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_station.filePath(QStringLiteral("no/such/folder"))));
    LabelPrinter printer(m_station.path());
    LogCapture log;
    QVERIFY(printer.Execute(labelJson({}), QStringLiteral("[]"), true));
    const bool printed = printer.StartPrint();
    // Read while TMPDIR still names the missing folder, since the path is worked out from it.
    const QString path = LabelPrinter::previewFilePath();
    // Put back before the checks that follow: a failing one returns from the function and would
    // leave the tests after it without their folder.
    qputenv("TMPDIR", temporaryFolder);

    // A preview that cannot be saved is logged as critical but does not turn a preview-only label
    // into a failure.
    QVERIFY(printed);
    // Never a file at the root of the file system.
    QVERIFY(path.isEmpty());
    const QList<LogCapture::Line> lines
        = log.linesContaining(QStringLiteral("LabelPrinter::StartPrint: failed to save preview image to"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
}

// This main function creates a GUI application, which the fonts and the text painting need. The
// moc output is included below it because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestLabelPrinter)
#include "tst_label_printer.moc"
