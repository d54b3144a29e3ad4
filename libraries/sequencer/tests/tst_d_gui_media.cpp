/*
 * Checks how a DGuiMedia item is read from a map, written back as JSON or a map, tied to a panel
 * and resolved to a file URL. Qt Test runs initTestCase first; it creates a sequence in a
 * temporary folder and puts two pictures in its media directory, which the later source tests
 * read. The other tests build their own items and panels and watch them through signal spies and
 * captured log lines. The URL tests also leave files in the shared directory, and one of them
 * switches the working directory of the process for a while.
 */
#include <sequencer/media/d_gui_media.h>
#include <sequencer/model/sequence.h>

#include <test_support/log_capture.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QJsonObject>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using C = DMediaConstants;

namespace {

// Writes a 40 x 30 PNG and returns false when the file can't be written. A non-empty nonAvailable
// is stored inside the picture as a text entry of that name; an empty one leaves the entry out
// altogether, so the picture counts as a plain one.
bool writePicture(const QString &path, const QString &nonAvailable = QString())
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    if (!nonAvailable.isEmpty())
        image.setText(QStringLiteral("nonAvailable"), nonAvailable);
    // The format is given explicitly, so the file is a PNG whatever the suffix of the path.
    QImageWriter writer(path, "png");
    return writer.write(image);
}

// Builds a panel at the origin, 100 wide. Each character of roles stands for one role: "1I" gives
// the roles 1 and 32, as instructionsRoleStaysUnique checks. The height matters to the percentage
// test, which passes 10.
QSharedPointer<DMediaPanel> panelWithRoles(const QString &roles, int height = 100)
{
    return DMediaPanel::createFromMap({ { "x", 0 }, { "y", 0 }, { "width", 100 }, { "height", height },
                                        { "roles", roles } });
}

} // namespace

class TestDGuiMedia : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newItemIsEmpty();
    void textFillsPlaceholdersAndWritesPixelSizes();
    void writtenKeysFollowTheType_data();
    void writtenKeysFollowTheType();
    void mapFormHoldsEveryKey();
    void legacySizes();
    void legacyPercentOfPixelSizes();
    void validity();
    void unknownNumericTypeIsReadAsTag();
    void changingTypeClearsTheContent();
    void instructionsRoleStaysUnique();
    void typeFollowsThePanel();
    void settingTheStoredSizeEndsTheLegacyFormat();
    void sourceUrlInTheSequenceMediaDirectory();
    void sourceUrlCannotLeaveTheMediaDirectory_data();
    void sourceUrlCannotLeaveTheMediaDirectory();
    void sourceUrlWithoutSequenceStaysInTheWorkingDirectory();
    void panelValuesWithoutPanel();
    void olderFormMap();
    void factories();
    void externalMediaStatus();

private:
    // Declared before the sequence, so it is destroyed after it: the folder is removed once
    // m_sequence is gone.
    QTemporaryDir m_sequencesDir;
    Sequence m_sequence;
    QString m_mediaDir;
};

// Prepares the directory shared by the source tests. A failed check here makes Qt Test skip all
// the other test functions, so they may rely on both pictures being there.
void TestDGuiMedia::initTestCase()
{
    QVERIFY(m_sequencesDir.isValid());
    m_sequence.newProject(m_sequencesDir.path());
    m_mediaDir = m_sequence.unpackedMediaDirectoryPath();
    QVERIFY(QDir().mkpath(m_mediaDir));
    QVERIFY(writePicture(QDir(m_mediaDir).filePath("a.png")));
    // Carries the nonAvailable text "1", which externalMediaStatus expects to be picked up from
    // the file; a.png has no such text.
    QVERIFY(writePicture(QDir(m_mediaDir).filePath("gone.png"), "1"));
}

// An item built from nothing has the pixel format at 64, not the legacy one, and its JSON holds
// just the empty type: no size and no role.
void TestDGuiMedia::newItemIsEmpty()
{
    DGuiMedia media;
    QCOMPARE(media.type(), C::CeMtEmpty);
    QCOMPARE(media.textSize(), 64);
    QVERIFY(!media.isLegacyTextSize());
    QCOMPARE(media.toJson(), (QJsonObject { { "type", "" } }));
    QVERIFY(!media.isValidMedia());
    QVERIFY(media.isEmpty());
}

