// The fonts of the program's resources, read back as the program reads
// them: the glyph configuration and the icon font under ":/fonts/", and the
// faces of the text family. An independent reader (fc-query, fontconfig's
// own) checks the built files as well.

#include <utilities/processes/d_process_runner.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <test_support/tree_paths.h>

namespace {

// Both paths are opened through resourceBytes(), so a resource that can't be opened arrives as
// empty bytes, and each test has to notice that by a parse error, an invalid font or a wrong
// count.
const QString ConfigPath = QStringLiteral(":/fonts/fontello/config.json");
const QString IconFontPath = QStringLiteral(":/fonts/fontello.ttf");
const QString TextFamily = QStringLiteral("Titillium Web");

// Adjacent string literals join without a separator, so each continued line of the name lists must
// end in a space: "cancel" followed directly by "plus" would become the single name "cancelplus".
// Repeated spaces do no harm, as empty parts are dropped.
QStringList names(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A file that can't be opened and an empty file both give an empty array; callers check the
// contents, not the opening.
QByteArray resourceBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Parses the resource anew on each call and drops the parse error. A broken configuration
// therefore gives an empty object and an empty glyph list, over which a loop runs zero times; this
// is why loops over the glyphs need a count beside them.
QJsonObject config()
{
    return QJsonDocument::fromJson(resourceBytes(ConfigPath)).object();
}

// The cast keeps the low 16 bits only: 0x1F50D would silently become 0xF50D, another character.
// Codes must fit in one UTF-16 unit, which everyCodeIsOwnAndDrawnInTheIconFont() checks before it
// calls this.
QString characterOf(int code)
{
    return QString(QChar(static_cast<char16_t>(code)));
}

// A fingerprint of an outline, to tell two drawings apart.
QByteArray outlineFingerprint(const QPainterPath &path)
{
    // The elements are written in path order, so the fingerprint depends on the starting point and
    // the direction as well as on the shape. Equal fingerprints mean the same drawing steps at the
    // same place, to a tenth of a pixel.
    QByteArray data;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        // Coordinates are kept in whole tenths: a move (type 0) to 12.34,5 is written as
        // "0:123,50;". The separators keep neighbouring numbers from running together, so that
        // 1,23 and 12,3 stay different.
        data += QByteArray::number(element.type) + ':' + QByteArray::number(qRound(element.x * 10)) + ','
            + QByteArray::number(qRound(element.y * 10)) + ';';
    }
    // The digest gives a hash key of fixed length however many elements the outline has.
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1);
}

// One row of the expected table. The counts of all rows add up to 381 (270 + 43 + 14 + 16 + 3 + 1
// + 3 + 31), the total that several tests spell out; adding or removing an icon means changing the
// row's count, its names and those totals together.
struct IconSet
{
    // Must equal the "src" value of the set's glyphs in the configuration; it also serves as the
    // name of the test row.
    const char *src;
    // Stated apart from the names on purpose of comparison: a word lost or two words run together
    // in the list below makes the two disagree.
    int count;
    const char *names;
};

