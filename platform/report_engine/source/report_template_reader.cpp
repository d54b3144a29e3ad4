/*
 * Reads an XML report template into a ReportTemplate in a single forward pass. read() starts
 * readRoot(), which hands child elements to their own readers; a reader that succeeds leaves the
 * stream at its element's end tag, so the caller's loop goes on with the next sibling. Attributes
 * belong to the current element and have to be read before the stream moves to a child or to text.
 * Unknown elements and attributes are refused rather than skipped. A failure travels up as false,
 * with either a message from error() or the parser's own error in the stream.
 */
#include "report_template_reader.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

const QLatin1String c_rootElement("report");
// The largest length a template may give, in millimetres: far beyond any
// paper, small enough that no arithmetic on it overflows.
constexpr qreal c_largestLength = 10000;
const QString c_defaultFontFamily = QStringLiteral("DejaVu Sans");
constexpr qreal c_defaultFontSize = 9;

// Built on the first call and shared afterwards. The names are case-sensitive: "A4" is found, "a4"
// is not.
const QHash<QString, QPageSize::PageSizeId> &namedPageSizes()
{
    static const QHash<QString, QPageSize::PageSizeId> sizes {
        { QStringLiteral("A3"), QPageSize::A3 },         { QStringLiteral("A4"), QPageSize::A4 },
        { QStringLiteral("A5"), QPageSize::A5 },         { QStringLiteral("A6"), QPageSize::A6 },
        { QStringLiteral("Letter"), QPageSize::Letter }, { QStringLiteral("Legal"), QPageSize::Legal },
    };
    return sizes;
}

} // namespace

// Gives the whole template or nothing: what was read before a failure is dropped, so the readers
// below may leave their output half filled when they return false.
std::optional<ReportTemplate> ReportTemplateReader::read()
{

    ReportTemplate report;
    if (!readRoot(report)) {
        // error() has already stored its message with a position. An empty one means that the XML
        // itself is malformed, and the parser's reason is used.
        if (m_error.isEmpty())
            m_error = QStringLiteral("line %1, column %2: %3")
                          .arg(m_xml.lineNumber())
                          .arg(m_xml.columnNumber())
                          .arg(m_xml.errorString());
        return std::nullopt;
    }
    return report;
}