// The stored text and the shown text differ. getText replaces both {{screw}} placeholders and
// keeps the outer spaces, while the JSON keeps the placeholders and drops the outer spaces, so
// saving doesn't freeze the parameters of one run into the data.
void TestDGuiMedia::textFillsPlaceholdersAndWritesPixelSizes()
{
    DGuiMedia media({ { "type", 1 }, { "text", "  Use {{screw}} here {{screw}} " }, { "textSizePx", 48 } });
    media.setStepParameters({ { "screw", "M6" } });
    QCOMPARE(media.getText(), QStringLiteral("  Use M6 here M6 "));
    // Beside the 48 pixels the JSON also gets a legacy percentage in size, here 20. The empty role
    // is written as "" in JSON but as 0 in the map form.
    const QJsonObject expected { { "type", "text" }, { "text", "Use {{screw}} here {{screw}}" },
                                 { "textSizePx", 48 }, { "size", 20 }, { "dark", false }, { "role", "" } };
    QCOMPARE(media.toJson(), expected);
    QCOMPARE(media.toMap().value("role"), QVariant(0));
}

// Each row names a type and the exact JSON expected for it. All rows share one input map, so a key
// that is absent from a row was dropped because of the type: repeat appears just for the video,
// the text keys just for the text.
void TestDGuiMedia::writtenKeysFollowTheType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QJsonObject>("expected");
    // Every item is read from the same map, holding every key.
    QTest::newRow("image") << int(C::CeMtImage)
                           << QJsonObject { { "type", "image" }, { "source", "a.png" }, { "externalMedia", true },
                                            { "segment", "2" },  { "role", "T" } };
    QTest::newRow("video") << int(C::CeMtVideo)
                           << QJsonObject { { "type", "" },       { "repeat", true }, { "source", "a.png" },
                                            { "externalMedia", true }, { "segment", "2" }, { "role", "T" } };
    QTest::newRow("pdf") << int(C::CeMtPdfDoc)
                         << QJsonObject { { "type", "" },       { "source", "a.png" }, { "externalMedia", true },
                                          { "segment", "2" },  { "role", "T" } };
    QTest::newRow("text") << int(C::CeMtText)
                          << QJsonObject { { "type", "text" }, { "text", "Fit" }, { "textSizePx", 32 },
                                           { "size", 20 },     { "dark", true },  { "role", "T" } };
    QTest::newRow("count value") << int(C::_CeMtNbr) << QJsonObject { { "type", "" } };
    // 7 lies above the count value. Unlike the count value itself, it still gets its role written.
    QTest::newRow("above the count") << 7 << QJsonObject { { "type", "" }, { "role", "T" } };
}

// Builds the item from the full map and compares its JSON with the row. The text " Fit " also
// shows the trimming, since the text row expects "Fit".
void TestDGuiMedia::writtenKeysFollowTheType()
{
    QFETCH(int, type);
    QFETCH(QJsonObject, expected);
    // Types from the count value up can't be passed through the map, which wouldn't accept them as
    // a type. Those rows start from type 0 and are forced with setType afterwards.
    DGuiMedia media({ { "type", type < C::_CeMtNbr ? type : 0 },
                      { "text", " Fit " },
                      { "textSizePx", 32 },
                      { "dark", true },
                      { "repeat", true },
                      { "source", "a.png" },
                      { "externalMedia", true },
                      { "segment", "2" },
                      { "role", "T" } });
    if (type >= C::_CeMtNbr)
        media.setType(C::EnMediaType(type));
    QCOMPARE(media.toJson(), expected);
}

// Unlike the JSON, the map form lists the keys of every type, with defaults for those not given.
// The role letter "A" comes out as the number 16. A legacy item has no textSizePx key; after
// setTextSize(48) the key appears and size changes from the stored 30 to the computed 20.
void TestDGuiMedia::mapFormHoldsEveryKey()
{
    DGuiMedia media({ { "type", "image" }, { "source", "a.png" }, { "role", "A" }, { "size", 30 } });
    QCOMPARE(media.toMap(), (QVariantMap { { "type", "image" },
                                           { "text", "" },
                                           { "size", 30 },
                                           { "dark", false },
                                           { "repeat", false },
                                           { "source", "a.png" },
                                           { "externalMedia", false },
                                           { "segment", "" },
                                           { "role", 16 } }));
    media.setTextSize(48);
    QCOMPARE(media.toMap().value("textSizePx"), QVariant(48));
    QCOMPARE(media.toMap().value("size"), QVariant(20));
}