// The icon sets and their names, in the configuration's order.
const IconSet IconSets[] = {
    { "fontawesome", 270,
      "search user user-plus user-times users picture camera th-list ok ok-circled cancel "
      "plus minus info-circled lock lock-open-alt eye eye-off download upload download-cloud "
      "upload-cloud edit print cancel-circled location direction trash doc docs folder-empty "
      "folder-open-empty menu cog cogs wrench sliders login logout block zoom-in zoom-out cw "
      "ccw arrows-cw play stop pause to-end to-end-alt inbox wifi off toggle-off toggle-on "
      "check check-empty circle circle-empty fork floppy sitemap cube cubes eraser database "
      "hourglass-0 hourglass-1 hourglass-2 hourglass-3 hourglass hashtag bluetooth doc-text "
      "doc-text-inv keyboard calendar clock play-circled target history globe-america "
      "ellipsis-vert ellipsis qrcode barcode book dot-circled sort sort-down sort-up "
      "sort-alt-up sort-alt-down linux hand-grab hand-paper hand-pointer industry map-pin "
      "map-inv map usb microchip registered clone filter file-image file-pdf link-ext unlink "
      "link attach pin tag bookmark bookmark-empty export rss down-big left-big right-big "
      "up-big angle-left angle-right angle-up angle-down angle-double-left angle-double-right "
      "angle-double-up angle-double-down scissors paste hdd language copyright calc "
      "pause-circle stop-circle address-card mail tags file-archive file-video file-code "
      "volume-off volume-down volume-up chart-bar chart-area chart-pie tasks bug sort-name-up "
      "sort-name-down sort-number-up sort-number-down gauge spinner terminal at battery-1 "
      "battery-2 battery-3 battery-4 battery-0 mouse-pointer calendar-plus calendar-minus "
      "calendar-times calendar-check bell bell-alt bell-off bell-off-empty lock-open "
      "comment-empty comment magic code money commenting-filled commenting low-vision diamond "
      "anchor resize-full-diag resize-small-diag resize-vertical-line resize-horizontal-line "
      "move-cross resize-full-cross doc-inv file-audio video th th-large info to-start "
      "to-start-alt fast-fw fast-bw eject down left right up mute mic circle-thin "
      "circle-notch trash-empty videocam box cloud ticket credit-card key windows android "
      "creative-commons recycle crop text-height align-left align-center align-right tablet "
      "desktop font television text-width bold italic tint server list-alt apple level-up "
      "level-down exchange shield indent-left indent-right list align-justify underline "
      "strike list-numbered paragraph newspaper brush object-ungroup object-group i-cursor "
      "puzzle certificate chart-line flag flag-checkered flag-empty folder-open folder-closed "
      "list-bullet signal sticky-note sticky-note-inv down-circled up-circled left-circled "
      "right-circled" },
    { "entypo", 43,
      "flow-parallel flow-line flow-tree flow-branch flow-cascade login-light logout-light "
      "home chain install info-italic info-italic-circled alert publish gauge-light network "
      "traffic-cone tools download-doc upload-doc erase down-open left-open right-open "
      "up-open down-dir left-dir right-dir up-dir down-bold right-bold up-bold left-bold "
      "target-light palette forward reply quote archive paper-plane share help help-circled" },
    { "typicons", 14,
      "doc-add doc-remove doc-empty attention attention-filled warning-empty warning "
      "sort-numeric sort-alphabet text clipboard folder folder-add folder-delete" },
    { "iconic", 16,
      "layers resize-full resize-full-light resize-small resize-small-light resize-vertical "
      "move resize-horizontal equalizer hash share-light split layers-alt arrow-curved loop "
      "undo" },
    { "modernpics", 3,
      "wrench-hammer stop-octagonal th-small" },
    { "mfglabs", 1,
      "ruler" },
    { "elusive", 3,
      "doc-new globe fontsize" },
    { "custom_icons", 31,
      "frame-template-css frame-template-fll frame-template-rss frame-template-sbs "
      "frame-template-sos frame-template-ssc frame-template-ssr picking analoginput "
      "buttoninput digitalinput digitalouput externaldata inputpolling inputpollingstop "
      "labelprint message photoinput reportsfusion switch uploadsettings userinput "
      "variablesextractor vissage tighteningfromdata file-code-ext file-image-ext "
      "file-pdf-ext redo vision caliper" },
};

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot ending in _data
// fills the table for the slot of the same name without the ending. The class has no fields: every
// test loads what it needs itself and can be run alone.
class TestStationFonts : public QObject
{
    Q_OBJECT

private slots:
    void configurationHasTheGeneratorsForm();
    void everyNameIsListedOnceWithItsSet_data();
    void everyNameIsListedOnceWithItsSet();
    void noOtherNameIsListed();
    void ownDrawingsCarryTheirOutline();
    void everyCodeIsOwnAndDrawnInTheIconFont();
    void ownDrawingsOutlineIsTheFontsOutline();
    void packagedGlyphsAreTheSetsOwn_data();
    void packagedGlyphsAreTheSetsOwn();
    void sampleCodesAreKept_data();
    void sampleCodesAreKept();
    void textFacesRegisterAsOneFamily_data();
    void textFacesRegisterAsOneFamily();
    void textFacesCoverEuropeanLanguages_data();
    void textFacesCoverEuropeanLanguages();
    void fontconfigReadsTheBuiltFiles_data();
    void fontconfigReadsTheBuiltFiles();

};

