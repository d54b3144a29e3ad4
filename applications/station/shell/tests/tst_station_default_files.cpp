// The data files in the program's resources: the first-start configuration
// and topology, the keyboard layouts, the time zones and the sample label,
// read back as the station reads them.
#include <utilities/ui/keyboard_management.h>
#include <test_support/log_capture.h>
#include <sequencer/printing/label_printer.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads the files built into the program's resources and compares them with the values they are
// meant to deliver. Small helpers turn a resource into bytes, a JSON object or a single value; a
// file that cannot be opened gives empty data, which then fails the comparisons. Contents are
// checked through the JSON parser, while line ends, indentation and section order are checked on
// the raw bytes. The keyboard layouts and the sample label also go through the station's own code,
// to show that it accepts them.
QByteArray resource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Text that does not parse, or whose top level is no object, gives an empty object and not an
// error, so callers notice it only through values that are missing.
QJsonObject jsonResource(const QString &path)
{
    return QJsonDocument::fromJson(resource(path)).object();
}

// Goes one level down for each part of the path: "general.inactivity_timeout" takes the section
// first and then the key. A missing part gives an undefined value, and toObject() turns that into
// an empty object, so the walk goes on and ends undefined.
QJsonValue valueAt(const QJsonObject &object, const QString &dottedPath)
{
    QJsonValue value = object;
    for (const QString &key : dottedPath.split(QLatin1Char('.')))
        value = value.toObject().value(key);
    return value;
}

// Wrapping the text in an array lets the parser take plain values, since a document must be an
// array or an object: "60" becomes "[60]", whose first element is the number 60. Text that is not
// valid JSON gives an undefined value.
QJsonValue json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

// These identifiers serve both as keys of the elements and as targets of their links, so the
// topology rows and the channel test refer to the same objects.
const QString c_root = QStringLiteral("{7a89fc8e-6b12-42ca-8da3-1afdec0011e1}");
const QString c_ioTool = QStringLiteral("{398400b8-461f-429c-b9fc-83b40c5e4b72}");
const QString c_gpioDriver = QStringLiteral("{8258d536-273e-4906-90e8-b81c5c3344c7}");
const QString c_endElement = QStringLiteral("{dd1cdc06-1030-4289-a060-1f43993ed6eb}");

} // namespace

// No state is kept between the tests; each one reads its resource again.
class TestStationDefaultFiles : public QObject
{
    Q_OBJECT

private slots:
    void configurationValues_data();
    void configurationValues();
    void configurationLayout();
    void elementsTopology_data();
    void elementsTopology();
    void ioToolChannels();
    void keyboardLayouts();
    void timeZones();
    void labelSample();
};