// A map with size but no textSizePx makes a legacy item: textSize returns the stored 26 itself,
// and the JSON writes it back without a pixel key, so loading and saving alone don't convert old
// data.
void TestDGuiMedia::legacySizes()
{
    const QVariantMap map { { "type", "text" }, { "text", "Check" }, { "size", 26 }, { "role", "I" } };
    DGuiMedia media(map);
    QVERIFY(media.isLegacyTextSize());
    QCOMPARE(media.textSize(), 26);
    QCOMPARE(media.toJson().value("size").toInt(), 26);
    QVERIFY(!media.toJson().contains("textSizePx"));
    QCOMPARE(media.role(), C::CePrInstructions);

    // Pairs of panel height in pixels and expected text size, all for the stored 26. The result is
    // not the plain percentage: at height 300 that would be 78, but 72 is expected.
    const QList<QPair<int, int>> conversions { { 90, 16 }, { 300, 72 }, { 500, 96 } };
    for (const auto &conversion : conversions) {
        DGuiMedia legacy(map);
        QSignalSpy spy(&legacy, &DGuiMedia::sigLegacyTextSizeChanged);
        QVERIFY(legacy.convertLegacyTextSize(conversion.first));
        QCOMPARE(legacy.textSize(), conversion.second);
        QVERIFY(!legacy.isLegacyTextSize());
        QCOMPARE(spy.count(), 1);
        // The first conversion ended the legacy format, so a second one has nothing to convert and
        // returns false.
        QVERIFY(!legacy.convertLegacyTextSize(conversion.first));
    }

    StationTest::LogCapture log;
    DGuiMedia invalid(map);
    // A height of 0 is refused with a log line, and the item keeps its legacy size, so it can
    // still be converted later with a valid height.
    QVERIFY(!invalid.convertLegacyTextSize(0));
    QCOMPARE(log.count("DGuiMedia::convertLegacyTextSize : invalid panelHeightPx = 0"), 1);
    QVERIFY(invalid.isLegacyTextSize());
}

// Without a panel, 64 pixels give 20 percent, and a huge size stops at 100. On a panel of height
// 10 the same 64 pixels give 70, so the percentage depends on the panel the item is attached to.
void TestDGuiMedia::legacyPercentOfPixelSizes()
{
    DGuiMedia media;
    QCOMPARE(media.legacyPercentForPixelSize(64), 20);
    QCOMPARE(media.legacyPercentForPixelSize(2000), 100);
    media.setPanel(panelWithRoles("1", 10));
    QCOMPARE(media.legacyPercentForPixelSize(64), 70);
}

// Pins the smallest valid text size: 15 pixels is refused and 16 accepted. An image needs a
// source; with no sequence attached, the name alone is enough.
void TestDGuiMedia::validity()
{
    DGuiMedia small({ { "type", "text" }, { "text", "x" }, { "textSizePx", 15 } });
    QVERIFY(!small.isValidMedia());
    DGuiMedia enough({ { "type", "text" }, { "text", "x" }, { "textSizePx", 16 } });
    QVERIFY(enough.isValidMedia());
    DGuiMedia picture({ { "type", "image" } });
    QVERIFY(!picture.isValidMedia());
    picture.setSource("a.png");
    QVERIFY(picture.isValidMedia());
}

// The number 7 and the text "2" both leave the item an image, whereas the integer 1 turns it into
// a text. An update with an unusable type therefore doesn't reset the item.
void TestDGuiMedia::unknownNumericTypeIsReadAsTag()
{
    DGuiMedia media({ { "type", "image" } });
    media.updateMedia({ { "type", 7 } });
    QCOMPARE(media.type(), C::CeMtImage);
    media.updateMedia({ { "type", "2" } });
    QCOMPARE(media.type(), C::CeMtImage);
    media.updateMedia({ { "type", 1 } });
    QCOMPARE(media.type(), C::CeMtText);
}

