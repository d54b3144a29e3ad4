#pragma once

#include <zint_renderer/zint_renderer_global.h>

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

/*!
 * Paints one barcode or two-dimensional symbol, encoded by the zint
 * library, with a QPainter.
 *
 * zint lays out the symbol (modules, quiet zones, error correction); this
 * class only sets up the encoding and fills zint's vector rectangles into
 * the target area. It covers the symbologies that zint draws with plain
 * rectangles (linear codes, QR Code, Data Matrix, …); MaxiCode's hexagons,
 * dotted modes and zint's own human-readable text are not drawn.
 *
 * \code
 * DBarcodeRenderer renderer(DBarcodeRenderer::QrCode);
 * renderer.setText(serialNumber);
 * if (!renderer.render(painter, QRectF(0, 0, 200, 200)))
 *     qWarning() << renderer.errorText();
 * \endcode
 *
 * A renderer holds settings only; each render() encodes afresh, so one
 * renderer may be used from any one thread at a time.
 */
class ZINT_RENDERER_EXPORT DBarcodeRenderer
{
public:
    //! zint's numbers of the symbologies the station draws.
    enum Symbology {
        Code39Extended = 9, //!< Code 39 with the full ASCII set
        QrCode = 58,
    };

    explicit DBarcodeRenderer(int symbology = QrCode);

    //! A zint symbology number (BARCODE_… of zint.h).
    int symbology() const { return m_symbology; }
    void setSymbology(int symbology) { m_symbology = symbology; }

    //! The data to encode, handed to zint as UTF-8.
    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

    //! zint's symbology-specific options; -1, 0 and 0 choose its defaults for QR Code and Code 39.
    int option1() const { return m_option1; }
    void setOption1(int value) { m_option1 = value; }
    int option2() const { return m_option2; }
    void setOption2(int value) { m_option2 = value; }
    int option3() const { return m_option3; }
    void setOption3(int value) { m_option3 = value; }

    QColor foreground() const { return m_foreground; }
    void setForeground(const QColor &colour) { m_foreground = colour; }
    QColor background() const { return m_background; }
    void setBackground(const QColor &colour) { m_background = colour; }

    /*!
     * Encodes the text and paints the symbol into \a area: the area is filled
     * with the background, then every bar or module with the foreground.
     * With Qt::IgnoreAspectRatio the symbol is stretched over the whole area;
     * otherwise it keeps its proportions, centred in the area, and nothing
     * is painted outside the area even when the symbol overflows it.
     *
     * When zint refuses the data (for example a character Code 39 cannot
     * carry), nothing is painted, zint's message is logged as a warning and
     * kept in errorText(), and the result is false.
     */
    bool render(QPainter &painter, const QRectF &area, Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio);

    //! zint's message of the last render(): empty after a clean encoding, else its error or warning.
    QString errorText() const { return m_errorText; }

private:
    int m_symbology;
    QString m_text;
    int m_option1 = -1;
    int m_option2 = 0;
    int m_option3 = 0;
    QColor m_foreground = Qt::black;
    QColor m_background = Qt::white;
    QString m_errorText;
};
