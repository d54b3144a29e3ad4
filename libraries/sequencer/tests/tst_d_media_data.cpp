/*
 * Drives DMediaData through the life of a step's media: reading step maps in the current and older
 * forms, laying out panels by template, showing the media of the step and its current action,
 * answering queries and writing the "mediaData" object back. Builders in the anonymous namespace
 * make the input maps, and two readers turn the shown panels and media into plain lists for
 * comparison. initTestCase runs before the other slots and fills the media directory of a
 * temporary project, which the slots that need a Sequence or files share. Faulty input is checked
 * by counting captured log lines next to the returned pointer or the kept state.
 */
#include <sequencer/media/d_media_data.h>
#include <pdfdoclib/d_pdf_document.h>
#include <sequencer/model/sequence.h>

#include <test_support/log_capture.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using C = DMediaConstants;

namespace {

// Returns false when the directory is missing or the format cannot be written, so callers wrap it
// in QVERIFY.
bool writePicture(const QString &path, const char *format = "png", QSize size = QSize(400, 300))
{
    QImage image(size, QImage::Format_RGB32);
    // A QImage of a given size starts with undefined pixels, so it is filled before it is written.
    image.fill(Qt::darkCyan);
    return QImageWriter(path, format).write(image);
}

// The defaults cover the whole zone, measured in hundredths. "roles" takes several tags in one
// string, such as "2I".
QVariantMap panelMap(const QString &roles, int x = 0, int y = 0, int width = 100, int height = 100)
{
    return { { "x", x }, { "y", y }, { "width", width }, { "height", height }, { "roles", roles } };
}

// A media item is bound by a single tag under "role", whereas a panel lists its tags under
// "roles".
QVariantMap picture(const QString &source, const QString &role)
{
    return { { "type", "image" }, { "source", source }, { "role", role } };
}

// "textSizePx" makes this a text in the newer size format; a text with only "size" counts as
// legacy, see legacyTextSizes.
QVariantMap text(const QString &value, const QString &role)
{
    return { { "type", "text" }, { "text", value }, { "textSizePx", 48 }, { "role", role } };
}

// The current form is recognised by its "panels" key. Tests that need "sepV" or "actions" insert
// them into the result as siblings of these keys.
QVariantMap current(const QString &displayTemplate, const QVariantList &panels, const QVariantList &stepMedia)
{
    return { { "template", displayTemplate }, { "panels", panels }, { "stepMedia", stepMedia } };
}

QList<QRect> shownFrames(DMediaData &data)
{
    QList<QRect> frames;
    for (const auto &panel : data.displayedPanels()->m_items)
        frames.append(panel->frame());
    return frames;
}

// Gives raw texts with their placeholders still in place, and sources for the other media, so that
// one list describes what is on show.
QStringList shownSources(DMediaData &data)
{
    QStringList sources;
    for (const auto &media : data.displayedMedia()->m_items)
        sources.append(media->isTextOnly() ? media->rawText() : media->source());
    return sources;
}

// Hands the shown models of a media data to QML the way an invokable of a holder would.
class ShownModels : public QObject
{
    Q_OBJECT
public:
    explicit ShownModels(DMediaData *data)
        : m_data(data)
    {
    }
    // QML takes over an object without a parent that an invokable returns, unless its ownership
    // was set before. That makes this class the hard case for the two shown models.
    Q_INVOKABLE QObject *media() const { return m_data->displayedMedia(); }
    Q_INVOKABLE QObject *panels() const { return m_data->displayedPanels(); }

private:
    // Borrowed, not owned: the media data has to outlive this object.
    DMediaData *m_data;
};

} // namespace

class TestDMediaData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // The "mediaData" object and the layout.
    void freshObjectWritesTemplateNone();
    void currentFormLoadsAndWritesBack();
    void writesTheMediaDataObject();
    void mapWithoutPanelsIsRejected();
    void firstPanelForASlotWins();
    void templatesLayOutThePanels();
    void templateSlotsBeyondThePanelCountShowNothing();
    void laterStepItemOfARoleIsShown();
    void currentActionShowsItsMedia();
    void directFields();
    void actionItems();
    void copiesAndCommits();
    void itemsOutlivingTheMediaDataForgetItsPanels();
    void committedItemsOutliveTheEditorsCopy();

    // Reading step maps.
    void oldestFormGivesTwoPanels();
    void oldestFormWithOnlyAPicture();
    void stepWithoutMediaGivesNothing();
    void olderMediaDataWithTooManyMedia();
    void olderMediaDataDropsInvalidItems();
    void faultyElementsAreLoggedWithTheirContext();
    void mediaOfActionsOnly();
    void loadFromJsonLoadsIntoTheSameObject();
    void pluginReadsWithoutSequence();

    // Queries.
    void nothingShownAnswersEmpty();
    void targetAndInstructionsFollowThePanelRoles();
    void instructionsPlaceholders();
    void stepParametersReachTheItems();
    void targetUrlInTheMediaDirectory();
    void targetUrlCannotLeaveTheMediaDirectory();
    void templatedPanels();
    void legacyTextSizes();

    void objectsHandedToQmlSurviveGarbageCollection();

private:
    // Declared before the sequence and so destroyed after it, which keeps the directory in place
    // as long as the sequence exists.
    QTemporaryDir m_sequencesDir;
    Sequence m_sequence;
    QString m_mediaDir;
};

void TestDMediaData::initTestCase()
{
    QVERIFY(m_sequencesDir.isValid());
    // The sequence needs its project before it is asked for the media directory, which the
    // pictures are then written into.
    m_sequence.newProject(m_sequencesDir.path());
    m_mediaDir = m_sequence.unpackedMediaDirectoryPath();
    QVERIFY(QDir().mkpath(m_mediaDir));
    QVERIFY(writePicture(QDir(m_mediaDir).filePath("a.png")));
    QVERIFY(writePicture(QDir(m_mediaDir).filePath("wide.jpg"), "jpeg", QSize(4000, 1000)));
    // Lies next to the media directory and really exists, so that
    // targetUrlCannotLeaveTheMediaDirectory fails on the location and not on a missing file.
    QVERIFY(writePicture(QDir(m_mediaDir).filePath("../outside.png")));
}

void TestDMediaData::freshObjectWritesTemplateNone()
{
    DMediaData data;
    QJsonObject step;
    data.setToSequenceStepObject(step);
    // An untouched object writes its template only: no panels, no step media and no separators.
    QCOMPARE(step, (QJsonObject { { "mediaData", QJsonObject { { "template", "none" } } } }));
    QVERIFY(!data.hasMedia());
    // The list has one slot per panel destination, three for templates plus actions and
    // instructions. An unused slot holds a null pointer.
    QCOMPARE(data.panels().size(), 5);
}

