/*
 * Checks the renderer by painting into images, then either decoding the symbol or inspecting
 * single pixels. The decoding cases run from a data table through a shared canvas helper that
 * leaves a white margin. The pixel cases first fill the canvas with a colour the renderer is not
 * using, so untouched and painted areas can be told apart. The refusal cases also check the error
 * text and the captured log.
 */
#include <test_support/barcode_decoding.h>
#include <zint_renderer/d_barcode_renderer.h>
#include <test_support/log_capture.h>

#include <QImage>
#include <QPainter>
#include <QtTest>

using StationTest::LogCapture;

namespace {

// A white canvas with the symbol rendered into \a area, big enough for zbarimg
// to find a quiet zone around it.
QImage renderOnCanvas(DBarcodeRenderer &renderer, const QRectF &area, bool *rendered = nullptr,
    Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio)
{
    // Adds 40 pixels on every side: an area of 240 by 240 gives a canvas of 320 by 320.
    QImage canvas(area.toAlignedRect().adjusted(-40, -40, 40, 40).size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // Moves the area's top left corner to (40, 40) whatever its own offset: for an area at (10,
    // 20) the shift is (30, 20).
    painter.translate(40 - area.x(), 40 - area.y());
    const bool ok = renderer.render(painter, area, mode);
    if (rendered)
        *rendered = ok;
    return canvas;
}

// Looks for one exact match in the column. The tests pass qRgb() values, which are opaque, as are
// the pixels read from an RGB32 image.
bool columnHasColour(const QImage &image, int column, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(column, y) == colour)
            return true;
    }
    return false;
}

} // namespace