void TestStationDefaultFiles::configurationValues_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("value");

    // The explanatory texts are delivered as ordinary values and compared word for word, so a
    // change of wording in the file has to be repeated here. The escaped inner quotes make each
    // one a JSON string.
    const char *const sync_comment
        = "\"Periodic synchronization tick of the file sync layer. Lower = more reactive but more CPU/network noise; "
          "higher = slower reconciliation of out-of-band changes. Clamped to [1000, 600000] ms; falls back to 30000 "
          "ms (30 s) when absent or out of range.\"";
    const char *const patterns_comment
        = "\"Wildcard patterns (Qt QRegularExpression::fromWildcard) of local file names the sync must completely "
          "ignore. Typical use: SQLite side-car files (-journal, -shm, -wal) that appear and disappear during "
          "transactions and would otherwise pollute the error popup. Patterns match the file name only, not the "
          "path. Falls back to a built-in set covering SQLite side-cars when absent.\"";
    // Each pair holds a path and the expected value as JSON text, so numbers, strings, lists and
    // empty objects fit in one table. The degree sign is written as its two UTF-8 bytes, and the
    // literal is split after them because the C that follows would otherwise be read as another
    // hexadecimal digit.
    const QList<QPair<const char *, const char *>> rows = {
        { "configuration.pluginConfigFilename", "\"config_plugin.json\"" },
        { "kestrinVariables", "{}" },
        { "folders", "[]" },
        { "general.inactivity_timeout", "60" },
        { "general.production_line_name", "\"Default line\"" },
        { "general.workplace_name", "\"\"" },
        { "general.traceTimeLimit", "86400" },
        { "general.traceItemlimit", "1000" },
        { "paths._comment_", "\"List of the subdirectories where saving the configuration files\"" },
        { "paths.images", "\"images\"" },
        { "paths.plugins", "\"plugins\"" },
        { "paths.reports", "\"reports\"" },
        { "paths.sequences", "\"sequences\"" },
        { "printers.default_printer", "\"default\"" },
        { "printers.list", "[]" },
        { "regionalSettings.city", "\"Paris\"" },
        { "regionalSettings.dateFormat", "\"DD/MM/YYYY\"" },
        { "regionalSettings.distance_unit", "\"m\"" },
        { "regionalSettings.hourFormat", "\"24 h\"" },
        { "regionalSettings.keyboard_input", "\"fr\"" },
        { "regionalSettings.language", "\"fr_FR\"" },
        { "regionalSettings.region", "\"Europe\"" },
        { "regionalSettings.temperature_unit", "\"\xc2\xb0" "C\"" },
        { "regionalSettings.torque_unit", "\"Nm\"" },
        { "regionalSettings.weight_unit", "\"g\"" },
        { "system.name", "\"Halvo Corvel\"" },
        { "system.version", "\"@VERSION@\"" },
        { "sequencer.sequenceAutoLaunch", "false" },
        { "sequencer.sequenceAutoSerialNumber", "false" },
        { "sequencer.sequenceIoLaunch", "false" },
        { "sequencer.sequenceIoRelations", "[]" },
        { "sync._comment_", sync_comment },
        { "sync.interval_ms", "30000" },
        { "sync._excluded_patterns_comment_", patterns_comment },
        { "sync.excluded_patterns", R"(["*-journal", "*-shm", "*-wal"])" },
        { "templates.company_address", "\"\"" },
        { "templates.company_logo", "\"\"" },
        { "templates.report_footer", "\"\"" },
        { "users", "[]" },
        { "validators", "{}" },
        { "comments.rework_comments", R"(["Part missing", "Defective thread", "Other"])" },
        { "comments.skip_comments", R"(["Part missing", "Manually done", "Other"])" },
    };
    // The path also names the row, so a failure points directly at the key concerned.
    for (const auto &row : rows)
        QTest::newRow(row.first) << QString::fromLatin1(row.first) << json(row.second);
}

void TestStationDefaultFiles::configurationValues()
{
    QFETCH(QString, path);
    QFETCH(QJsonValue, value);
    // An expected text that does not parse would be undefined, and so would a key missing from the
    // file; without this check the two would compare as equal.
    QVERIFY(!value.isUndefined());
    QCOMPARE(valueAt(jsonResource(QStringLiteral(":/default/config_system.json")), path), value);
}