void TestDMediaData::currentFormLoadsAndWritesBack()
{
    DMediaData data(&m_sequence);
    QVariantMap map = current("twoRows", { panelMap("1"), panelMap("2I") },
                              { picture("a.png", "1"), text("Tighten", "I") });
    // The template replaces the frames given in the map: with the separator at 70 the first row is
    // 70 high and the second begins at 70 with the remaining 30.
    map.insert("sepV", 70);
    data.loadFromMap(map);
    QVERIFY(data.panels().at(C::CePdFirstPanel));
    QVERIFY(data.panels().at(C::CePdSecondPanel));
    QCOMPARE(shownFrames(data), (QList<QRect> { QRect(0, 0, 100, 70), QRect(0, 70, 100, 30) }));
    QCOMPARE(shownSources(data), (QStringList { "a.png", "Tighten" }));
    QVERIFY(data.hasMedia());

    const QJsonObject written = data.toJson();
    QCOMPARE(written.value("sepV").toInt(), 70);
    // Two rows have no use for the horizontal separator. It stays at the "unavailable" value and
    // is therefore not written.
    QVERIFY(!written.contains("sepH"));
    QCOMPARE(written.value("template").toString(), QStringLiteral("twoRows"));
    QCOMPARE(written.value("panels").toArray().size(), 2);
    QCOMPARE(written.value("panels").toArray().at(1).toObject().value("roles").toString(), QStringLiteral("2I"));
    QCOMPARE(written.value("stepMedia").toArray().at(0).toObject().value("source").toString(), QStringLiteral("a.png"));

    // What was written reads back to the same layout.
    DMediaData again(&m_sequence);
    again.loadFromMap(written.toVariantMap());
    // Writing, reading and writing again has to give the same object, or a step would change each
    // time it is saved.
    QCOMPARE(again.toJson(), written);
}

// The object the running step and the step plug-ins read back: its keys exactly.
void TestDMediaData::writesTheMediaDataObject()
{
    DMediaData data(&m_sequence);
    // The text has blanks around it on purpose: it is written back trimmed, as "Tighten".
    QVariantMap map = current("twoRows", { panelMap("1T"), panelMap("2I"), panelMap("3") },
                              { picture("a.png", "1"), text("  Tighten  ", "I"), picture("c.png", "3") });
    map.insert("sepV", 85);
    map.insert("actions", QVariantMap { { "act1", QVariantMap { { "media", picture("act.png", "A") } } } });
    data.loadFromMap(map);

    // Other keys of the step stay untouched, and an earlier "mediaData", whatever its type, is
    // replaced.
    QJsonObject step { { "type", "message" }, { "mediaData", "earlier" } };
    data.setToSequenceStepObject(step);
    const QJsonObject shownPanel1 { { "x", 0 }, { "y", 0 }, { "width", 100 }, { "height", 85 }, { "roles", "1T" } };
    // The row is 100 - 85 = 15 high, which is 135 px of a 900 px zone. 48 / 135 is 35.6 %, hence
    // the 36 and then the "size" of 40 below.
    const QJsonObject shownPanel2 { { "x", 0 }, { "y", 85 }, { "width", 100 }, { "height", 15 }, { "roles", "2I" } };
    const QJsonObject picture1 { { "type", "image" }, { "source", "a.png" }, { "externalMedia", false }, { "role", "1" } };
    // 48 px in a panel 15 hundredths of a 900 px zone high is 36 %, written in steps of 10.
    const QJsonObject instructions { { "type", "text" }, { "text", "Tighten" }, { "textSizePx", 48 }, { "size", 40 },
                                     { "dark", false },  { "role", "I" } };
    // The picture of the hidden third panel is still written, so it comes back when a template
    // with three panels is chosen later.
    const QJsonObject picture3 { { "type", "image" }, { "source", "c.png" }, { "externalMedia", false }, { "role", "3" } };
    // The third panel shows nothing with two rows, so it is not written; the actions are written by the actions.
    const QJsonObject expected { { "type", "message" },
                                 { "mediaData",
                                   QJsonObject { { "panels", QJsonArray { shownPanel1, shownPanel2 } },
                                                 { "sepV", 85 },
                                                 { "stepMedia", QJsonArray { picture1, instructions, picture3 } },
                                                 { "template", "twoRows" } } } };
    QCOMPARE(step, expected);

    // A step item that is not valid yet (an empty target) is shown but not written.
    DMediaData direct;
    // This panel carries "opacity", while the two above, loaded from maps without that key, are
    // written without it.
    direct.addDirectTargetMedia();
    const QJsonObject fullPanel { { "x", 0 }, { "y", 0 }, { "width", 100 }, { "height", 100 }, { "opacity", 100 },
                                  { "roles", "1T" } };
    QCOMPARE(direct.toJson(), (QJsonObject { { "panels", QJsonArray { fullPanel } },
                                             { "stepMedia", QJsonArray() },
                                             { "template", "full" } }));

    DMediaData columns;
    columns.loadFromMap(current("none", { panelMap("1"), panelMap("2") }, {}));
    columns.updateTemplate(C::CeMdtOneColumnLeft, 30, 60);
    // Without any step item neither "panels" nor "stepMedia" is written although two panels are
    // loaded. The item above, not valid as it was, was enough for both keys.
    QCOMPARE(columns.toJson(), (QJsonObject { { "sepH", 30 }, { "sepV", 60 }, { "template", "oneColumnLeft" } }));
}

void TestDMediaData::mapWithoutPanelsIsRejected()
{
    StationTest::LogCapture log;
    DMediaData data;
    // Nothing is loaded in part: the template stays at none and the picture is dropped, although
    // both were given.
    data.loadFromMap({ { "template", "full" }, { "stepMedia", QVariantList { picture("a.png", "1") } } });
    QCOMPARE(log.count("ERROR: Invalid media data format :"), 1);
    QCOMPARE(data.displayTemplate(), C::CeMdtNone);
    QVERIFY(data.stepMedia().isEmpty());
    for (const auto &panel : data.panels())
        QVERIFY(!panel);
}