// A change of type discards source, segment and the external flag at once. Going back to image
// doesn't restore them, which is why the source is still empty after the second change.
void TestDGuiMedia::changingTypeClearsTheContent()
{
    DGuiMedia media({ { "type", "image" }, { "source", "a.png" }, { "segment", "2" }, { "externalMedia", true } });
    media.setType(C::CeMtText);
    QVERIFY(media.source().isEmpty());
    QVERIFY(media.segment().isEmpty());
    QVERIFY(!media.isExternalMedia());
    media.setType(C::CeMtImage);
    QVERIFY(media.source().isEmpty());
    QCOMPARE(media.getTypeString(), QStringLiteral("image"));
}

// Among the panels of one list, the instructions role (32, letter I) must have a single holder.
// The item finds its own panel through its role "2". When it becomes a text, the first panel
// already has the instructions role, so neither panel changes.
void TestDGuiMedia::instructionsRoleStaysUnique()
{
    DGuiMedia::PanelList panels { panelWithRoles("1I"), panelWithRoles("2") };
    DGuiMedia media({ { "type", "image" }, { "source", "a.png" }, { "role", "2" } });
    media.setPanelsModel(&panels);
    QCOMPARE(media.panel(), panels.at(1));
    media.setType(C::CeMtText);
    QCOMPARE(panels.at(0)->getRoles(), (QList<int> { 1, 32 }));
    QCOMPARE(panels.at(1)->getRoles(), (QList<int> { 2 }));

    // Without an instructions panel the item's own panel takes the role.
    panels[0]->setRole(C::CePrInstructions, false);
    DGuiMedia other({ { "type", "image" }, { "source", "a.png" }, { "role", "1" } });
    other.setPanelsModel(&panels);
    other.setType(C::CeMtText);
    QVERIFY(panels.at(0)->hasRole(C::CePrInstructions));
    // And loses it when it stops being a text.
    other.setType(C::CeMtImage);
    QVERIFY(!panels.at(0)->hasRole(C::CePrInstructions));
}

// Type and panel influence each other. Attaching an instructions panel turns the image into a text
// and clears its source; taking the role from the panel later is relayed as a panel change but
// leaves the type alone; a null panel empties the item.
void TestDGuiMedia::typeFollowsThePanel()
{
    DGuiMedia media({ { "type", "image" }, { "source", "a.png" } });
    QSignalSpy panelSpy(&media, &DGuiMedia::sigPanelChanged);
    const auto instructions = panelWithRoles("2I");
    media.setPanel(instructions);
    QCOMPARE(media.type(), C::CeMtText);
    QVERIFY(media.source().isEmpty());
    QCOMPARE(panelSpy.count(), 1);

    instructions->setRole(C::CePrInstructions, false);
    QCOMPARE(media.type(), C::CeMtText);
    QCOMPARE(panelSpy.count(), 2);

    media.setPanel(QSharedPointer<DMediaPanel>());
    QCOMPARE(media.type(), C::CeMtEmpty);

    // A dropped panel no longer reaches the item.
    media.setPanel(instructions);
    media.resetPanel();
    // Counted after the reset, so that signals raised by attaching and resetting don't hide one
    // coming from the dropped panel.
    const int before = panelSpy.count();
    instructions->setOpacity(5);
    QCOMPARE(panelSpy.count(), before);
}

// The stored 40 is a percentage and the new 40 is in pixels, so equal numbers still mean a change:
// the legacy flag falls and is signalled once. Setting 40 again in the pixel format is silent.
void TestDGuiMedia::settingTheStoredSizeEndsTheLegacyFormat()
{
    DGuiMedia media({ { "type", "text" }, { "text", "x" }, { "size", 40 } });
    QSignalSpy legacySpy(&media, &DGuiMedia::sigLegacyTextSizeChanged);
    media.setTextSize(40);
    QVERIFY(!media.isLegacyTextSize());
    QCOMPARE(media.textSize(), 40);
    QCOMPARE(legacySpy.count(), 1);
    QSignalSpy mediaSpy(&media, &DGuiMedia::sigMediaChanged);
    media.setTextSize(40);
    QCOMPARE(mediaSpy.count(), 0);
}