void TestStationDefaultFiles::configurationLayout()
{
    // The raw bytes are kept beside the parsed object because QJsonObject sorts its keys, which
    // loses the order in the file.
    const QByteArray file = resource(QStringLiteral(":/default/config_system.json"));
    const QJsonObject configuration = QJsonDocument::fromJson(file).object();

    // Nothing beyond the delivered keys.
    QMap<QString, int> keyCounts;
    // A section that is an object is counted by its keys, anything else is marked -1: "general"
    // gives 5, the empty object "validators" gives 0 and the list "users" gives -1.
    for (auto section = configuration.constBegin(); section != configuration.constEnd(); ++section)
        keyCounts.insert(section.key(), section->isObject() ? section->toObject().size() : -1);
    // Together with the value rows this leaves no room for extra keys. A key added to the file
    // needs its own row there and a higher count here.
    const QMap<QString, int> expected { { "configuration", 1 }, { "kestrinVariables", 0 }, { "folders", -1 },
        { "general", 5 }, { "paths", 5 }, { "printers", 2 }, { "regionalSettings", 10 }, { "system", 2 },
        { "sequencer", 4 }, { "sync", 4 }, { "templates", 3 }, { "users", -1 }, { "validators", 0 },
        { "comments", 2 } };
    QCOMPARE(keyCounts, expected);

    // The sections in their delivered order, indented by four blanks.
    QStringList order;
    // Exactly four blanks before the quote select the top level; deeper keys have more blanks and
    // do not match. The multiline option makes the caret match at each line start and not only at
    // the start of the file.
    const QRegularExpression sectionLine(QStringLiteral("^    \"(\\w+)\":"), QRegularExpression::MultilineOption);
    // The loop has no step expression because next() moves the iterator on.
    for (auto match = sectionLine.globalMatch(QString::fromUtf8(file)); match.hasNext();)
        order.append(match.next().captured(1));
    QCOMPARE(order,
        QStringList({ "configuration", "kestrinVariables", "folders", "general", "paths", "printers",
            "regionalSettings", "system", "sequencer", "sync", "templates", "users", "validators", "comments" }));
    // A key inside a section has eight blanks, and the line before it ends with a line feed.
    QVERIFY(file.contains("\n        \"pluginConfigFilename\""));
}