void TestDMediaData::firstPanelForASlotWins()
{
    StationTest::LogCapture log;
    DMediaData data;
    // The slot for role 1 is claimed twice and keeps the first panel. "AI" goes to the action slot
    // and serves the instructions too, so the later "I" panel is dropped.
    data.loadFromMap(current("none", { panelMap("1", 0, 0, 50, 50), panelMap("1"), panelMap("AI"), panelMap("I") }, {}));
    QCOMPARE(data.panels().at(C::CePdFirstPanel)->width(), 0); // placed, then cleared by template none
    QVERIFY(data.panels().at(C::CePdActionPanel));
    QCOMPARE(data.panels().at(C::CePdActionPanel)->getRoles(), (QList<int> { 16, 32 }));
    QVERIFY(!data.panels().at(C::CePdInstructionsPanel));
    // The answer is a slot number, here 3, and _CePdNbr when no panel has the role.
    QCOMPARE(data.getAvailablePanelWithRole(C::CePrInstructions), int(C::CePdActionPanel));
    QCOMPARE(data.getAvailablePanelWithRole(C::CePrTarget), int(C::_CePdNbr));

    // Loading again into the same object leaves the first slot with role 1, while the fresh object
    // below takes the target panel, role 64, into that slot.
    data.loadFromMap(current("full", { panelMap("T") }, {}));
    QCOMPARE(data.panels().at(C::CePdFirstPanel)->getRoles(), (QList<int> { 1 }));

    DMediaData targetOnly;
    targetOnly.loadFromMap(current("full", { panelMap("T") }, {}));
    QCOMPARE(targetOnly.panels().at(C::CePdFirstPanel)->getRoles(), (QList<int> { 64 }));

    // Three faulty entries: a width of 0, a string in place of a map, and a panel without roles.
    // The first and third are logged with their position counted from 1, and the string is passed
    // over silently, hence two lines in total.
    data.loadFromMap(current("full", { panelMap("1", 0, 0, 0, 10), QVariant("panel"), panelMap("") }, {}));
    QCOMPARE(log.count("ERROR: Panel \"1 / 3\" is not valid to load it"), 1);
    QCOMPARE(log.count("ERROR: Panel \"3 / 3\" is not valid to load it"), 1);
    QCOMPARE(log.count("ERROR: Panel"), 2);
}

void TestDMediaData::templatesLayOutThePanels()
{
    DMediaData data;
    data.loadFromMap(current("none", { panelMap("1"), panelMap("2"), panelMap("3"), panelMap("A", 90, 90, 10, 10) }, {}));
    const auto frameOf = [&data](int slot) { return data.panels().at(slot)->frame(); };

    // "left" is not a number, so the separator falls back to 50. Two columns have no vertical
    // separator, so the 95 is dropped and sepV reads -1000.
    data.updateTemplate(C::CeMdtTwoColumns, "left", 95);
    QCOMPARE(frameOf(0), QRect(0, 0, 50, 100));
    QCOMPARE(frameOf(1), QRect(50, 0, 50, 100));
    // A panel beyond the template's count stays in its slot with an empty frame, so a later
    // template can use it again.
    QCOMPARE(frameOf(2), QRect(0, 0, 0, 0));
    QCOMPARE(data.sepH(), 50);
    QCOMPARE(data.sepV(), -1000);

    // 95 is limited to 90. The left column, 30 wide, is split at 90 into the first and third
    // panel, and the second panel takes the remaining 70 at full height.
    data.updateTemplate(C::CeMdtOneColumnRight, 30, 95);
    QCOMPARE(frameOf(0), QRect(0, 0, 30, 90));
    QCOMPARE(frameOf(1), QRect(30, 0, 70, 100));
    QCOMPARE(frameOf(2), QRect(0, 90, 30, 10));
    // The action panel lies outside the template and keeps the frame it was loaded with.
    QCOMPARE(frameOf(3), QRect(90, 90, 10, 10));
    QCOMPARE(data.sepH(), 30);
    QCOMPARE(data.sepV(), 90);

    // The lower row starts at 60 and is 40 high; the horizontal separator splits it into 40 and
    // 60. The first panel takes the row above.
    data.updateTemplate(C::CeMdtOneRowOnTop, 40, 60);
    QCOMPARE(frameOf(1), QRect(0, 60, 40, 40));
    QCOMPARE(frameOf(2), QRect(40, 60, 60, 40));

    // A single panel needs no separator, so both are reset even though 30 was passed for each.
    data.updateTemplate(C::CeMdtFull, 30, 30);
    QCOMPARE(data.sepH(), -1000);
    QCOMPARE(data.sepV(), -1000);
    QCOMPARE(frameOf(0), QRect(0, 0, 100, 100));

    // A number outside the enum is stored as the template, but the frames stay as the last known
    // template left them.
    data.updateTemplate(C::EnMediaDisplayTemplate(9), 30, 30);
    QCOMPARE(frameOf(0), QRect(0, 0, 100, 100));
    QCOMPARE(int(data.displayTemplate()), 9);
    QCOMPARE(data.sepH(), -1000);
}

void TestDMediaData::templateSlotsBeyondThePanelCountShowNothing()
{
    DMediaData data;
    data.loadFromMap(current("twoRows", { panelMap("1"), panelMap("2"), panelMap("3") },
                             { picture("a.png", "1"), picture("b.png", "2"), picture("c.png", "3") }));
    // Two rows show slots 0 and 1 only, so "c.png", bound to the third panel, is loaded but not
    // shown.
    QCOMPARE(shownSources(data), (QStringList { "a.png", "b.png" }));
}

void TestDMediaData::laterStepItemOfARoleIsShown()
{
    DMediaData data;
    data.loadFromMap(current("full", { panelMap("1") }, { picture("a.png", "1"), picture("b.png", "1") }));
    // A panel shows one media. With two items of role 1 the later one in the list is shown.
    QCOMPARE(shownSources(data), QStringList { "b.png" });
}

void TestDMediaData::currentActionShowsItsMedia()
{
    DMediaData data;
    QVariantMap map = current("twoColumns", { panelMap("1T"), panelMap("2A") }, { picture("a.png", "1") });
    map.insert("actions", QVariantMap { { "act1", QVariantMap { { "media", picture("act.png", "A") } } } });
    data.loadFromMap(map);
    // The action's media is known after loading but stays hidden until its action becomes the
    // current one.
    QCOMPARE(shownSources(data), QStringList { "a.png" });

    // Connected after the load, so that only the change of action is counted.
    QSignalSpy spy(&data, &DMediaData::sigMediaChanged);
    data.updateCurrentAction("act1");
    QCOMPARE(shownSources(data), (QStringList { "a.png", "act.png" }));
    QCOMPARE(spy.count(), 1);
    // Called without an id there is no current action, and the second panel is empty again.
    data.updateCurrentAction();
    QCOMPARE(shownSources(data), QStringList { "a.png" });
}