// Checks the type of a setting before its value, because the conversions of QJsonValue turn an
// absent or wrongly typed value into a default that could pass for a real one.
void TestStationFonts::configurationHasTheGeneratorsForm()
{
    QJsonParseError error;
    // Parsed here and not through config(), which would lose the error.
    const QJsonDocument document = QJsonDocument::fromJson(resourceBytes(ConfigPath), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(document.isObject());
    const QJsonObject top = document.object();

    QCOMPARE(top.value(QStringLiteral("name")).toString(), QStringLiteral("fontello_glyph"));
    QCOMPARE(top.value(QStringLiteral("css_prefix_text")).toString(), QStringLiteral("icon-"));
    // toBool() of an absent value is false, the very value expected here, so only the type check
    // shows that the key is present.
    QVERIFY(top.value(QStringLiteral("css_use_suffix")).isBool());
    QCOMPARE(top.value(QStringLiteral("css_use_suffix")).toBool(), false);
    QVERIFY(top.value(QStringLiteral("hinting")).isBool());
    QCOMPARE(top.value(QStringLiteral("hinting")).toBool(), true);
    QVERIFY(top.value(QStringLiteral("units_per_em")).isDouble());
    // This and the ascent are also the numbers by which ownDrawingsOutlineIsTheFontsOutline()
    // brings the font and the drawings to one scale and origin.
    QCOMPARE(top.value(QStringLiteral("units_per_em")).toInt(), 1000);
    QVERIFY(top.value(QStringLiteral("ascent")).isDouble());
    QCOMPARE(top.value(QStringLiteral("ascent")).toInt(), 850);
    QVERIFY(top.value(QStringLiteral("glyphs")).isArray());

    const QJsonArray glyphs = top.value(QStringLiteral("glyphs")).toArray();
    QCOMPARE(glyphs.size(), 381);
    const QRegularExpression uidForm(QStringLiteral("^[0-9a-f]{32}$"));
    QSet<QString> uids;
    for (const QJsonValue &value : glyphs) {
        QVERIFY(value.isObject());
        const QJsonObject glyph = value.toObject();
        const QString css = glyph.value(QStringLiteral("css")).toString();
        QVERIFY2(glyph.value(QStringLiteral("css")).isString() && !css.isEmpty(), qPrintable(css));
        // toInt() gives 0 for a number with a fraction, so a code of 59436.5 is unequal to its own
        // integer form and fails; a code written as a string fails already at isDouble().
        const QJsonValue code = glyph.value(QStringLiteral("code"));
        // The glyph table takes an integral number as the code.
        QVERIFY2(code.isDouble() && code.toDouble() == code.toInt(), qPrintable(css));
        QVERIFY2(glyph.value(QStringLiteral("src")).isString(), qPrintable(css));
        const QString uid = glyph.value(QStringLiteral("uid")).toString();
        QVERIFY2(uidForm.match(uid).hasMatch(), qPrintable(css + QLatin1Char(' ') + uid));
        // The uid has to be unique over the whole configuration, not just within a set, so one set
        // of seen values spans the loop.
        QVERIFY2(!uids.contains(uid), qPrintable(css + QLatin1Char(' ') + uid));
        uids.insert(uid);
    }
}

// One row for each icon set, so that a failure names the set it belongs to.
void TestStationFonts::everyNameIsListedOnceWithItsSet_data()
{
    QTest::addColumn<QString>("src");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("glyphNames");
    for (const IconSet &set : IconSets)
        QTest::newRow(set.src) << QString::fromLatin1(set.src) << set.count << names(set.names);
}

void TestStationFonts::everyNameIsListedOnceWithItsSet()
{
    QFETCH(QString, src);
    QFETCH(int, count);
    QFETCH(QStringList, glyphNames);
    // Tests the expected table itself before the configuration is measured against it.
    QCOMPARE(glyphNames.size(), count);

    // Collects every source under its name instead of the last one, so that a name listed twice
    // stays visible as a list of two.
    QHash<QString, QStringList> sourcesByName;
    // toArray() returns by value, and the loop keeps that array alive; the temporary object from
    // config() may be gone by then.
    for (const QJsonValue &value : config().value(QStringLiteral("glyphs")).toArray()) {
        const QJsonObject glyph = value.toObject();
        sourcesByName[glyph.value(QStringLiteral("css")).toString()]
            << glyph.value(QStringLiteral("src")).toString();
    }
    // One comparison covers three cases: an unlisted name gives an empty list, a name listed twice
    // gives two entries, and a name under the wrong set gives one entry with another source. Only
    // a single entry with the row's source is equal.
    for (const QString &name : glyphNames)
        QVERIFY2(sourcesByName.value(name) == QStringList{ src },
                 qPrintable(name + QStringLiteral(": ") + sourcesByName.value(name).join(QLatin1Char(','))));
}

// The counterpart of everyNameIsListedOnceWithItsSet(). Alone it would accept "ok" listed twice
// with "cog" left out, since the size still fits and both entries are known names; the two tests
// together make table and configuration match one to one.
void TestStationFonts::noOtherNameIsListed()
{
    QSet<QString> listed;
    for (const IconSet &set : IconSets) {
        for (const QString &name : names(set.names))
            listed.insert(name);
    }
    // A set drops duplicates, so reaching 381 also shows that no name occurs twice in the table,
    // be it within a row or in two rows.
    QCOMPARE(listed.size(), 381);
    const QJsonArray glyphs = config().value(QStringLiteral("glyphs")).toArray();
    QCOMPARE(glyphs.size(), listed.size());
    for (const QJsonValue &value : glyphs) {
        const QString css = value.toObject().value(QStringLiteral("css")).toString();
        QVERIFY2(listed.contains(css), qPrintable(css));
    }
}

void TestStationFonts::ownDrawingsCarryTheirOutline()
{
    int drawings = 0;
    for (const QJsonValue &value : config().value(QStringLiteral("glyphs")).toArray()) {
        const QJsonObject glyph = value.toObject();
        if (glyph.value(QStringLiteral("src")).toString() != QLatin1String("custom_icons"))
            continue;
        ++drawings;
        const QString css = glyph.value(QStringLiteral("css")).toString();
        QVERIFY2(glyph.value(QStringLiteral("selected")).isBool(), qPrintable(css));
        // An absent "svg" becomes an empty object, so the checks on its members below fail by
        // themselves and need no test for the object first.
        const QJsonObject svg = glyph.value(QStringLiteral("svg")).toObject();
        QVERIFY2(svg.value(QStringLiteral("path")).isString(), qPrintable(css));
        // The check is case-sensitive: a path has to begin with an absolute move, as its
        // coordinates are read as absolute positions when they are compared with the font.
        QVERIFY2(svg.value(QStringLiteral("path")).toString().startsWith(QLatin1Char('M')), qPrintable(css));
        QVERIFY2(svg.value(QStringLiteral("width")).isDouble(), qPrintable(css));
        QVERIFY2(svg.value(QStringLiteral("width")).toInt() > 0, qPrintable(css));
        const QJsonValue search = glyph.value(QStringLiteral("search"));
        QVERIFY2(search.isArray() && !search.toArray().isEmpty(), qPrintable(css));
        for (const QJsonValue &word : search.toArray())
            QVERIFY2(word.isString(), qPrintable(css));
    }
    // Without the count, a configuration in which no glyph has this source would skip every check
    // above and pass.
    QCOMPARE(drawings, 31);
}

void TestStationFonts::everyCodeIsOwnAndDrawnInTheIconFont()
{
    // At 64 pixels to the em, the lower limit of 4 pixels used below is one sixteenth of the em:
    // enough to tell an icon from a stray speck.
    QRawFont font(resourceBytes(IconFontPath), 64);
    QVERIFY(font.isValid());
    QCOMPARE(font.familyName(), QStringLiteral("fontello_glyph"));

    // Three maps for three ways in which two names can collide: the same code, different codes
    // mapped to one glyph, and different glyphs with the same outline. Each keeps the name seen
    // first, so that a failure can show both names.
    QHash<int, QString> nameByCode;
    QHash<quint32, QString> nameByGlyph;
    QHash<QByteArray, QString> nameByOutline;
    for (const QJsonValue &value : config().value(QStringLiteral("glyphs")).toArray()) {
        const QJsonObject glyph = value.toObject();
        const QString css = glyph.value(QStringLiteral("css")).toString();
        // An absent code reads as 0 and falls below the lower limit. The lowest code accepted is
        // 0x21, which user-plus really has; the space, the control characters and the surrogates
        // 0xD800 to 0xDFFF are refused.
        const int code = glyph.value(QStringLiteral("code")).toInt();
        // The glyph table hands out one UTF-16 unit: the code must fit in it.
        QVERIFY2(code > 0x20 && code <= 0xFFFF && !QChar::isSurrogate(static_cast<uint>(code)), qPrintable(css));
        QVERIFY2(!nameByCode.contains(code), qPrintable(css + QStringLiteral(" and ") + nameByCode.value(code)));
        nameByCode.insert(code, css);

        QVERIFY2(font.supportsCharacter(static_cast<uint>(code)), qPrintable(css));
        const QVector<quint32> indexes = font.glyphIndexesForString(characterOf(code));
        QCOMPARE(indexes.size(), 1);
        // Glyph 0 is the font's substitute for characters it does not have, so it can't count as
        // an icon.
        QVERIFY2(indexes.first() != 0, qPrintable(css));
        QVERIFY2(!nameByGlyph.contains(indexes.first()),
                 qPrintable(css + QStringLiteral(" and ") + nameByGlyph.value(indexes.first())));
        nameByGlyph.insert(indexes.first(), css);

        const QPainterPath outline = font.pathForGlyph(indexes.first());
        QVERIFY2(!outline.isEmpty(), qPrintable(css));
        const QRectF bounds = outline.boundingRect();
        QVERIFY2(bounds.width() > 4 && bounds.height() > 4, qPrintable(css));
        // No two names look the same: each shows an icon of its own.
        const QByteArray fingerprint = outlineFingerprint(outline);
        // The glyph indexes are already known to differ here, so a hit means that the same drawing
        // is stored twice in the font.
        QVERIFY2(!nameByOutline.contains(fingerprint),
                 qPrintable(css + QStringLiteral(" looks like ") + nameByOutline.value(fingerprint)));
        nameByOutline.insert(fingerprint, css);
    }
    QCOMPARE(nameByCode.size(), 381);
}

void TestStationFonts::ownDrawingsOutlineIsTheFontsOutline()
{
    // At a pixel size of one em, the font's outline is in font units, y
    // downwards from the base line; the configuration's path has y
    // downwards from the ascent.
    const QJsonObject top = config();
    // Adding the ascent moves the font's origin from the base line to the top: a point 850 units
    // above the base line has y = -850 in the font and y = 0 in the path, and the base line itself
    // lies at 850.
    const int ascent = top.value(QStringLiteral("ascent")).toInt();
    QRawFont font(resourceBytes(IconFontPath), top.value(QStringLiteral("units_per_em")).toInt());
    QVERIFY(font.isValid());
    // Finds plain decimals, with or without a sign, and passes over command letters and
    // separators. An exponent would be read as a second number, so the paths have to be written
    // without one.
    const QRegularExpression number(QStringLiteral("-?[0-9]+(\\.[0-9]+)?"));
    for (const QJsonValue &value : top.value(QStringLiteral("glyphs")).toArray()) {
        const QJsonObject glyph = value.toObject();
        if (glyph.value(QStringLiteral("src")).toString() != QLatin1String("custom_icons"))
            continue;
        const QString css = glyph.value(QStringLiteral("css")).toString();
        const QString path = glyph.value(QStringLiteral("svg")).toObject().value(QStringLiteral("path")).toString();
        // The numbers are taken as x,y pairs without regard to the commands. This holds only for
        // absolute commands that take nothing but points; a horizontal or vertical line, with its
        // single number, would shift all pairs after it.
        QVector<double> coordinates;
        for (auto match = number.globalMatch(path); match.hasNext();)
            coordinates << match.next().captured().toDouble();
        QVERIFY2(!coordinates.isEmpty() && coordinates.size() % 2 == 0, qPrintable(css));
        QRectF pathBounds;
        // QRectF leaves a rectangle of zero width and height out of a union, so each point is
        // given a tiny extent; 0.001 is far below the tolerance. Control points of curves count
        // here, while boundingRect() follows the curve itself, so they may overshoot the drawing
        // by no more than the tolerance.
        for (int i = 0; i < coordinates.size(); i += 2)
            pathBounds |= QRectF(coordinates.at(i), coordinates.at(i + 1), 0.001, 0.001);

        const QVector<quint32> indexes =
            font.glyphIndexesForString(characterOf(glyph.value(QStringLiteral("code")).toInt()));
        const QRectF fontBounds = font.pathForGlyph(indexes.value(0)).boundingRect().translated(0, ascent);
        // All four edges are compared, which covers position as well as size. The tolerance is 2
        // units in an em of 1000 and leaves room for rounding in the conversion.
        QVERIFY2(qAbs(pathBounds.left() - fontBounds.left()) <= 2 && qAbs(pathBounds.right() - fontBounds.right()) <= 2
                     && qAbs(pathBounds.top() - fontBounds.top()) <= 2
                     && qAbs(pathBounds.bottom() - fontBounds.bottom()) <= 2,
                 qPrintable(QStringLiteral("%1: path %2,%3 %4x%5, font %6,%7 %8x%9")
                                .arg(css)
                                .arg(pathBounds.x()).arg(pathBounds.y()).arg(pathBounds.width()).arg(pathBounds.height())
                                .arg(fontBounds.x()).arg(fontBounds.y()).arg(fontBounds.width())
                                .arg(fontBounds.height())));
    }
}

// A name of a packaged set shows that set's icon of the same meaning: its
// outline, drawn at the same size, covers the same pixels as the glyph of
// the packaged font (placed at the same spot; the build may move a set's
// glyphs as a whole to fit our em square).
void TestStationFonts::packagedGlyphsAreTheSetsOwn_data()
{
    QTest::addColumn<QString>("css");
    QTest::addColumn<QString>("sourceFont");
    // The code in the packaged font, not ours: the check mark is 0xF00C there and 0xE82C in our
    // configuration. The two are matched through the name.
    QTest::addColumn<uint>("sourceCode");
    const QString fontAwesome = QStringLiteral(FONTAWESOME_TTF);
    const QString entypo = QStringLiteral(ENTYPO_TTF);
    const QString elusive = QStringLiteral(ELUSIVE_TTF);
    // The suffix u is needed: Qt Test compares the type of each value with that of its column, and
    // a plain literal would be an int in a column of uint.
    QTest::newRow("ok is the check mark") << "ok" << fontAwesome << 0xF00Cu;
    QTest::newRow("cancel is the cross") << "cancel" << fontAwesome << 0xF00Du;
    QTest::newRow("search is the magnifier") << "search" << fontAwesome << 0xF002u;
    QTest::newRow("cog") << "cog" << fontAwesome << 0xF013u;
    QTest::newRow("trash") << "trash" << fontAwesome << 0xF1F8u;
    QTest::newRow("cw is repeat") << "cw" << fontAwesome << 0xF01Eu;
    QTest::newRow("ccw is undo") << "ccw" << fontAwesome << 0xF0E2u;
    QTest::newRow("folder-empty is the outlined folder") << "folder-empty" << fontAwesome << 0xF114u;
    QTest::newRow("off is the power button") << "off" << fontAwesome << 0xF011u;
    QTest::newRow("hdd") << "hdd" << fontAwesome << 0xF0A0u;
    QTest::newRow("home") << "home" << entypo << 0x2302u;
    QTest::newRow("help") << "help" << entypo << 0x2753u;
    QTest::newRow("alert is the warning sign") << "alert" << entypo << 0x26A0u;
    QTest::newRow("globe") << "globe" << elusive << 0xF177u;
    QTest::newRow("fontsize") << "fontsize" << elusive << 0xF168u;
}

namespace {

// The glyph of \a character drawn black on white, its outline's top left
// corner at the image's.
QImage drawnGlyph(const QRawFont &font, uint character, const QSize &size)
{
    // One byte for each pixel, which lets the caller compare the images byte by byte along the
    // scan lines.
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    const QVector<quint32> indexes = font.glyphIndexesForString(QString::fromUcs4(&character, 1));
    const QPainterPath path = font.pathForGlyph(indexes.value(0));
    QPainter painter(&image);
    // Without smoothing every pixel is either black or white, so the two drawings can't differ by
    // shades of grey along their edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Moving the outline to the corner takes its place in the em out of the comparison, but not
    // its size: a glyph that was scaled differently still fails.
    painter.fillPath(path.translated(-path.boundingRect().topLeft()), Qt::black);
    return image;
}

} // namespace

// Draws the glyph of our font and that of the packaged font in the same way, then counts the
// pixels on which they disagree in proportion to the pixels that either of them covers.
void TestStationFonts::packagedGlyphsAreTheSetsOwn()
{
    QFETCH(QString, css);
    QFETCH(QString, sourceFont);
    QFETCH(uint, sourceCode);

    // The same size for both fonts, whatever their em squares: large
    // enough for the edges, where the outlines' conversion rounds, to be
    // a small part of an icon.
    const int pixelSize = 400;
    const QRawFont ours(resourceBytes(IconFontPath), pixelSize);
    const QRawFont theirs(sourceFont, pixelSize);
    QVERIFY(ours.isValid());
    QVERIFY2(theirs.isValid(), qPrintable(sourceFont));
    QVERIFY(theirs.supportsCharacter(sourceCode));

    // 0 serves as "not found", which works because no listed code may be as low as that.
    uint code = 0;
    for (const QJsonValue &value : config().value(QStringLiteral("glyphs")).toArray()) {
        if (value.toObject().value(QStringLiteral("css")).toString() == css)
            code = static_cast<uint>(value.toObject().value(QStringLiteral("code")).toInt());
    }
    QVERIFY2(code != 0, "the name is not listed");

    // Twice the em in both directions, 800 by 800 pixels, leaves room for glyphs wider or taller
    // than the em.
    const QSize size(2 * pixelSize, 2 * pixelSize);
    const QImage a = drawnGlyph(ours, code, size);
    const QImage b = drawnGlyph(theirs, sourceCode, size);
    // Counts the pixels inked in at least one image, and the next counter those inked in exactly
    // one. The limit is below a twentieth: with 60000 inked pixels, 2999 may differ, while 3000
    // fail, as 3000 * 20 is no longer less than 60000.
    int inked = 0;
    int differing = 0;
    for (int y = 0; y < size.height(); ++y) {
        const uchar *lineA = a.constScanLine(y);
        const uchar *lineB = b.constScanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const bool inkA = lineA[x] < 128;
            const bool inkB = lineB[x] < 128;
            inked += inkA || inkB;
            differing += inkA != inkB;
        }
    }
    // Two blank drawings would agree everywhere; this tells that case apart from a real
    // difference.
    QVERIFY(inked > 0);
    // Only pixels along the edges may differ.
    QVERIFY2(differing * 20 < inked, qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(inked)));
}