void TestStationDefaultFiles::elementsTopology_data()
{
    QTest::addColumn<QString>("objId");
    QTest::addColumn<QString>("plgId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QStringList>("links");

    // The links lead from the root to the I/O tool and the driver, from the tool to the driver,
    // and from the driver to the end element, which has none. Their order in each list matters.
    QTest::newRow("station root") << c_root << "{97186712-18e4-473b-83d5-e5ec093d4fb1}"
                                  << "Workplace Proto 1" << "" << QStringList { c_ioTool, c_gpioDriver };
    QTest::newRow("I/O tool") << c_ioTool << "{78c1adc4-57e9-4b97-bb64-a19f85c099a2}"
                              << "I/O" << "I/O" << QStringList { c_gpioDriver };
    QTest::newRow("on-board GPIO driver") << c_gpioDriver << "{d387a4f6-109d-4dda-831b-10bd179398b4}"
                                          << "Halvo Corvel I/O" << "Halvo Corvel I/O" << QStringList { c_endElement };
    QTest::newRow("end element") << c_endElement << "{2f47fd92-9ad7-4df2-94ef-97bb5ed40c8e}"
                                 << "" << "" << QStringList();
}

void TestStationDefaultFiles::elementsTopology()
{
    QFETCH(QString, objId);
    QFETCH(QString, plgId);
    QFETCH(QString, name);
    QFETCH(QString, reference);
    QFETCH(QStringList, links);

    const QJsonObject elements
        = jsonResource(QStringLiteral(":/default/elements.json")).value(QStringLiteral("elements")).toObject();
    // The table has four rows, one per element, so this count rules out an element that no row
    // describes.
    QCOMPARE(elements.size(), 4);
    const QJsonObject element = elements.value(objId).toObject();
    // keys() returns the names sorted, so the expected list is alphabetical whatever the order in
    // the file. A missing or an additional field fails here.
    QCOMPARE(element.keys(),
        QStringList({ "channels", "links", "name", "objId", "opRev", "opType", "parameters", "plgId", "presets",
            "reference" }));
    QCOMPARE(element.value(QStringLiteral("objId")).toString(), objId);
    QCOMPARE(element.value(QStringLiteral("plgId")).toString(), plgId);
    QCOMPARE(element.value(QStringLiteral("name")).toString(), name);
    QCOMPARE(element.value(QStringLiteral("reference")).toString(), reference);
    // Comparing JSON values requires an empty string to be really there; toString() would give the
    // same empty text for a missing field or one of another type.
    QCOMPARE(element.value(QStringLiteral("opType")), QJsonValue(QString()));
    QCOMPARE(element.value(QStringLiteral("opRev")), QJsonValue(QString()));
    QCOMPARE(element.value(QStringLiteral("parameters")), QJsonValue(QJsonArray()));
    QCOMPARE(element.value(QStringLiteral("presets")), QJsonValue(QJsonArray()));
    // The I/O tool is the one element with channels, and they are checked in a test of their own.
    if (objId != c_ioTool)
        QCOMPARE(element.value(QStringLiteral("channels")), QJsonValue(QJsonArray()));

    QStringList linked;
    for (const QJsonValue &link : element.value(QStringLiteral("links")).toArray())
        linked.append(link.toObject().value(QStringLiteral("objId")).toString());
    QCOMPARE(linked, links);
}

void TestStationDefaultFiles::ioToolChannels()
{
    const QJsonObject tool = jsonResource(QStringLiteral(":/default/elements.json"))
                                 .value(QStringLiteral("elements"))
                                 .toObject()
                                 .value(c_ioTool)
                                 .toObject();

    const QJsonArray channels = tool.value(QStringLiteral("channels")).toArray();
    QCOMPARE(channels.size(), 8);
    for (int i = 0; i < channels.size(); ++i) {
        // The first four channels are outputs and the last four inputs, and the numbering starts
        // again at 1 in each half: index 0 is digitalOutput1, index 3 is digitalOutput4 and index
        // 5 is digitalInput2.
        const bool output = i < 4;
        const QString channelName
            = (output ? QStringLiteral("digitalOutput%1") : QStringLiteral("digitalInput%1")).arg(i % 4 + 1);
        const QJsonObject channel = channels.at(i).toObject();
        QCOMPARE(channel.value(QStringLiteral("id")).toString(), channelName);
        QCOMPARE(channel.value(QStringLiteral("name")).toString(), channelName);
        QCOMPARE(channel.value(QStringLiteral("visibility")).toString(), QStringLiteral("public"));
        const QJsonArray parameters = channel.value(QStringLiteral("value")).toArray();
        QCOMPARE(parameters.size(), 2);
        // The type word is the opposite of the channel's own name, as delivered.
        const QMap<QString, QString> values { { "direction", output ? "out" : "in" },
            { "type", output ? "digitalInput" : "digitalOutput" } };
        for (const QJsonValue &entry : parameters) {
            const QJsonObject parameter = entry.toObject();
            const QString id = parameter.value(QStringLiteral("id")).toString();
            // An identifier outside the map has to fail by name here, because value() below would
            // return an empty string for it.
            QVERIFY2(values.contains(id), qPrintable(id));
            QCOMPARE(parameter.value(QStringLiteral("name")).toString(), id);
            QCOMPARE(parameter.value(QStringLiteral("comment")).toString(), id);
            QCOMPARE(parameter.value(QStringLiteral("visibility")).toString(), QStringLiteral("readonly"));
            QCOMPARE(parameter.value(QStringLiteral("value")).toString(), values.value(id));
        }
    }

    const QJsonArray links = tool.value(QStringLiteral("links")).toArray();
    // This must hold before the first link is read below, and it also shows that the tool has a
    // single target.
    QCOMPARE(links.size(), 1);
    QStringList pairs;
    // Each pair is flattened to one text, such as "output01>digitalOutput1", so the whole mapping
    // and its order are checked in a single comparison.
    for (const QJsonValue &pair : links.at(0).toObject().value(QStringLiteral("channels")).toArray())
        pairs.append(pair.toObject().value(QStringLiteral("id")).toString() + QLatin1Char('>')
            + pair.toObject().value(QStringLiteral("value")).toString());
    QCOMPARE(pairs,
        QStringList({ "output01>digitalOutput1", "output02>digitalOutput2", "output03>digitalOutput3",
            "output04>digitalOutput4", "input01>digitalInput1", "input02>digitalInput2", "input03>digitalInput3",
            "input04>digitalInput4" }));
}

void TestStationDefaultFiles::keyboardLayouts()
{
    const QByteArray file = resource(QStringLiteral(":/data/keymap.txt"));
    // The lines of this file end with a carriage return and a line feed, the last one included.
    QVERIFY(file.endsWith("\r\n"));
    QList<QByteArray> lines = file.split('\n');
    // Since the file ends with a line feed, the split leaves an empty piece at the end; it is
    // removed so that the count covers real lines only.
    QVERIFY(lines.takeLast().isEmpty());
    QCOMPARE(lines.size(), 89);
    QStringList codes;
    QStringList names;
    for (const QByteArray &line : qAsConst(lines)) {
        // The columns are found by position, so a tab would shift them. The carriage return is
        // still on the line here, as the split removed only the line feed.
        QVERIFY2(line.endsWith('\r') && !line.contains('\t'), line.constData());
        // The first 16 bytes hold the code padded with blanks, and the rest is the name. Trimming
        // removes the padding and also the carriage return, so the line for "fr" gives "fr" and
        // "France".
        codes.append(QString::fromLatin1(line.left(16)).trimmed());
        names.append(QString::fromLatin1(line.mid(16)).trimmed());
    }
    // Seven layouts stand ahead of the full list, followed by a separator line with dashes in both
    // columns.
    QCOMPARE(codes.mid(0, 8), QStringList({ "cz", "fr", "de", "it", "es", "gb", "us", "--" }));
    QCOMPARE(names.mid(0, 8),
        QStringList({ "Czechia", "France", "Germany", "Italy", "Spain", "United Kingdom", "USA", "--" }));
    QCOMPARE(codes.at(8), QStringLiteral("af"));
    QCOMPARE(codes.last(), QStringLiteral("vn"));
    // A code containing a slash is kept whole, and this one comes directly after the plain "jp".
    QCOMPARE(codes.at(codes.indexOf(QStringLiteral("nec_vndr/jp")) - 1), QStringLiteral("jp"));
    QCOMPARE(names.at(codes.indexOf(QStringLiteral("nec_vndr/jp"))), QStringLiteral("Japan (PC-98xx Series)"));

    // Alphabetical after the separator, but for the Congo standing before China, as delivered.
    QStringList rest = names.mid(8);
    QCOMPARE(rest.indexOf(QStringLiteral("Congo, Democratic Republic of the")) + 1,
        rest.indexOf(QStringLiteral("China")));
    // The one entry out of order is taken away before the list is compared with its sorted copy.
    rest.removeAll(QStringLiteral("Congo, Democratic Republic of the"));
    QStringList sorted = rest;
    sorted.sort();
    QCOMPARE(rest, sorted);

    // The layouts have to be loaded before they can be listed or chosen. The 89 entries are the
    // same as the lines counted above, so the separator is among them.
    QCOMPARE(KeyboardManagement::loadAvailableKeyboardLayouts(), 0);
    QCOMPARE(KeyboardManagement::getKeyboardLayouts().size(), 89);
    QVERIFY(KeyboardManagement::setCurrentKeyboardLayoutCode(QStringLiteral("nec_vndr/jp"), false));
    // The separator is listed but cannot be chosen as a layout.
    QVERIFY(!KeyboardManagement::setCurrentKeyboardLayoutCode(QStringLiteral("--"), false));
}

void TestStationDefaultFiles::timeZones()
{
    const QByteArray file = resource(QStringLiteral(":/data/timezones.csv"));
    // Unlike the keyboard file, this one uses plain line feeds, and a carriage return anywhere
    // would fail.
    QVERIFY(file.endsWith('\n') && !file.contains('\r'));
    QList<QByteArray> lines = file.split('\n');
    QVERIFY(lines.takeLast().isEmpty());
    QCOMPARE(lines.size(), 437);

    QMap<QString, int> regions;
    QMap<QString, int> offsets;
    QStringList names;
    int threePieceNames = 0;
    // A line holds an offset, a semicolon and a name, as in "3600;Europe/Paris". The region is
    // made of letters only, while the rest may contain digits, signs and a further slash; the
    // anchors refuse blanks or extra fields.
    const QRegularExpression linePattern(QStringLiteral("^(-?\\d+);([A-Za-z]+)/([A-Za-z0-9_+\\-/]+)$"));
    for (const QByteArray &line : qAsConst(lines)) {
        const QRegularExpressionMatch match = linePattern.match(QString::fromLatin1(line));
        QVERIFY2(match.hasMatch(), line.constData());
        const QString name = match.captured(2) + QLatin1Char('/') + match.captured(3);
        // The index operator creates a missing region with the count 0, so the first line of a
        // region brings it to 1.
        ++regions[match.captured(2)];
        offsets.insert(name, match.captured(1).toInt());
        names.append(name);
        // A slash inside the rest means a name with at least three parts.
        if (match.captured(3).contains(QLatin1Char('/')))
            ++threePieceNames;
    }
    // The counts add up to the 437 lines, so no region is left out.
    const QMap<QString, int> expectedRegions { { "Africa", 52 }, { "America", 147 }, { "Antarctica", 11 },
        { "Arctic", 1 }, { "Asia", 83 }, { "Atlantic", 10 }, { "Australia", 11 }, { "Canada", 6 }, { "Europe", 60 },
        { "Indian", 11 }, { "Pacific", 38 }, { "US", 7 } };
    QCOMPARE(regions, expectedRegions);
    QCOMPARE(threePieceNames, 25);
    // The map keeps one entry per name, so a name that occurred twice would make it smaller than
    // the number of lines.
    QCOMPARE(offsets.size(), 437);
    QStringList sorted = names;
    sorted.sort();
    // The file is ordered by the full name, not by the offset.
    QCOMPARE(names, sorted);
    // Offsets are in seconds and negative west of Greenwich: 3600 is one hour ahead, -28800 is
    // eight hours behind and 19800 is five and a half hours ahead.
    QCOMPARE(offsets.value(QStringLiteral("Europe/Paris")), 3600);
    QCOMPARE(offsets.value(QStringLiteral("US/Pacific")), -28800);
    QCOMPARE(offsets.value(QStringLiteral("Asia/Kolkata")), 19800);
    // The standard offset, not the summer one.
    QCOMPARE(offsets.value(QStringLiteral("Australia/Sydney")), 36000);
}

void TestStationDefaultFiles::labelSample()
{
    // The label-print step's format: 1181 × 590 pixels at 300 dpi on the
    // default printer, five text layers and two pictures carried beside it.
    const QByteArray definition = resource(QStringLiteral(":/label/label.json"));
    const QJsonObject label = QJsonDocument::fromJson(definition).object();
    QCOMPARE(label.value(QStringLiteral("width")).toInt(), 1181);
    QCOMPARE(label.value(QStringLiteral("height")).toInt(), 590);
    QCOMPARE(label.value(QStringLiteral("dpi")).toInt(), 300);
    // Comparing with a JSON value demands a real true, not merely something that converts to it.
    QCOMPARE(label.value(QStringLiteral("show")), QJsonValue(true));
    QCOMPARE(label.value(QStringLiteral("printer")).toString(), QStringLiteral("default"));
    QMap<QString, int> kinds;
    QStringList pictures;
    const QJsonArray layers = label.value(QStringLiteral("layers")).toArray();
    for (const QJsonValue &value : layers) {
        const QJsonObject layer = value.toObject();
        const QString type = layer.value(QStringLiteral("type")).toString();
        ++kinds[type];
        for (const char *key : { "name", "value", "param1" })
            QVERIFY2(layer.value(QLatin1String(key)).isString(), key);
        // The type is checked first because toInt() gives 0 for a missing key or a text, and such
        // a box could still pass the test below.
        for (const char *key : { "x", "y", "width", "height" })
            QVERIFY2(layer.value(QLatin1String(key)).isDouble(), key);
        const QRect box(layer.value(QStringLiteral("x")).toInt(), layer.value(QStringLiteral("y")).toInt(),
            layer.value(QStringLiteral("width")).toInt(), layer.value(QStringLiteral("height")).toInt());
        // Every layer must lie completely within the label, columns 0 to 1180 and rows 0 to 589.
        // The pixel search at the end relies on this to stay inside the image.
        QVERIFY2(QRect(0, 0, 1181, 590).contains(box), qPrintable(layer.value(QStringLiteral("name")).toString()));
        if (type == QLatin1String("image"))
            pictures.append(layer.value(QStringLiteral("value")).toString());
    }
    // The outer parentheses keep the commas of the map from being taken for separate macro
    // arguments.
    QCOMPARE(kinds, (QMap<QString, int> { { "text", 5 }, { "image", 2 } }));

    // Printed from a media folder holding its two pictures, every layer draws.
    QTemporaryDir media;
    QVERIFY(media.isValid());
    for (const QString &picture : qAsConst(pictures)) {
        // The layer's value is the picture's bare file name, so the same name serves in the
        // resources and in the media folder.
        QVERIFY2(QFile::copy(QStringLiteral(":/label/") + picture, media.filePath(picture)), qPrintable(picture));
        // The copy must also decode as an image, so that a damaged picture is told apart from a
        // printing problem.
        QVERIFY(!QImage(media.filePath(picture)).isNull());
    }
    StationTest::LogCapture log;
    // The media folder has to be filled before printing, and the capture above must exist by then
    // to catch complaints about pictures.
    LabelPrinter printer(media.path());
    QVERIFY(printer.Execute(QString::fromUtf8(definition),
        QStringLiteral(R"([{"name": "Product", "value": "Gearbox cover"}, {"name": "Serial number", "value": "S/N 0042"}])"),
        true));
    QCOMPARE(log.count(QStringLiteral("Cannot find item image")), 0);
    QCOMPARE(log.count(QStringLiteral("cannot read item image")), 0);
    const QImage printed = printer.printImage();
    // The image has the size of the label in pixels, so the coordinates of a layer can be used on
    // it without scaling.
    QCOMPARE(printed.size(), QSize(1181, 590));
    // Looks for one dark pixel inside the layer's box and stops at the first it finds. This shows
    // that something was drawn there, not that it is the right text or picture.
    const auto inked = [&printed](const QJsonObject &layer) {
        const QRect box(layer.value(QStringLiteral("x")).toInt(), layer.value(QStringLiteral("y")).toInt(),
            layer.value(QStringLiteral("width")).toInt(), layer.value(QStringLiteral("height")).toInt());
        // bottom() and right() are the last row and column inside the box, so the loops include
        // them: a top of 10 and a height of 20 cover rows 10 to 29.
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                // Grey values run from 0 for black to 255 for white, so below 128 is the darker
                // half and faint edges do not count.
                if (qGray(printed.pixel(x, y)) < 128)
                    return true;
            }
        }
        // A box of no width or height has no pixels to visit and also ends here, which fails its
        // layer.
        return false;
    };
    for (const QJsonValue &value : layers)
        QVERIFY2(inked(value.toObject()), qPrintable(value.toObject().value(QStringLiteral("name")).toString()));
}

// Fonts and images are used while the label is drawn, so a core application would not be enough
// here.
QTEST_MAIN(TestStationDefaultFiles)
#include "tst_station_default_files.moc"