void TestDMediaData::directFields()
{
    DMediaData data;
    // On an empty object the call has to create a text item and a panel for it. The first slot
    // gets roles 1 and 32, and the template goes from none to full.
    DGuiMedia *instructions = data.addDirectInstructions();
    QVERIFY(instructions);
    QVERIFY(instructions->isTextOnly());
    QCOMPARE(data.displayTemplate(), C::CeMdtFull);
    QCOMPARE(data.panels().at(C::CePdFirstPanel)->getRoles(), (QList<int> { 1, 32 }));
    // A second call finds the existing item and returns it instead of adding another.
    QCOMPARE(data.addDirectInstructions(), instructions);

    // The first slot is taken by the instructions, so the target goes to the second one with roles
    // 2 and 64. Two panels in use turn "full" into two rows, split at 50.
    DGuiMedia *target = data.addDirectTargetMedia();
    QVERIFY(target && target != instructions);
    QCOMPARE(data.panels().at(C::CePdSecondPanel)->getRoles(), (QList<int> { 2, 64 }));
    QCOMPARE(data.displayTemplate(), C::CeMdtTwoRows);
    QCOMPARE(data.sepV(), 50);
    QCOMPARE(data.sepH(), -1000);
    QCOMPARE(data.addDirectTargetMedia(), target);
}

void TestDMediaData::actionItems()
{
    DMediaData data;
    // Instructions may be given as a plain string; they become a text item with the instructions
    // role.
    data.addAction("a1", { { "instructions", "Hold the part" } });
    const auto first = data.getActionInstructions("a1");
    QVERIFY(first && first->isTextOnly());
    QCOMPARE(first->role(), C::CePrInstructions);
    // Adding an id again does not replace what it has: the first instructions stay, and only the
    // media, not there before, is added.
    data.addAction("a1", { { "instructions", "Other" }, { "media", picture("x.png", QString()) } });
    QCOMPARE(data.getActionInstructions("a1"), first);
    // A role that is present but empty stays undefined. Only when the key is missing, as for "a2"
    // below, does the media get the action role.
    QCOMPARE(data.getActionMedia("a1")->role(), C::CePrUndefined);
    // Instructions that are neither text nor a map give no item, but the media of the same action
    // is still taken.
    data.addAction("a2", { { "media", QVariantMap { { "type", "image" }, { "source", "m.png" } } }, { "instructions", 5 } });
    QCOMPARE(data.getActionMedia("a2")->role(), C::CePrAction);
    QVERIFY(!data.getActionInstructions("a2"));

    data.duplicateAction("a1", "a3");
    // The duplicate has items of its own with equal content, so removing "a1" below leaves "a3"
    // intact.
    QVERIFY(data.getActionInstructions("a3") != first);
    QCOMPARE(data.getActionInstructions("a3")->toJson(), first->toJson());
    data.removeAction("a1");
    // An unknown id is accepted and changes nothing.
    data.removeAction("none");
    QVERIFY(!data.getActionInstructions("a1"));
    QVERIFY(data.getActionInstructions("a3"));
}

void TestDMediaData::copiesAndCommits()
{
    DMediaData source;
    source.loadFromMap(current("full", { panelMap("1T") }, { picture("a.png", "1") }));
    DMediaData copy;
    copy.addAction("own", { { "instructions", "Mine" } });
    // A null source is accepted.
    copy.copyFrom(nullptr);
    QVERIFY(copy.stepMedia().isEmpty());
    copy.copyFrom(&source);
    QCOMPARE(copy.toJson(), source.toJson());
    // Copying from itself has to keep the content; clearing the target first would empty the
    // source as well.
    copy.copyFrom(&copy);
    QCOMPARE(copy.toJson(), source.toJson());
    // Panels are cloned and not shared, so that laying out the copy does not move the panels of
    // the source.
    QVERIFY(copy.panels().at(0) != source.panels().at(0));
    // The source has no actions, and the copy keeps the one it had before.
    QVERIFY(copy.getActionInstructions("own"));

    StationTest::LogCapture log;
    // Without a media list the call is refused as a whole: the empty panels and the template none
    // that come with it are not applied either.
    copy.updateAllMedia(DMediaData::PanelList(5), nullptr, 50, 50, C::CeMdtNone);
    QCOMPARE(log.count("DMediaData::updateAllMedia: mediaList is null"), 1);
    QCOMPARE(copy.toJson(), source.toJson());

    OLM_DGuiMedia edited;
    edited.append(DGuiMedia::fromMap(picture("wide.jpg", "2"), nullptr, nullptr));
    // The list needs its five slots, because a panel's position says which destination it has.
    DMediaData::PanelList panels(5);
    panels[1] = DMediaPanel::createFromMap(panelMap("2T"));
    // Media items hold a pointer to this list, see panelsModel(), so a commit has to fill the same
    // list rather than put another in its place.
    const DMediaData::PanelList *address = &copy.panels();
    copy.updateAllMedia(panels, &edited, 40, 50, C::CeMdtTwoColumns);
    QCOMPARE(&copy.panels(), address);
    QCOMPARE(shownSources(copy), QStringList { "wide.jpg" });
    // The separator at 40 puts the second column at x 40 with a width of 60. Slot 0 is empty and
    // adds no frame.
    QCOMPARE(shownFrames(copy), QList<QRect> { QRect(40, 0, 60, 100) });
}

void TestDMediaData::committedItemsOutliveTheEditorsCopy()
{
    DMediaData step;
    step.loadFromMap(current("twoColumns", { panelMap("1T"), panelMap("2") },
                             { picture("a.png", "1"), picture("b.png", "2") }));
    // The media editor works on a copy and commits it, then drops the copy.
    auto working = new DMediaData;
    working->copyFrom(&step);
    step.updateAllMedia(working->panels(), working->displayedMedia(), working->sepH(), working->sepV(),
                        working->displayTemplate());
    // Deleted before the checks, because items that still pointed to the copy's panel list would
    // then hold a dead pointer.
    delete working;

    QCOMPARE(step.stepMedia().size(), 2);
    // The commit has to point each item to the panel list of its new holder.
    for (const QSharedPointer<DGuiMedia> &media : step.stepMedia())
        QCOMPARE(media->panelsModel(), &step.panels());
    // Turning the second picture into a text looks for an instructions panel
    // in the step's own list: none has the role yet, so its panel takes it.
    const QSharedPointer<DGuiMedia> second = step.stepMedia().at(1);
    second->setType(C::CeMtText);
    QVERIFY(second->panel()->hasRole(C::CePrInstructions));
    // The item keeps its panel: the role is added to the second slot instead of moving the text
    // elsewhere.
    QCOMPARE(second->panel(), step.panels().at(1));
}