bool ReportTemplateReader::readRoot(ReportTemplate &report)
{
    // Skips the XML declaration and comments up to the root. A document type declaration has its
    // place before the root, so this loop is where it turns up; refusing it also means that a
    // template cannot declare entities of its own.
    while (!m_xml.atEnd() && !m_xml.isStartElement()) {
        m_xml.readNext();
        if (m_xml.isDTD())
            return error(QStringLiteral("document type declarations are not accepted"));
    }
    // Asked before the check for a start element, so that a malformed document is reported with
    // the parser's reason and not as one without elements.
    if (m_xml.hasError())
        return false;
    if (!m_xml.isStartElement())
        return error(QStringLiteral("the document holds no element"));
    if (m_xml.name() != c_rootElement)
        return error(QStringLiteral("'%1' is no report template of this station (its root element must be '%2')")
                         .arg(m_xml.name().toString(), c_rootElement));
    if (!checkAttributes({ "version" }))
        return false;
    // A missing or empty version is read as version 1.
    const QStringRef version = m_xml.attributes().value(QLatin1String("version"));
    if (!version.isEmpty() && version != QLatin1String("1"))
        return error(QStringLiteral("template version %1 is not supported").arg(version.toString()));

    // The page settings have defaults, so the template itself cannot show whether a page element
    // was seen. The bands need no such flag, as their optionals tell.
    bool pageRead = false;
    // The elements may come in any order; details keep the order of the document, which is the
    // order they are printed in. The name refers to the reader's own buffer, so it is compared
    // before a branch moves the stream on.
    while (m_xml.readNextStartElement()) {
        const QStringRef name = m_xml.name();
        bool ok = false;
        if (name == QLatin1String("page")) {
            if (pageRead)
                return error(QStringLiteral("the page is given twice"));
            pageRead = true;
            ok = readPage(report);
        } else if (name == QLatin1String("pageHeader")) {
            ok = readBand(report.pageHeader);
        } else if (name == QLatin1String("reportHeader")) {
            ok = readBand(report.reportHeader);
        } else if (name == QLatin1String("detail")) {
            ok = readDetail(report);
        } else if (name == QLatin1String("reportFooter")) {
            ok = readBand(report.reportFooter);
        } else if (name == QLatin1String("pageFooter")) {
            ok = readBand(report.pageFooter);
        } else if (name == QLatin1String("translation")) {
            ok = readTranslation(report);
        } else {
            return error(QStringLiteral("unknown element '%1'").arg(name.toString()));
        }
        if (!ok)
            return false;
    }
    // readNextStartElement() returns false both at the end tag of the root and on an error, so the
    // two are told apart here.
    if (m_xml.hasError())
        return false;
    // Whatever follows the root must still be well formed.
    while (!m_xml.atEnd())
        m_xml.readNext();
    if (m_xml.hasError())
        return false;

    // Checked after the whole root is read, because the page element may follow the bands. A4
    // upright with margins of 10 mm leaves 190 x 277 mm.
    const QSizeF content = report.contentSize();
    if (content.width() <= 0 || content.height() <= 0)
        return error(QStringLiteral("the page margins leave no room to print"));
    // The layout needs some height between the page header and footer. On 277 mm, a header of 20
    // and a footer of 15 leave 242 mm for the other bands; a sum of exactly 277 is refused as
    // well.
    const qreal frame = (report.pageHeader ? report.pageHeader->height : 0)
                        + (report.pageFooter ? report.pageFooter->height : 0);
    if (frame >= content.height())
        return error(QStringLiteral("the page header and footer leave no room for the other bands"));
    return true;
}

// Settings that are not given keep the template's defaults, so an empty page element means A4,
// portrait, with margins of 10 mm.
bool ReportTemplateReader::readPage(ReportTemplate &report)
{
    if (!checkAttributes({ "size", "width", "height", "orientation", "margins", "margin-left", "margin-top",
                           "margin-right", "margin-bottom" }))
        return false;
    const QXmlStreamAttributes attributes = m_xml.attributes();

    // One of the two attributes is enough to choose a custom size, and both are then required: a
    // width alone fails with a message that names the missing height.
    const bool custom = attributes.hasAttribute(QLatin1String("width")) || attributes.hasAttribute(QLatin1String("height"));
    if (custom) {
        if (attributes.hasAttribute(QLatin1String("size")))
            return error(QStringLiteral("a page takes either a size name or a width and a height"));
        qreal width = 0;
        qreal height = 0;
        if (!readLength("width", width, true) || !readLength("height", height, true))
            return false;
        // readLength() lets 0 through, which is fine for a margin but not for a page.
        if (width <= 0 || height <= 0)
            return error(QStringLiteral("the page width and height must be above 0"));
        report.pageSize = QPageSize(QSizeF(width, height), QPageSize::Millimeter);
    } else if (attributes.hasAttribute(QLatin1String("size"))) {
        const QString name = attributes.value(QLatin1String("size")).toString();
        if (!namedPageSizes().contains(name))
            return error(QStringLiteral("unknown page size '%1'").arg(name));
        report.pageSize = QPageSize(namedPageSizes().value(name));
    }

    const QStringRef orientation = attributes.value(QLatin1String("orientation"));
    if (orientation == QLatin1String("landscape"))
        report.orientation = QPageLayout::Landscape;
    else if (orientation.isEmpty() || orientation == QLatin1String("portrait"))
        report.orientation = QPageLayout::Portrait;
    else
        return error(QStringLiteral("unknown orientation '%1'").arg(orientation.toString()));

    // "margins" sets the four sides and a side's own attribute overrides it: margins="5" with
    // margin-left="20" gives 20 on the left and 5 elsewhere. The starting value is taken from the
    // left margin, which stands for the others because the defaults are equal.
    qreal all = report.margins.left();
    if (!readLength("margins", all, false))
        return false;
    qreal left = all, top = all, right = all, bottom = all;
    if (!readLength("margin-left", left, false) || !readLength("margin-top", top, false)
        || !readLength("margin-right", right, false) || !readLength("margin-bottom", bottom, false))
        return false;
    report.margins = QMarginsF(left, top, right, bottom);

    return readEmptyElement();
}

