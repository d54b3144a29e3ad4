/*
 * Encodes text through zint's vector output and paints the resulting rectangles with the caller's
 * QPainter. Each call creates its own zint symbol, copies the stored settings into it, encodes,
 * scales the layout to the target area and fills one rectangle per list entry. Failures return
 * before the painter is touched, leaving only the error text and a logged warning.
 */
#include <zint_renderer/d_barcode_renderer.h>

#include <QLoggingCategory>
#include <QPainter>

#include <zint.h>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcZintRenderer, "station.zintrenderer")

struct SymbolDeleter
{
    // Frees the vector and its rectangles along with the symbol, so pointers into them are valid
    // only while the SymbolPointer lives.
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

using SymbolPointer = std::unique_ptr<zint_symbol, SymbolDeleter>;

// zint marks a rectangle with -1 for the foreground, or with one of the
// eight colours that Ultracode paints in.
QColor rectangleColour(int code, const QColor &foreground)
{
    // Ordered by zint's colour codes, which start at 1: code 1 gives cyan, code 8 gives white.
    static const Qt::GlobalColor colours[]
        = { Qt::cyan, Qt::blue, Qt::magenta, Qt::red, Qt::yellow, Qt::green, Qt::black, Qt::white };
    if (code >= 1 && code <= 8)
        return colours[code - 1];
    return foreground;
}

} // namespace

DBarcodeRenderer::DBarcodeRenderer(int symbology)
    : m_symbology(symbology)
{
}

bool DBarcodeRenderer::render(QPainter &painter, const QRectF &area, Qt::AspectRatioMode mode)
{
    // Cleared before anything can fail, so a message never outlives the call that produced it.
    m_errorText.clear();

    SymbolPointer symbol(ZBarcode_Create());
    if (!symbol) {
        m_errorText = QStringLiteral("zint could not allocate a symbol");
        qCWarning(lcZintRenderer) << "WARNING: Barcode not encoded:" << m_errorText;
        return false;
    }
    symbol->symbology = m_symbology;
    // Tells zint that the input bytes are UTF-8, which has to match the toUtf8() conversion below.
    symbol->input_mode = UNICODE_MODE;
    symbol->option_1 = m_option1;
    symbol->option_2 = m_option2;
    symbol->option_3 = m_option3;
    // No GS separator and zint's own quiet-zone rule: neither adding nor
    // suppressing quiet zones.
    symbol->output_options &= ~(GS1_GS_SEPARATOR | BARCODE_QUIET_ZONES | BARCODE_NO_QUIET_ZONES);
    symbol->dot_size = 0.8f;
    symbol->guard_descent = 5.0f;
    symbol->structapp = zint_structapp();
    // The caller writes the readable text itself, in a font of its choosing.
    symbol->show_hrt = 0;

    const QByteArray data = m_text.toUtf8();
    // The length is counted in bytes, not characters: "é" counts as two. The final 0 asks for no
    // rotation.
    const int result = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()), data.size(), 0);
    if (result != 0)
        m_errorText = QString::fromUtf8(symbol->errtxt);
    // Results between 0 and ZINT_ERROR are warnings: the symbol is still painted and render()
    // returns true, with the message left in errorText().
    if (result >= ZINT_ERROR) {
        qCWarning(lcZintRenderer) << "WARNING: Barcode not encoded:" << m_errorText;
        return false;
    }
    if (result != 0)
        qCDebug(lcZintRenderer) << "Barcode encoded with a warning:" << m_errorText;

    const zint_vector *vector = symbol->vector;
    // Both sizes are divisors below, so an empty layout has to stop here.
    if (!vector || vector->width <= 0 || vector->height <= 0) {
        m_errorText = QStringLiteral("zint produced an empty symbol");
        qCWarning(lcZintRenderer) << "WARNING: Barcode not encoded:" << m_errorText;
        return false;
    }

    // For a 50 by 50 symbol in a 400 by 200 area the scales are 8 and 4. Keeping the ratio takes 4
    // and gives 200 by 200; expanding takes 8 and gives 400 by 400.
    qreal scaleX = area.width() / vector->width;
    qreal scaleY = area.height() / vector->height;
    if (mode == Qt::KeepAspectRatio)
        scaleX = scaleY = qMin(scaleX, scaleY);
    else if (mode == Qt::KeepAspectRatioByExpanding)
        scaleX = scaleY = qMax(scaleX, scaleY);
    // Half the leftover space goes on each side. It is zero when stretching and negative when the
    // symbol overflows, which centres the overflow too.
    const QPointF origin(area.x() + (area.width() - vector->width * scaleX) / 2,
        area.y() + (area.height() - vector->height * scaleY) / 2);

    // Expanding to keep the proportions overflows the area: the caller's
    // surroundings are not the symbol's to paint over.
    painter.save();
    // Intersecting keeps any clip the caller has set; restore() brings it back afterwards.
    painter.setClipRect(area, Qt::IntersectClip);
    painter.fillRect(area, m_background);
    for (const zint_vector_rect *rect = vector->rectangles; rect; rect = rect->next) {
        painter.fillRect(QRectF(origin.x() + rect->x * scaleX, origin.y() + rect->y * scaleY, rect->width * scaleX,
                             rect->height * scaleY),
            rectangleColour(rect->colour, m_foreground));
    }
    painter.restore();
    return true;
}