void TestDMediaData::itemsOutlivingTheMediaDataForgetItsPanels()
{
    auto data = new DMediaData;
    QVariantMap map = current("twoRows", { panelMap("1T"), panelMap("2") }, { picture("a.png", "1") });
    map.insert("actions", QVariantMap { { "act1", QVariantMap { { "media", picture("act.png", "2") } } } });
    data->loadFromMap(map);
    // These shared pointers keep the items alive after their media data is deleted, which is the
    // situation under test.
    const QSharedPointer<DGuiMedia> step = data->stepMedia().at(0);
    const QSharedPointer<DGuiMedia> action = data->getActionMedia("act1");
    QCOMPARE(step->panelsModel(), &data->panels());
    QCOMPARE(action->panelsModel(), &data->panels());

    delete data;
    // The destructor has to reset the pointer in the items of the step and of its actions, as both
    // kinds refer to the list.
    QVERIFY(!step->panelsModel());
    QVERIFY(!action->panelsModel());
    // A type change looks for the instructions panel: it must not reach the dead list.
    step->setType(C::CeMtText);
    // The type still changes, but with no list to search, the panel does not gain the instructions
    // role, unlike in committedItemsOutliveTheEditorsCopy.
    QVERIFY(step->isTextOnly());
    QVERIFY(!step->panel()->hasRole(C::CePrInstructions));
}

void TestDMediaData::oldestFormGivesTwoPanels()
{
    // In the oldest form the media and the instructions stand directly in the step, with no panels
    // or template. They are turned into two rows split at C_defInstrSepVPos, which is 85.
    const QVariantMap step { { "media", QVariantMap { { "type", "image" }, { "source", "a.png" } } },
                             { "instructions", "Tighten {{n}} screws" } };
    // Without a parent the caller owns the result, hence the scoped pointer.
    QScopedPointer<DMediaData> data(DMediaData::setFromSequenceStepMap(step, &m_sequence, nullptr));
    QVERIFY(data);
    QCOMPARE(data->displayTemplate(), C::CeMdtTwoRows);
    QCOMPARE(data->sepV(), 85);
    QStringList roles;
    for (const auto &panel : data->displayedPanels()->m_items)
        roles.append(C::rolesToString(panel->panelRoles()));
    QCOMPARE(roles, (QStringList { "1T", "2I" }));
    QCOMPARE(shownFrames(*data), (QList<QRect> { QRect(0, 0, 100, 85), QRect(0, 85, 100, 15) }));
    QCOMPARE(data->getTargetMediaSource(), QStringLiteral("a.png"));
    QCOMPARE(data->getInstructionsText({ { "n", 2 } }), QStringLiteral("Tighten 2 screws"));
    // A boolean parameter is shown as OK or NOK and not as true or false.
    QCOMPARE(data->getInstructionsText({ { "n", true } }), QStringLiteral("Tighten OK screws"));
    QCOMPARE(data->getInstructionsText({ { "n", false } }), QStringLiteral("Tighten NOK screws"));
    // The step names no size, so the text gets the default of 64 and counts as legacy, since
    // nothing was given in pixels.
    QCOMPARE(data->getInstructionsMedia()->textSize(), 64);
    QVERIFY(data->getInstructionsMedia()->isLegacyTextSize());
    // Set explicitly, because QML would otherwise be free to collect an object that has no parent.
    QCOMPARE(QQmlEngine::objectOwnership(data.data()), QQmlEngine::CppOwnership);
}

void TestDMediaData::oldestFormWithOnlyAPicture()
{
    const QVariantMap step { { "media", QVariantMap { { "type", "image" }, { "source", "a.png" } } } };
    QObject parent;
    // With a parent given, the parent deletes the result, so a plain pointer is enough here.
    DMediaData *data = DMediaData::setFromSequenceStepMap(step, &m_sequence, &parent);
    QVERIFY(data);
    QCOMPARE(data->parent(), &parent);
    // Without instructions there is no second row, and the picture takes the whole zone.
    QCOMPARE(data->displayTemplate(), C::CeMdtFull);
    QCOMPARE(shownFrames(*data), QList<QRect> { QRect(0, 0, 100, 100) });
    QCOMPARE(data->getTargetMediaSource(), QStringLiteral("a.png"));
}

void TestDMediaData::stepWithoutMediaGivesNothing()
{
    StationTest::LogCapture log;
    // A step without media is an ordinary case: the result is null and nothing is logged. The same
    // goes for actions that have only an id.
    QVERIFY(!DMediaData::setFromSequenceStepMap({ { "type", "tightening" }, { "label", "T1" } }, nullptr, nullptr));
    QVERIFY(!DMediaData::setFromSequenceStepMap({ { "actions", QVariantList { QVariantMap { { "id", "a" } } } } },
                                                nullptr, nullptr));
    QVERIFY(log.lines().isEmpty());
}

void TestDMediaData::olderMediaDataWithTooManyMedia()
{
    StationTest::LogCapture log;
    // "mediaData" without "panels" is an older form, in which media are given panels one by one.
    // Four items do not fit the three template panels, so the whole object is refused.
    const QVariantMap mediaData { { "stepMedia", QVariantList { picture("a.png", "1"), picture("b.png", "2"),
                                                                picture("c.png", "3"), text("d", "") } } };
    QVERIFY(!DMediaData::setFromSequenceStepMap({ { "mediaData", mediaData } }, nullptr, nullptr));
    QCOMPARE(log.count("ERROR: Invalid media data"), 1);
    // Tells this refusal from the one in mapWithoutPanelsIsRejected, whose message continues with
    // "format".
    QCOMPARE(log.count("ERROR: Invalid media data format"), 0);
}

void TestDMediaData::olderMediaDataDropsInvalidItems()
{
    StationTest::LogCapture log;
    // Dropping the empty text leaves one item, so the result is "full" and not the three-panel
    // template in the map. The remaining item has no role of its own and gets the first step role.
    const QVariantMap mediaData { { "template", "oneRowOnTop" },
                                  { "stepMedia", QVariantList { QVariantMap { { "type", "image" }, { "source", "a.png" } },
                                                                QVariantMap { { "type", "text" }, { "text", "" } } } },
                                  { "instructions", QVariantMap { { "type", "image" }, { "source", "x.png" } } } };
    QScopedPointer<DMediaData> data(DMediaData::setFromSequenceStepMap({ { "mediaData", mediaData } }, nullptr, nullptr));
    QVERIFY(data);
    QCOMPARE(data->displayTemplate(), C::CeMdtFull);
    QCOMPARE(data->stepMedia().size(), 1);
    QCOMPARE(data->stepMedia().at(0)->role(), C::CePrStep1);
    QCOMPARE(log.count("ERROR: Step instructions : Invalid instructions media type : \"image\""), 1);
    // One line in total: the instructions of the wrong type are reported, the empty text is
    // dropped silently.
    QCOMPARE(log.lines().size(), 1);
}