// The optional doubles as the mark that the band was seen: it is filled before its content is
// read, so a second element of the same name is refused. A height of 0 is accepted.
bool ReportTemplateReader::readBand(std::optional<ReportBand> &band)
{
    if (band)
        return error(QStringLiteral("the band '%1' is given twice").arg(m_xml.name().toString()));
    if (!checkAttributes({ "height" }))
        return false;
    band.emplace();
    // The height has to come first, since readItems() moves the stream to the children and the
    // band's attributes are gone by then.
    return readLength("height", band->height, true) && readItems(*band);
}

// Unlike the other bands, details may be repeated, also for the same source. Items placed directly
// in the element form the row, and a nested header element fills the optional header.
bool ReportTemplateReader::readDetail(ReportTemplate &report)
{
    if (!checkAttributes({ "source", "height" }))
        return false;
    ReportDetail detail;
    detail.source = m_xml.attributes().value(QLatin1String("source")).toString().trimmed();
    if (detail.source.isEmpty())
        return error(QStringLiteral("a detail band needs a data source"));
    if (!readLength("height", detail.row.height, true) || !readItems(detail.row, &detail.header))
        return false;
    report.details.append(detail);
    return true;
}

// Languages are compared as written apart from surrounding blanks, so "fr" and "fr_FR" are two
// separate translations.
bool ReportTemplateReader::readTranslation(ReportTemplate &report)
{
    if (!checkAttributes({ "language" }))
        return false;
    const QString language = m_xml.attributes().value(QLatin1String("language")).toString().trimmed();
    if (language.isEmpty())
        return error(QStringLiteral("a translation needs a language"));
    if (report.translations.contains(language))
        return error(QStringLiteral("the translation into '%1' is given twice").arg(language));
    // Both references point into hashes that get no further language while the loop runs, so they
    // stay valid until it ends.
    QHash<QString, QString> &texts = report.translations[language];
    ReportValueTexts &values = report.valueTranslations[language];
    while (m_xml.readNextStartElement()) {
        const QStringRef name = m_xml.name();
        if (name == QLatin1String("message")) {
            if (!readMessage(language, texts))
                return false;
        } else if (name == QLatin1String("value")) {
            if (!readValue(language, values))
                return false;
        } else {
            return error(QStringLiteral("unknown element '%1'").arg(name.toString()));
        }
    }
    // A language without value texts leaves no entry here. Its entry in translations stays, even
    // without messages, and that is the one the check for a repeated language looks at.
    if (values.isEmpty())
        report.valueTranslations.remove(language);
    return !m_xml.hasError();
}

// Maps one text of the template to its translation. The source is neither trimmed nor changed, so
// blanks in it count; a source that is present but empty is accepted, and so is an empty
// translation.
bool ReportTemplateReader::readMessage(const QString &language, QHash<QString, QString> &texts)
{
    if (!checkAttributes({ "source" }))
        return false;
    const QXmlStreamAttributes attributes = m_xml.attributes();
    if (!attributes.hasAttribute(QLatin1String("source")))
        return error(QStringLiteral("'message' needs the attribute 'source'"));
    // Copied into a string before readElementText() moves the stream past the attributes.
    const QString source = attributes.value(QLatin1String("source")).toString();
    if (texts.contains(source))
        return error(QStringLiteral("the text '%1' is translated twice into '%2'").arg(source, language));
    const QString translation = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (m_xml.hasError())
        return false;
    texts.insert(source, translation);
    return true;
}