// The codes are written out here rather than derived, so that renumbering the configuration shows
// up as a failure even when the font was rebuilt to match it.
void TestStationFonts::sampleCodesAreKept_data()
{
    QTest::addColumn<QString>("css");
    QTest::addColumn<int>("code");
    QTest::newRow("ok") << QStringLiteral("ok") << 0xE82C;
    QTest::newRow("cancel") << QStringLiteral("cancel") << 0xE834;
    QTest::newRow("cog") << QStringLiteral("cog") << 0xE842;
    // This code is an apostrophe in ordinary text, and 0x21 of user-plus an exclamation mark, so
    // these icons appear only where the icon font is the one in use.
    QTest::newRow("trash") << QStringLiteral("trash") << 0x27;
    QTest::newRow("search") << QStringLiteral("search") << 0xF50D;
    QTest::newRow("user-plus") << QStringLiteral("user-plus") << 0x21;
    QTest::newRow("caliper") << QStringLiteral("caliper") << 0xE82F;
}

void TestStationFonts::sampleCodesAreKept()
{
    QFETCH(QString, css);
    QFETCH(int, code);
    // The first entry with the name decides and ends the test; the failure after the loop is
    // reached only when no entry has it.
    for (const QJsonValue &value : config().value(QStringLiteral("glyphs")).toArray()) {
        if (value.toObject().value(QStringLiteral("css")).toString() == css) {
            QCOMPARE(value.toObject().value(QStringLiteral("code")).toInt(), code);
            return;
        }
    }
    QFAIL("the name is not listed");
}