void TestDMediaData::faultyElementsAreLoggedWithTheirContext()
{
    StationTest::LogCapture log;
    // A string in place of the map is reported by its type name, and since the step has nothing
    // else to show, the result is null.
    QVERIFY(!DMediaData::setFromSequenceStepMap({ { "mediaData", "picture.png" } }, nullptr, nullptr));
    QCOMPARE(log.count("ERROR: Unmanaged media data format : QString"), 1);

    const QVariantList actions { QVariantMap { { "instructions", "no id" } },
                                 QVariantMap { { "id", "a2" }, { "instructions", "Press" } }, QVariant(3) };
    QScopedPointer<DMediaData> data(
        DMediaData::setFromSequenceStepMap({ { "mediaData", "x" }, { "actions", actions } }, nullptr, nullptr));
    // One usable action is enough for a result, although the media data and two of the three
    // actions are faulty. Each fault is logged with its position, counted from 1.
    QVERIFY(data);
    QCOMPARE(log.count("ERROR: Action 1 / 3 : No ID available"), 1);
    QCOMPARE(log.count("ERROR: Action 3 / 3 : Unmanaged media data format : int"), 1);
    QVERIFY(data->getActionInstructions("a2"));
    QCOMPARE(data->getActionInstructions("a2")->role(), C::CePrInstructions);

    QVERIFY(!DMediaData::setFromSequenceStepMap({ { "media", QVariantMap { { "source", "a.png" } } } }, nullptr,
                                                nullptr));
    // A source alone does not say how to show it, so media without a type are refused.
    QCOMPARE(log.count("ERROR: Step media : No media type defined"), 1);
}

void TestDMediaData::mediaOfActionsOnly()
{
    const QVariantList actions { QVariantMap { { "id", "a1" }, { "media", QVariantMap { { "type", "image" },
                                                                                      { "source", "a.png" } } } } };
    QScopedPointer<DMediaData> data(DMediaData::setFromSequenceStepMap({ { "actions", actions } }, nullptr, nullptr));
    QVERIFY(data);
    QCOMPARE(data->displayTemplate(), C::CeMdtFull);
    // One panel takes the roles 1, A and T, so the media of an action appears in it and also
    // counts as the target.
    QCOMPARE(C::rolesToString(data->panels().at(0)->panelRoles()), QStringLiteral("1AT"));
    QVERIFY(data->displayedMedia()->m_items.isEmpty());
    // Only now is there something to show: before this call no action is current and the step has
    // no media itself.
    data->updateCurrentAction("a1");
    QCOMPARE(data->getTargetMediaSource(), QStringLiteral("a.png"));

    const QVariantList withInstructions { QVariantMap { { "id", "a1" }, { "instructions", "Go" },
                                                        { "media", QVariantMap { { "type", "image" },
                                                                                 { "source", "a.png" } } } } };
    data.reset(DMediaData::setFromSequenceStepMap({ { "actions", withInstructions } }, nullptr, nullptr));
    // An action with its own instructions needs the second row, laid out as in the oldest form of
    // a step.
    QCOMPARE(data->displayTemplate(), C::CeMdtTwoRows);
    QCOMPARE(data->sepV(), 85);
    QCOMPARE(C::rolesToString(data->panels().at(1)->panelRoles()), QStringLiteral("2I"));
    // In a current-form step an action's media without role get the first step role.
    data.reset(DMediaData::setFromSequenceStepMap(
        { { "mediaData", current("full", { panelMap("1") }, {}) }, { "actions", actions } }, nullptr, nullptr));
    QCOMPARE(data->getActionMedia("a1")->role(), C::CePrStep1);
}

void TestDMediaData::loadFromJsonLoadsIntoTheSameObject()
{
    DMediaData data(&m_sequence);
    data.loadFromMap(current("full", { panelMap("1T") }, { picture("a.png", "1") }));
    const QJsonObject before = data.toJson();
    // A node without any media leaves the object as it was instead of emptying it.
    data.loadFromJson(QJsonObject { { "type", "message" } });
    QCOMPARE(data.toJson(), before);

    QJsonObject node { { "media", QJsonObject { { "type", "image" }, { "source", "wide.jpg" } } },
                       { "instructions", "Check" } };
    const int childCount = data.children().size();
    data.loadFromJson(node);
    // The content is taken over into this object; nothing created while reading may stay behind as
    // a child.
    QCOMPARE(data.children().size(), childCount);
    QCOMPARE(data.displayTemplate(), C::CeMdtTwoRows);
    QCOMPARE(data.getTargetMediaSource(), QStringLiteral("wide.jpg"));
}

void TestDMediaData::pluginReadsWithoutSequence()
{
    const QVariantMap mediaData = current("full", { panelMap("1T") }, { picture("a.png", "1") });
    QScopedPointer<DMediaData> data(DMediaData::setFromSequenceStepMap({ { "mediaData", mediaData } }, nullptr, nullptr));
    QVERIFY(data);
    QVERIFY(!data->sequence());
    // A plug-in has no Sequence to pass. The source is the text from the map and can be read
    // without one; only the URL depends on a media directory.
    QCOMPARE(data->getTargetMediaSource(), QStringLiteral("a.png"));
}

void TestDMediaData::nothingShownAnswersEmpty()
{
    StationTest::LogCapture log;
    DMediaData data;
    // -1 means that no shown item belongs to a panel with the role.
    QCOMPARE(data.getModelIndexWithRole(C::CePrTarget), -1);
    QVERIFY(data.getTargetMediaSource().isEmpty());
    QVERIFY(data.getTargetMediaUrl().isEmpty());
    QVERIFY(data.getInstructionsText({ { "n", 1 } }).isEmpty());
    QVERIFY(!data.getInstructionsMedia());
    // Asking an empty object is normal use, so the queries must not log anything.
    QVERIFY(log.lines().isEmpty());
}