// Reads what one recorded value of a placeholder prints as. The texts are grouped by placeholder,
// so the same value, such as "DONE", can be translated differently for two fields.
bool ReportTemplateReader::readValue(const QString &language, ReportValueTexts &values)
{
    // One placeholder of a data source or a variable, as the items write it.
    static const QRegularExpression field(QStringLiteral("^\\$[DV]\\{[^{}]+\\}$"));
    if (!checkAttributes({ "field", "source" }))
        return false;
    const QXmlStreamAttributes attributes = m_xml.attributes();
    if (!attributes.hasAttribute(QLatin1String("field")) || !attributes.hasAttribute(QLatin1String("source")))
        return error(QStringLiteral("'value' needs the attributes 'field' and 'source'"));
    const QString placeholder = attributes.value(QLatin1String("field")).toString().trimmed();
    // The whole field must be one placeholder: "$V{sequence_status}" passes, while "$V{}" or a
    // placeholder with text around it is refused.
    if (!field.match(placeholder).hasMatch())
        return error(QStringLiteral("the field '%1' of a value is no $D{…} or $V{…} placeholder").arg(placeholder));
    const QString source = attributes.value(QLatin1String("source")).toString();
    // Creates the placeholder's group on its first value; later values for the same placeholder
    // find it and are checked against it for duplicates.
    QHash<QString, QString> &texts = values[placeholder];
    if (texts.contains(source))
        return error(QStringLiteral("the value '%1' of %2 is translated twice into '%3'").arg(source, placeholder, language));
    const QString translation = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (m_xml.hasError())
        return false;
    texts.insert(source, translation);
    return true;
}

// Reads the children of a band up to its end tag. The header pointer is given for a detail and
// null for other bands. Without it a header element goes to readItem() and is refused as unknown,
// which also rules out a header within a header.
bool ReportTemplateReader::readItems(ReportBand &band, std::optional<ReportBand> *header)
{
    while (m_xml.readNextStartElement()) {
        if (header && m_xml.name() == QLatin1String("header")) {
            if (!readBand(*header))
                return false;
        } else if (!readItem(band)) {
            return false;
        }
    }
    return !m_xml.hasError();
}