// "face" is the part of the file name and "style" the name stored in the font, which puts a space
// before Italic: LightItalic against "Light Italic". The weights are cast to int to fit the
// column's type.
void TestStationFonts::textFacesRegisterAsOneFamily_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("italic");
    QTest::newRow("Regular") << "Regular" << "Regular" << int(QFont::Normal) << false;
    QTest::newRow("Italic") << "Italic" << "Italic" << int(QFont::Normal) << true;
    QTest::newRow("Light") << "Light" << "Light" << int(QFont::Light) << false;
    QTest::newRow("LightItalic") << "LightItalic" << "Light Italic" << int(QFont::Light) << true;
    QTest::newRow("ExtraLight") << "ExtraLight" << "ExtraLight" << int(QFont::ExtraLight) << false;
    QTest::newRow("ExtraLightItalic") << "ExtraLightItalic" << "ExtraLight Italic" << int(QFont::ExtraLight) << true;
    QTest::newRow("SemiBold") << "SemiBold" << "SemiBold" << int(QFont::DemiBold) << false;
    QTest::newRow("SemiBoldItalic") << "SemiBoldItalic" << "SemiBold Italic" << int(QFont::DemiBold) << true;
    QTest::newRow("Bold") << "Bold" << "Bold" << int(QFont::Bold) << false;
    QTest::newRow("BoldItalic") << "BoldItalic" << "Bold Italic" << int(QFont::Bold) << true;
    QTest::newRow("Black") << "Black" << "Black" << int(QFont::Black) << false;
}