// A source is looked up in the media directory of the item's sequence, and the srcUrl property
// returns the same URL as the method.
void TestDGuiMedia::sourceUrlInTheSequenceMediaDirectory()
{
    DGuiMedia media({ { "type", "image" }, { "source", "a.png" } }, &m_sequence);
    QCOMPARE(media.getSourceUrl(), QUrl::fromLocalFile(QDir(m_mediaDir).absoluteFilePath("a.png")));
    QCOMPARE(media.property("srcUrl").toUrl(), media.getSourceUrl());

    StationTest::LogCapture log;
    media.setSource("missing.png");
    QVERIFY(media.getSourceUrl().isEmpty());
    QVERIFY(media.getSourceUrl().isEmpty());
    // Two calls give two log lines, so a failed lookup is repeated and not remembered. The empty
    // source below adds none: no source is not an error.
    QCOMPARE(log.count("ERROR: Failure to find in the media sequence folder the file : \"missing.png\""), 2);
    media.setSource(QString());
    QVERIFY(media.getSourceUrl().isEmpty());
    QCOMPARE(log.count("ERROR: Failure to find"), 2);
}

// All three sources exist on disk but must be refused: one climbs out by its path, one by
// following a link, and "." is a folder.
void TestDGuiMedia::sourceUrlCannotLeaveTheMediaDirectory_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("parent folder") << "../outside.png";
    QTest::newRow("link out") << "link.png";
    QTest::newRow("the folder itself") << ".";
}

void TestDGuiMedia::sourceUrlCannotLeaveTheMediaDirectory()
{
    QFETCH(QString, source);
    const QString outside = QDir(m_mediaDir + "/..").absoluteFilePath("outside.png");
    // The rows share these files. The first row writes the picture, and the later ones find it.
    QVERIFY(QFile::exists(outside) || writePicture(outside));
    // The result is ignored on purpose here, since from the second row on the link exists already
    // and the call fails.
    QFile::link(outside, QDir(m_mediaDir).filePath("link.png"));
    // Makes sure the source exists, so that the empty URL comes from the refusal and not from a
    // missing file.
    QVERIFY(QFileInfo::exists(QDir(m_mediaDir).filePath(source)));

    StationTest::LogCapture log;
    DGuiMedia media({ { "type", "image" }, { "source", source } }, &m_sequence);
    QVERIFY(media.getSourceUrl().isEmpty());
    QCOMPARE(log.count("ERROR: Failure to find in the media sequence folder the file :"), 1);
}

// Without a sequence the working directory takes the place of the media directory, and the same
// limit applies: here.png in "run" is found, ../above.png beside "run" is refused.
void TestDGuiMedia::sourceUrlWithoutSequenceStaysInTheWorkingDirectory()
{
    QTemporaryDir workingDir;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workingDir.path()));
    QVERIFY(QDir().mkdir("run"));
    QVERIFY(QDir::setCurrent(workingDir.filePath("run")));
    QVERIFY(writePicture("here.png"));
    QVERIFY(writePicture("../above.png"));

    StationTest::LogCapture log;
    DGuiMedia media({ { "type", "image" }, { "source", "here.png" } });
    // Both URLs are taken while "run" is the working directory, and compared after the old one is
    // restored, so a failing comparison can't leave the following tests in the temporary folder.
    const QUrl url = media.getSourceUrl();
    DGuiMedia escaping({ { "type", "image" }, { "source", "../above.png" } });
    const QUrl escaped = escaping.getSourceUrl();
    QDir::setCurrent(previous);

    QCOMPARE(url, QUrl::fromLocalFile(QDir(workingDir.filePath("run")).absoluteFilePath("here.png")));
    QVERIFY(escaped.isEmpty());
    QVERIFY(log.contains("VERBOSE: No parent Sequence available -------------"));
}