// Reads one drawn element and appends it once it is complete. Attributes that are not given leave
// the defaults of ReportItem, or those set at the start of the branch, untouched.
bool ReportTemplateReader::readItem(ReportBand &band)
{
    ReportItem item;
    const QStringRef name = m_xml.name();
    qreal x = 0, y = 0, width = 0, height = 0;
    // Requires the four values and refuses negative ones. Whether the box stays inside its band is
    // not checked.
    const auto readBox = [&] {
        return readLength("x", x, true) && readLength("y", y, true) && readLength("width", width, true)
               && readLength("height", height, true);
    };

    if (name == QLatin1String("text")) {
        item.kind = ReportItem::Kind::Text;
        item.fontFamily = c_defaultFontFamily;
        item.fontSize = c_defaultFontSize;
        // The chain stops at the first failure, so the message names the first problem found. The
        // font size goes through the length check too, although it is in points.
        if (!checkAttributes({ "x", "y", "width", "height", "font", "size", "bold", "italic", "align", "valign",
                               "wrap", "color", "fill", "border", "format", "keys" })
            || !readBox() || !readLength("size", item.fontSize, false) || !readFlag("bold", item.bold)
            || !readFlag("italic", item.italic) || !readFlag("wrap", item.wrap) || !readColor("color", item.color)
            || !readColor("fill", item.fill) || !readLength("border", item.lineWidth, false)
            || !readAlignment(item.alignment))
            return false;
        const QXmlStreamAttributes attributes = m_xml.attributes();
        if (attributes.hasAttribute(QLatin1String("font")))
            item.fontFamily = attributes.value(QLatin1String("font")).toString();
        const QStringRef format = attributes.value(QLatin1String("format"));
        if (format == QLatin1String("json"))
            item.jsonValues = true;
        else if (!format.isEmpty() && format != QLatin1String("plain"))
            return error(QStringLiteral("unknown text format '%1'").arg(format.toString()));
        if (attributes.hasAttribute(QLatin1String("keys"))) {
            // Refused instead of ignored, as the keys have no effect on plain text.
            if (!item.jsonValues)
                return error(QStringLiteral("keys are chosen for the json format only"));
            // The order is kept and blank parts are dropped: "a, b,,c" gives a, b and c. If
            // nothing is left, the list is empty and stands for every key.
            for (const QString &key : attributes.value(QLatin1String("keys")).toString().split(QLatin1Char(',')))
                if (!key.trimmed().isEmpty())
                    item.jsonKeys.append(key.trimmed());
        }
        // readLength() accepts 0, but a font's point size must be greater than 0.
        if (item.fontSize <= 0)
            return error(QStringLiteral("a font size must be above 0"));
        // Comes after the attributes, because it moves the stream to the end tag. The text is kept
        // with its blanks and line breaks, and a nested element is an error.
        item.content = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            return false;
    } else if (name == QLatin1String("image")) {
        item.kind = ReportItem::Kind::Image;
        if (!checkAttributes({ "x", "y", "width", "height", "source", "keepAspectRatio" }) || !readBox()
            || !readFlag("keepAspectRatio", item.keepAspectRatio))
            return false;
        // The source is not required: without it the path is empty and the painter draws nothing.
        item.content = m_xml.attributes().value(QLatin1String("source")).toString();
        if (!readEmptyElement())
            return false;
    } else if (name == QLatin1String("line")) {
        item.kind = ReportItem::Kind::Line;
        qreal x2 = 0, y2 = 0;
        item.lineWidth = 0.3;
        // The end points are required and, unlike boxes, may be negative, so a line can reach
        // outside its band.
        if (!checkAttributes({ "x1", "y1", "x2", "y2", "width", "color" }) || !readLength("x1", x, true, true)
            || !readLength("y1", y, true, true) || !readLength("x2", x2, true, true)
            || !readLength("y2", y2, true, true) || !readLength("width", item.lineWidth, false)
            || !readColor("color", item.color))
            return false;
        // The line is stored as a rectangle from its first to its second point, with the sign
        // kept: x1="50" and x2="10" give a width of -40, and the right edge lies at 10 again when
        // it is painted.
        width = x2 - x;
        height = y2 - y;
        if (!readEmptyElement())
            return false;
    } else if (name == QLatin1String("rect")) {
        item.kind = ReportItem::Kind::Rectangle;
        // The border used when none is given; border="0" leaves just the fill, if there is one.
        item.lineWidth = 0.3;
        if (!checkAttributes({ "x", "y", "width", "height", "border", "color", "fill" }) || !readBox()
            || !readLength("border", item.lineWidth, false) || !readColor("color", item.color)
            || !readColor("fill", item.fill) || !readEmptyElement())
            return false;
    } else {
        return error(QStringLiteral("unknown element '%1'").arg(name.toString()));
    }
    if (m_xml.hasError())
        return false;
    item.geometry = QRectF(x, y, width, height);
    band.items.append(item);
    return true;
}

// Moves to the end tag of an element that takes no children. Text inside it is skipped without an
// error, a child element is refused.
bool ReportTemplateReader::readEmptyElement()
{
    if (m_xml.readNextStartElement())
        return error(QStringLiteral("unknown element '%1'").arg(m_xml.name().toString()));
    return !m_xml.hasError();
}

// Callers run this before they read values, so a misspelt optional attribute is reported instead
// of silently leaving its default. The qualified name is compared, so an attribute with a
// namespace prefix is unknown as well.
bool ReportTemplateReader::checkAttributes(std::initializer_list<const char *> allowed)
{
    for (const QXmlStreamAttribute &attribute : m_xml.attributes()) {
        const QString name = attribute.qualifiedName().toString();
        const bool known = std::any_of(allowed.begin(), allowed.end(),
                                       [&](const char *candidate) { return name == QLatin1String(candidate); });
        if (!known)
            return error(QStringLiteral("unknown attribute '%1' of '%2'").arg(name, m_xml.name().toString()));
    }
    return true;
}