class TestDBarcodeRenderer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, so a missing tool is reported once
        // instead of as a string of decoding errors.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty(),
            "zbarimg (zbar-tools) is needed to read the symbols back");
    }

    // Pins the settings of a renderer built without arguments, since callers who set nothing
    // depend on them.
    void defaults()
    {
        const DBarcodeRenderer renderer;
        QCOMPARE(renderer.symbology(), int(DBarcodeRenderer::QrCode));
        QCOMPARE(renderer.option1(), -1);
        QCOMPARE(renderer.option2(), 0);
        QCOMPARE(renderer.option3(), 0);
        QCOMPARE(renderer.foreground(), QColor(Qt::black));
        QCOMPARE(renderer.background(), QColor(Qt::white));
    }

    void decodes_data()
    {
        // The column names and types have to match the QFETCH lines in decodes().
        QTest::addColumn<int>("symbology");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRectF>("area");
        QTest::addColumn<QString>("decoded");

        // The expected text carries the decoder's symbology prefix, so a row also proves which
        // kind of symbol was drawn.
        QTest::newRow("QR code") << int(DBarcodeRenderer::QrCode) << QStringLiteral("SN-1234") << QRectF(0, 0, 240, 240)
                                 << QStringLiteral("QR-Code:SN-1234");
        // UTF-8 data survives the trip through zint's Unicode input mode.
        QTest::newRow("QR code, accents") << int(DBarcodeRenderer::QrCode) << QStringLiteral("Prüfung-é")
                                          << QRectF(10, 20, 240, 240) << QStringLiteral("QR-Code:Prüfung-é");
        QTest::newRow("Code 39, stretched") << int(DBarcodeRenderer::Code39Extended) << QStringLiteral("SN-1234")
                                            << QRectF(0, 0, 600, 120) << QStringLiteral("CODE-39:SN-1234");
        // Extended Code 39 carries lower case as shift pairs, which zbar reads literally.
        QTest::newRow("Code 39, lower case") << int(DBarcodeRenderer::Code39Extended) << QStringLiteral("ab-9")
                                             << QRectF(5, 5, 500, 100) << QStringLiteral("CODE-39:+A+B-9");
    }

    void decodes()
    {
        QFETCH(int, symbology);
        QFETCH(QString, text);
        QFETCH(QRectF, area);
        QFETCH(QString, decoded);

        DBarcodeRenderer renderer(symbology);
        renderer.setText(text);
        bool rendered = false;
        const QImage canvas = renderOnCanvas(renderer, area, &rendered);
        QVERIFY(rendered);
        // A warning from zint would leave render() true but fill the text, so this check demands
        // an encoding without one.
        QVERIFY2(renderer.errorText().isEmpty(), qPrintable(renderer.errorText()));
        // Comparing with a one-element list also fails when nothing, or more than one symbol, is
        // decoded.
        QCOMPARE(StationTest::decodeBarcodes(canvas), QStringList { decoded });
    }

    void fillsTheWholeArea()
    {
        // Stretched over the area: the first and last columns carry bars (no
        // quiet zone of zint's for Code 39) and the first and last rows of a
        // QR code carry modules.
        DBarcodeRenderer code39(DBarcodeRenderer::Code39Extended);
        code39.setText(QStringLiteral("A1"));
        QImage bars(300, 80, QImage::Format_RGB32);
        // Red is neither the default foreground nor the default background, so any red left
        // afterwards is a pixel the renderer missed.
        bars.fill(Qt::red);
        {
            // The inner scope ends the painter before the image is read.
            QPainter painter(&bars);
            QVERIFY(code39.render(painter, QRectF(0, 0, 300, 80)));
        }
        QVERIFY(columnHasColour(bars, 0, qRgb(0, 0, 0)));
        // Column 299 is the last of the 300, so the bars must reach both edges.
        QVERIFY(columnHasColour(bars, 299, qRgb(0, 0, 0)));
        for (int y = 0; y < bars.height(); ++y) {
            for (int x = 0; x < bars.width(); ++x)
                QVERIFY(bars.pixel(x, y) != qRgb(255, 0, 0));
        }
    }

    void keepsAspectRatio()
    {
        DBarcodeRenderer renderer(DBarcodeRenderer::QrCode);
        renderer.setText(QStringLiteral("SN-1234"));
        // Three distinct colours separate symbol (blue), background (yellow) and unpainted canvas
        // (red).
        renderer.setForeground(Qt::blue);
        renderer.setBackground(Qt::yellow);
        QImage canvas(400, 200, QImage::Format_RGB32);
        canvas.fill(Qt::red);
        {
            QPainter painter(&canvas);
            QVERIFY(renderer.render(painter, QRectF(0, 0, 400, 200), Qt::KeepAspectRatio));
        }
        // The square symbol sits in the middle; the sides show only the background.
        for (int x : { 0, 99, 300, 399 })
            QVERIFY2(!columnHasColour(canvas, x, qRgb(0, 0, 255)), qPrintable(QString::number(x)));
        // The height limits the scale, so the symbol is 200 wide and starts at (400 - 200) / 2 =
        // 100, covering columns 100 to 299.
        QVERIFY(columnHasColour(canvas, 100, qRgb(0, 0, 255)));
        QVERIFY(columnHasColour(canvas, 299, qRgb(0, 0, 255)));
        // The background fills the whole area, not just the part under the symbol.
        QVERIFY(!columnHasColour(canvas, 0, qRgb(255, 0, 0)));
        QCOMPARE(canvas.pixel(0, 0), qRgb(255, 255, 0));
    }

    void staysInsideTheArea()
    {
        // Expanding to the wider side makes the square symbol overflow a flat area.
        DBarcodeRenderer renderer(DBarcodeRenderer::QrCode);
        renderer.setText(QStringLiteral("SN-1234"));
        QImage canvas(400, 200, QImage::Format_RGB32);
        canvas.fill(Qt::red);
        // The symbol grows to 400 by 400 and would start at y = 50 + (100 - 400) / 2 = -100,
        // reaching past both the top and the bottom of the canvas. Only the clip confines it to
        // rows 50 to 149.
        const QRect area(0, 50, 400, 100);
        {
            QPainter painter(&canvas);
            QVERIFY(renderer.render(painter, area, Qt::KeepAspectRatioByExpanding));
            // The painter's own clipping is the caller's again.
            QVERIFY(!painter.hasClipping());
        }
        // Outside the area each pixel must still be red; inside, none may be.
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                if (!area.contains(x, y))
                    QVERIFY2(canvas.pixel(x, y) == qRgb(255, 0, 0), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                else
                    QVERIFY2(canvas.pixel(x, y) != qRgb(255, 0, 0), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
    }

    void refusedDataPaintsNothing_data()
    {
        // The message column holds only the start of zint's text, compared with startsWith()
        // below.
        QTest::addColumn<int>("symbology");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");

        QTest::newRow("non-ASCII in Code 39")
            << int(DBarcodeRenderer::Code39Extended) << QStringLiteral("Prüf") << QStringLiteral("Error 329");
        // A null string becomes an empty byte array, and zint itself refuses it.
        QTest::newRow("no data") << int(DBarcodeRenderer::QrCode) << QString() << QStringLiteral("Error 778");
    }

    void refusedDataPaintsNothing()
    {
        QFETCH(int, symbology);
        QFETCH(QString, text);
        QFETCH(QString, message);

        DBarcodeRenderer renderer(symbology);
        renderer.setText(text);
        QImage canvas(200, 100, QImage::Format_ARGB32);
        // On a transparent canvas even the white background fill would show up as a change.
        canvas.fill(Qt::transparent);
        // Has to exist before render() runs, as that is when the warning is logged.
        LogCapture log;
        {
            QPainter painter(&canvas);
            QVERIFY(!renderer.render(painter, QRectF(0, 0, 200, 100)));
        }
        QVERIFY2(renderer.errorText().startsWith(message), qPrintable(renderer.errorText()));
        const QList<LogCapture::Line> lines = log.linesContaining(renderer.errorText());
        // Exactly one line is expected. QCOMPARE leaves the function on a mismatch, so first() is
        // not reached with an empty list.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().type, QtWarningMsg);

        // Same size and format as the canvas, so the comparison comes down to the pixels.
        QImage untouched(canvas.size(), canvas.format());
        untouched.fill(Qt::transparent);
        QCOMPARE(canvas, untouched);
    }

    void errorTextClearsOnSuccess()
    {
        // One renderer serves both calls, so the second has a message left by the first to clear.
        DBarcodeRenderer renderer(DBarcodeRenderer::Code39Extended);
        renderer.setText(QStringLiteral("Prüf"));
        QImage canvas(100, 50, QImage::Format_RGB32);
        QPainter painter(&canvas);
        QVERIFY(!renderer.render(painter, QRectF(0, 0, 100, 50)));
        QVERIFY(!renderer.errorText().isEmpty());
        renderer.setText(QStringLiteral("PRUF"));
        QVERIFY(renderer.render(painter, QRectF(0, 0, 100, 50)));
        QVERIFY(renderer.errorText().isEmpty());
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// rather than in a header.
QTEST_MAIN(TestDBarcodeRenderer)
#include "tst_d_barcode_renderer.moc"