void TestDMediaData::targetAndInstructionsFollowThePanelRoles()
{
    DMediaData data;
    // The type may be given as a number, here 3 for CeMtVideo.
    data.loadFromMap(current("twoRows", { panelMap("1T"), panelMap("2I") },
                             { QVariantMap { { "type", 3 }, { "source", "clip.mp4" }, { "role", "1" } },
                               picture("x.png", "I") }));
    QVERIFY(!data.getTargetMedia());
    QVERIFY(data.getTargetMediaSource().isEmpty());
    // The video is shown in the target panel, so the index is 0, yet it is no target media:
    // getTargetMedia gives null for it, as it does for a text below.
    QCOMPARE(data.getModelIndexWithRole(C::CePrTarget), 0);
    // A picture bound to the instructions panel becomes a text, and an empty one.
    QVERIFY(data.getInstructionsText().isEmpty());

    data.loadFromMap(current("twoRows", { panelMap("1T"), panelMap("2I") },
                             { text("On target", "1"), text("Read me", "I") }));
    QVERIFY(!data.getTargetMedia());
    QCOMPARE(data.getInstructionsMedia()->rawText(), QStringLiteral("Read me"));

    DMediaData pictures;
    pictures.loadFromMap(current("full", { panelMap("1T") }, { picture("a.png", "1") }));
    QCOMPARE(pictures.getTargetMedia()->source(), QStringLiteral("a.png"));
    QCOMPARE(pictures.property("targetMediaSource").toString(), QStringLiteral("a.png"));
    // No panel has the instructions role, so the answer is null even though a media is shown.
    QVERIFY(!pictures.getInstructionsMedia());
}

void TestDMediaData::instructionsPlaceholders()
{
    DMediaData data;
    data.loadFromMap(current("full", { panelMap("1I") }, { text("{{n}} of {{total}}", "1") }));
    data.setStepParameters({ { "n", 2 }, { "total", 4 } });
    // The property takes no argument and so uses the parameters that were stored with
    // setStepParameters.
    QCOMPARE(data.property("instructionsText").toString(), QStringLiteral("2 of 4"));

    DMediaData plugin;
    plugin.loadFromMap(current("full", { panelMap("1I") }, { text("{{n}} of {{total}}", "1") }));
    // A placeholder without a value stays in the text as written.
    QCOMPARE(plugin.getInstructionsText({ { "total", 5 } }), QStringLiteral("{{n}} of 5"));
    QCOMPARE(plugin.getInstructionsText({ { "n", true }, { "total", false } }), QStringLiteral("OK of NOK"));
}

void TestDMediaData::stepParametersReachTheItems()
{
    DMediaData data;
    data.loadFromMap(current("full", { panelMap("1I") }, { text("Bolt {{id}}", "1") }));
    QSignalSpy spy(&data, &DMediaData::sigStepParametersChanged);
    data.setStepParameters({ { "id", "B7" } });
    QCOMPARE(spy.count(), 1);
    // The signal carries the new map, so a receiver need not ask for it.
    QCOMPARE(spy.at(0).at(0).toMap(), (QVariantMap { { "id", "B7" } }));
    QCOMPARE(data.getInstructionsMedia()->getText(), QStringLiteral("Bolt B7"));
    // Setting an equal map again sends no signal.
    data.setStepParameters({ { "id", "B7" } });
    QCOMPARE(spy.count(), 1);
}

void TestDMediaData::targetUrlInTheMediaDirectory()
{
    // A PDF page rendered into the media directory is a target like a picture.
    const QString pdfPath = QDir(m_sequencesDir.path()).filePath("plan.pdf");
    {
        // The inner block matters: the painter ends first and the writer then completes the file,
        // which has to happen before the document is loaded.
        QPdfWriter writer(pdfPath);
        QPainter painter(&writer);
        painter.drawText(100, 100, "page 1");
        writer.newPage();
        painter.drawText(100, 100, "page 2");
    }
    DPdfDocument pdf;
    QVERIFY(pdf.load(pdfPath));
    QCOMPARE(pdf.pageCount(), 2);
    pdf.setPageNumber(1);
    const QString page = pdf.saveToImage();
    QVERIFY(!page.isEmpty());
    const QString pageName = DPdfDocument::getFileNameWithPageNumber("plan.pdf", 1);
    // This copy serves the last check, where the media directory is made the working directory.
    QVERIFY(QFile::copy(page, QDir(m_mediaDir).filePath(pageName)));

    // On the heap, because the test deletes the sequence while the media data still refers to it.
    auto sequence = new Sequence;
    sequence->newProject(m_sequencesDir.path());
    QVERIFY(QDir().mkpath(sequence->unpackedMediaDirectoryPath()));
    // QFile::copy refuses to overwrite, so this second copy succeeds only because the two
    // sequences unpack into different directories.
    QVERIFY(QFile::copy(page, QDir(sequence->unpackedMediaDirectoryPath()).filePath(pageName)));
    DMediaData data(sequence);
    // Type 4 is CeMtPdfDoc; unlike a video it counts as a target, since its source is a picture of
    // the page.
    data.loadFromMap(current("full", { panelMap("1T") },
                             { QVariantMap { { "type", 4 }, { "source", pageName }, { "role", "1" } } }));
    QCOMPARE(data.getTargetMediaUrl(),
             QUrl::fromLocalFile(QDir(sequence->unpackedMediaDirectoryPath()).absoluteFilePath(pageName)));
    QCOMPARE(data.property("targetMediaUrl").toUrl(), data.getTargetMediaUrl());

    // Once the sequence is gone, the source is looked up in the working directory.
    delete sequence;
    // The media data must notice the deletion and answer null, as the URL is asked for again
    // below.
    QVERIFY(!data.sequence());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_mediaDir));
    const QUrl relative = data.getTargetMediaUrl();
    // The working directory belongs to the whole process and is restored before the comparison,
    // which may leave the function.
    QDir::setCurrent(previous);
    QCOMPARE(relative, QUrl::fromLocalFile(QDir(m_mediaDir).absoluteFilePath(pageName)));
}

void TestDMediaData::targetUrlCannotLeaveTheMediaDirectory()
{
    StationTest::LogCapture log;
    DMediaData data(&m_sequence);
    data.loadFromMap(current("full", { panelMap("1T") }, { picture("../outside.png", "1") }));
    // The source is handed out as it was loaded; the check takes place when the URL is built.
    QCOMPARE(data.getTargetMediaSource(), QStringLiteral("../outside.png"));
    // Proves that the empty URL below comes from the location, since the file itself is there.
    QVERIFY(QFileInfo::exists(QDir(m_mediaDir).filePath("../outside.png")));
    QVERIFY(data.getTargetMediaUrl().isEmpty());
    QCOMPARE(log.count("ERROR: Failure to find media file : \"../outside.png\""), 1);

    data.loadFromMap(current("full", { panelMap("1T") }, { picture("missing.png", "1") }));
    QVERIFY(data.getTargetMediaUrl().isEmpty());
    // A file that does not exist gives the same message and the same empty URL.
    QCOMPARE(log.count("ERROR: Failure to find media file : \"missing.png\""), 1);
}