// Without a panel the getters return -1 or an empty rectangle, and the setters have no effect.
void TestDGuiMedia::panelValuesWithoutPanel()
{
    DGuiMedia media;
    QCOMPARE(media.x(), -1);
    QCOMPARE(media.width(), -1);
    QCOMPARE(media.opacity(), -1);
    QCOMPARE(media.frame(), QRect(0, 0, 0, 0));
    media.setX(5);
    media.setOpacity(50);
    QCOMPARE(media.x(), -1);
    QCOMPARE(media.opacity(), -1);

    const auto panel = panelWithRoles("1");
    media.setPanel(panel);
    media.setX(20);
    QCOMPARE(panel->x(), 20);
    // Moving x keeps the right edge in place: the panel spans 0 to 100, so x = 20 leaves a width
    // of 80.
    QCOMPARE(media.width(), 80);
}

// The older form has the text under "instructions" and the rest in a nested "media" map. Both are
// read into one item, so an image can hold a text as well. An unknown key such as zoom is logged
// and passed over; a "media" value that isn't a map is an error and leaves the item empty.
void TestDGuiMedia::olderFormMap()
{
    StationTest::LogCapture log;
    DGuiMedia media({ { "instructions", "Fit the cover" },
                      { "media", QVariantMap { { "type", "image" }, { "source", "a.png" }, { "zoom", 2 } } } });
    QCOMPARE(media.type(), C::CeMtImage);
    QCOMPARE(media.getText(), QStringLiteral("Fit the cover"));
    QCOMPARE(media.source(), QStringLiteral("a.png"));
    QCOMPARE(log.count("WARNING: Unmanaged key in media section : \"zoom\" , value = QVariant(int, 2)"), 1);

    DGuiMedia bad({ { "media", "picture.png" } });
    QCOMPARE(log.count("ERROR: Bad format for media section"), 1);
    QCOMPARE(bad.type(), C::CeMtEmpty);
}

// fromMap returns null for an empty map and for one without a type. A copy takes over content,
// panel and sequence, the last seen from its equal URL, but not the step parameters or the object
// name.
void TestDGuiMedia::factories()
{
    StationTest::LogCapture log;
    QVERIFY(DGuiMedia::fromMap(QVariantMap(), nullptr, nullptr).isNull());
    QVERIFY(DGuiMedia::fromMap({ { "source", "a.png" } }, nullptr, nullptr).isNull());
    QCOMPARE(log.count("ERROR: Unconsistant media data : \"MAP({source = a.png})\""), 1);

    DGuiMedia::PanelList panels { panelWithRoles("1T") };
    const auto media =
        DGuiMedia::fromMap({ { "type", "image" }, { "source", "a.png" }, { "role", "T" }, { "id", "7" } }, &panels,
                           &m_sequence);
    QCOMPARE(media->panel(), panels.at(0));
    QCOMPARE(media->objectName(), QStringLiteral("Media7"));
    media->setStepParameters({ { "n", 1 } });
    const auto copy = media->clone();
    const auto other = DGuiMedia::createFromOther(media);
    // The items are held by shared pointers. C++ ownership keeps the QML engine from deleting them
    // as well.
    for (const auto &item : { media, copy, other })
        QCOMPARE(QQmlEngine::objectOwnership(item.data()), QQmlEngine::CppOwnership);
    QCOMPARE(copy->toJson(), media->toJson());
    QCOMPARE(copy->panel(), media->panel());
    QVERIFY(copy->stepParameters().isEmpty());
    QVERIFY(copy->objectName().isEmpty());
    QCOMPARE(copy->getSourceUrl(), media->getSourceUrl());
}

// The status follows the picture behind the source and is signalled when it changes: gone.png sets
// it, a.png clears it, which makes two signals. A missing file raises no third one.
void TestDGuiMedia::externalMediaStatus()
{
    DGuiMedia media({ { "type", "image" }, { "source", "gone.png" } }, &m_sequence);
    QSignalSpy spy(&media, &DGuiMedia::sigExternalMediaStatusChanged);
    media.checkExternalMediaStatus();
    QVERIFY(media.isNonAvailableExternalMedia());
    media.setSource("a.png");
    media.checkExternalMediaStatus();
    QVERIFY(!media.isNonAvailableExternalMedia());
    QCOMPARE(spy.count(), 2);
    media.setSource("missing.png");
    media.checkExternalMediaStatus();
    QCOMPARE(spy.count(), 2);
}

// The test class is declared in a source file, so the moc output must be included below; without
// it the meta-object would be undefined when linking.
QTEST_MAIN(TestDGuiMedia)
#include "tst_d_gui_media.moc"