void TestStationFonts::textFacesRegisterAsOneFamily()
{
    QFETCH(QString, face);
    QFETCH(QString, style);
    QFETCH(int, weight);
    QFETCH(bool, italic);

    const QString path = QStringLiteral(":/fonts/titillium-web/TitilliumWeb-%1.ttf").arg(face);
    const QByteArray bytes = resourceBytes(path);
    QVERIFY2(!bytes.isEmpty(), qPrintable(path));

    // Reads the names from the data directly, without registration, so that a wrong name in the
    // file is told apart from a wrong grouping by the font database.
    QRawFont raw(bytes, 20);
    QVERIFY(raw.isValid());
    QCOMPARE(raw.familyName(), TextFamily);
    QCOMPARE(raw.styleName(), style);
    QCOMPARE(raw.style() == QFont::StyleItalic, italic);

    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    QVERIFY(id >= 0);
    // The list must hold this family and nothing else: a face that registered under a family such
    // as "Titillium Web Light" would fail here, though its data loaded well.
    QCOMPARE(QFontDatabase::applicationFontFamilies(id), QStringList{ TextFamily });
    QFontDatabase database;
    // Faces registered by earlier rows stay in the database, so the list of styles grows from row
    // to row; hence the test asks whether the style is contained, not whether the lists are equal.
    QVERIFY2(database.styles(TextFamily).contains(style), qPrintable(database.styles(TextFamily).join(QLatin1Char(','))));
    QCOMPARE(database.weight(TextFamily, style), weight);
    QCOMPARE(database.italic(TextFamily, style), italic);
}