void TestDMediaData::templatedPanels()
{
    DMediaData data;
    data.updateTemplate(C::CeMdtOneRowOnTop, 50, 50);
    // _CeMdtNbr stands for "the current template", here the one with three panels; any real
    // template, like full below, is answered for itself.
    QCOMPARE(data.getNumberOfTemplatedPanels(C::_CeMdtNbr), 3);
    QCOMPARE(data.getNumberOfTemplatedPanels(C::CeMdtFull), 1);
}

void TestDMediaData::legacyTextSizes()
{
    DMediaData data;
    // "size" without "textSizePx" marks a legacy text, whose size depends on the height of its
    // panel.
    QVariantMap legacy { { "type", "text" }, { "text", "Old" }, { "size", 30 }, { "role", "1" } };
    // The second text has no role and therefore no panel that could give it a height.
    data.loadFromMap(current("twoRows", { panelMap("1"), panelMap("2") },
                             { legacy, QVariantMap { { "type", "text" }, { "text", "Loose" }, { "size", 40 } } }));
    data.updateTemplate(C::CeMdtTwoRows, 50, 60);
    data.addAction("a1", { { "media", picture("p.png", "A") } });
    // The new action holds a picture only, and the two texts are legacy, so there is no text in
    // the newer format yet.
    QVERIFY(!data.hasNewFormatTextMedia());

    const QList<DMediaData::LegacyTextMedia> found = data.collectLegacyTextMedias();
    QCOMPARE(found.size(), 2);
    // The separator at 60 makes the first row 60 of 100 high, a ratio of 0.6. The text without a
    // panel is measured against the full height, 1.0.
    QCOMPARE(found.at(0).heightRatio, 0.6);
    QCOMPARE(found.at(1).heightRatio, 1.0);

    data.addAction("a2", { { "instructions", QVariantMap { { "type", "text" }, { "text", "New" },
                                                           { "textSizePx", 32 } } } });
    // One text with "textSizePx" is enough, and instructions of actions count too. It is not added
    // to the legacy list, which stays at 2.
    QVERIFY(data.hasNewFormatTextMedia());
    QCOMPARE(data.collectLegacyTextMedias().size(), 2);
}

void TestDMediaData::objectsHandedToQmlSurviveGarbageCollection()
{
    DMediaData data(&m_sequence);
    data.loadFromMap(current("twoRows", { panelMap("1T"), panelMap("2I") },
                             { picture("a.png", "1"), text("Tighten", "I") }));

    QQmlEngine engine;
    // Set before the component is created, because its bindings read mediaData at once. The data
    // is declared before the engine and so outlives it.
    engine.rootContext()->setContextProperty("mediaData", &data);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml 2.15
        QtObject {
            property var target: mediaData.targetMedia
            property var targetPanel: target ? target.panel : null
            property string source: mediaData.targetMediaSource
            property url url: mediaData.targetMediaUrl
            property string instructions: mediaData.instructionsText
            property bool hasMedia: mediaData.hasMedia
            property var direct: null
            function makeDirect() { direct = mediaData.addDirectInstructions(); }
            function dropAndCollect() { target = null; targetPanel = null; direct = null; gc(); }
        }
    )", QUrl());
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QVERIFY(component.errors().isEmpty());
    QCOMPARE(root->property("source").toString(), QStringLiteral("a.png"));
    QCOMPARE(root->property("instructions").toString(), QStringLiteral("Tighten"));
    QVERIFY(root->property("hasMedia").toBool());
    QCOMPARE(root->property("url").toUrl(), QUrl::fromLocalFile(QDir(m_mediaDir).absoluteFilePath("a.png")));

    // A QPointer turns null when its object is deleted, which is how the checks after the
    // collection notice a loss.
    QPointer<DGuiMedia> target = data.getTargetMedia();
    QPointer<DMediaPanel> panel = target->panelObject();
    QCOMPARE(root->property("targetPanel").value<QObject *>(), panel.data());

    // Items that an invokable returns to QML must stay C++'s.
    QVERIFY(QMetaObject::invokeMethod(root.data(), "makeDirect"));
    QPointer<QObject> direct = root->property("direct").value<QObject *>();
    QVERIFY(direct);
    // The text already shown is returned, so the call adds nothing and QML holds the very item
    // that C++ uses.
    QCOMPARE(direct.data(), static_cast<QObject *>(data.getInstructionsMedia()));

    // Clearing the properties removes the script's references; as long as they exist, the
    // collector would spare the objects anyway.
    QMetaObject::invokeMethod(root.data(), "dropAndCollect");
    engine.collectGarbage();
    // The collector destroys objects through deleteLater, so these deletions have to be delivered
    // before the pointers prove anything.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QVERIFY(target);
    QVERIFY(panel);
    QVERIFY(direct);
    QCOMPARE(QQmlEngine::objectOwnership(target.data()), QQmlEngine::CppOwnership);
    QCOMPARE(QQmlEngine::objectOwnership(panel.data()), QQmlEngine::CppOwnership);
    QCOMPARE(QQmlEngine::objectOwnership(direct.data()), QQmlEngine::CppOwnership);

    // The shown models, handed out by an invokable, are members: QML must not take them.
    ShownModels shown(&data);
    engine.rootContext()->setContextProperty("shown", &shown);
    QQmlComponent models(&engine);
    models.setData("import QtQml 2.15\nQtObject { Component.onCompleted: { shown.media(); shown.panels(); gc(); } }",
                   QUrl());
    QScopedPointer<QObject> modelsRoot(models.create());
    QVERIFY2(modelsRoot, qPrintable(models.errorString()));
    engine.collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Both models are members of the media data. If QML owned them, the collector would delete
    // memory that was never allocated on its own.
    QCOMPARE(QQmlEngine::objectOwnership(data.displayedMedia()), QQmlEngine::CppOwnership);
    QCOMPARE(QQmlEngine::objectOwnership(data.displayedPanels()), QQmlEngine::CppOwnership);
}

// Writing text into the PDF needs fonts and thus a GUI application, which this macro creates when
// Qt Gui is linked.
QTEST_MAIN(TestDMediaData)
#include "tst_d_media_data.moc"