// Reads a number from an attribute of the current element. A missing optional attribute succeeds
// and leaves the value as it was, which is how callers supply defaults; on failure the value is
// left untouched too.
bool ReportTemplateReader::readLength(const char *name, qreal &value, bool required, bool allowNegative)
{
    const QStringRef text = m_xml.attributes().value(QLatin1String(name));
    if (text.isNull()) {
        if (required)
            return error(QStringLiteral("'%1' needs the attribute '%2'").arg(m_xml.name().toString(), QLatin1String(name)));
        return true;
    }
    bool ok = false;
    const qreal number = text.toDouble(&ok);
    // The test for a finite number is needed beside the range: a NaN compares false with
    // everything and would pass both comparisons.
    if (!ok || !std::isfinite(number) || std::abs(number) > c_largestLength || (!allowNegative && number < 0))
        return error(QStringLiteral("'%1' is no valid length for '%2'").arg(text.toString(), QLatin1String(name)));
    value = number;
    return true;
}

// Takes "true", "1", "false" and "0", in lower case. A missing attribute keeps the caller's
// default; other words, such as "yes", are an error.
bool ReportTemplateReader::readFlag(const char *name, bool &value)
{
    const QStringRef text = m_xml.attributes().value(QLatin1String(name));
    if (text.isNull())
        return true;
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        value = true;
    else if (text == QLatin1String("false") || text == QLatin1String("0"))
        value = false;
    else
        return error(QStringLiteral("'%1' is no valid flag for '%2'").arg(text.toString(), QLatin1String(name)));
    return true;
}

// Takes what QColor can parse, such as "red" or "#ff0000". A missing attribute keeps the value, so
// a fill that is not given stays invalid and is not painted.
bool ReportTemplateReader::readColor(const char *name, QColor &value)
{
    const QStringRef text = m_xml.attributes().value(QLatin1String(name));
    if (text.isNull())
        return true;
    const QColor color(text.toString());
    if (!color.isValid())
        return error(QStringLiteral("'%1' is no valid colour for '%2'").arg(text.toString(), QLatin1String(name)));
    value = color;
    return true;
}

bool ReportTemplateReader::readAlignment(Qt::Alignment &alignment)
{
    static const QHash<QString, Qt::Alignment> horizontal {
        { QStringLiteral("left"), Qt::AlignLeft },
        { QStringLiteral("center"), Qt::AlignHCenter },
        { QStringLiteral("right"), Qt::AlignRight },
        { QStringLiteral("justify"), Qt::AlignJustify },
    };
    static const QHash<QString, Qt::Alignment> vertical {
        { QStringLiteral("top"), Qt::AlignTop },
        { QStringLiteral("middle"), Qt::AlignVCenter },
        { QStringLiteral("bottom"), Qt::AlignBottom },
    };
    const QString align = m_xml.attributes().value(QLatin1String("align")).toString();
    const QString valign = m_xml.attributes().value(QLatin1String("valign")).toString();
    // Unknown words have to be caught here, because the lookup below would quietly turn them into
    // left or top.
    if (!align.isEmpty() && !horizontal.contains(align))
        return error(QStringLiteral("unknown alignment '%1'").arg(align));
    if (!valign.isEmpty() && !vertical.contains(valign))
        return error(QStringLiteral("unknown vertical alignment '%1'").arg(valign));
    // The two directions are independent: align="right" alone gives right and top.
    alignment = horizontal.value(align, Qt::AlignLeft) | vertical.value(valign, Qt::AlignTop);
    return true;
}

// Returns false so that callers can write "return error(...)". The position is where the stream
// stands now, usually just behind the start tag in question. Raising the error in the stream as
// well stops further reading and makes hasError() true for the callers' loops.
bool ReportTemplateReader::error(const QString &reason)
{
    m_error = QStringLiteral("line %1, column %2: %3").arg(m_xml.lineNumber()).arg(m_xml.columnNumber()).arg(reason);
    m_xml.raiseError(reason);
    return false;
}