void TestStationFonts::textFacesCoverEuropeanLanguages_data()
{
    QTest::addColumn<QString>("face");
    for (const char *face : { "Regular", "Italic", "Light", "LightItalic", "ExtraLight", "ExtraLightItalic",
                              "SemiBold", "SemiBoldItalic", "Bold", "BoldItalic", "Black" })
        QTest::newRow(face) << QString::fromLatin1(face);
}

// Loads each face as a raw font, so that no other installed font can stand in for a letter the
// face lacks.
void TestStationFonts::textFacesCoverEuropeanLanguages()
{
    QFETCH(QString, face);
    QRawFont raw(resourceBytes(QStringLiteral(":/fonts/titillium-web/TitilliumWeb-%1.ttf").arg(face)), 20);
    QVERIFY(raw.isValid());
    // Czech, German, French, Spanish, Italian, Polish and Hungarian letters
    // (from both subsets of the package), and the euro sign.
    const QString letters = QStringLiteral("AZaz09ěščřžýáíéůúťďňĚŠČŘŽÝÁÍÉŮÚŤĎŇäöüßÄÖÜàâçèêëîïôœùûÿÇÈÉÊŒ"
                                           "ñÑ¿¡òìóąćęłńśźżĄĆĘŁŃŚŹŻőűŐŰ€«»„“”");
    // Goes through the text by UTF-16 units, so each letter must be a single precomposed
    // character; an accent written as a separate mark would be tested as a character of its own.
    for (const QChar letter : letters)
        QVERIFY2(raw.supportsCharacter(letter), qPrintable(face + QStringLiteral(": ") + letter));
}

// The files are named relative to the fonts' build folder: an external program can't open paths
// that begin with ":/", so it is given the files on disk.
void TestStationFonts::fontconfigReadsTheBuiltFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("style");
    QTest::newRow("icons") << "fontello.ttf" << "fontello_glyph" << "Regular";
    QTest::newRow("Regular") << "titillium-web/TitilliumWeb-Regular.ttf" << "Titillium Web" << "Regular";
    QTest::newRow("LightItalic") << "titillium-web/TitilliumWeb-LightItalic.ttf" << "Titillium Web" << "Light Italic";
    QTest::newRow("Black") << "titillium-web/TitilliumWeb-Black.ttf" << "Titillium Web" << "Black";
}

void TestStationFonts::fontconfigReadsTheBuiltFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, family);
    QFETCH(QString, style);
    const QString path = QDir(StationTest::buildPath(QStringLiteral(STATION_FONTS_BUILD_FOLDER))).filePath(file);
    // The format asks for the first family and the first style only and ends without a line break.
    // The output is therefore compared untrimmed, for the icons as "fontello_glyph|Regular".
    const DProcessResult result = DProcessRunner().run(QStringLiteral("fc-query"),
        { QStringLiteral("--format=%{family[0]}|%{style[0]}"), path }, 30000);
    QVERIFY2(result.succeeded(), qPrintable(result.errorText + QString::fromUtf8(result.standardError)));
    QCOMPARE(QString::fromUtf8(result.standardOutput), family + QLatin1Char('|') + style);
}

// Supplies main() with an application object created before the tests run, which QFontDatabase
// needs. The moc file is included after it because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(TestStationFonts)

#include "tst_station_fonts.moc"
