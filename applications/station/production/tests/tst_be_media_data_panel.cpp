/*
 * Drives a BeMediaDataPanel through its public calls and compares the layout it shows with
 * expected frames, roles, media and signal counts. The helpers at the top turn short role strings
 * and frames into a NodeInfo whose media data the back-end loads, or make an editor with the
 * default layout that needs no node. The shown... helpers then read the result from the rows of
 * the media model, while slotRoles() reads the panels behind them. Frames and separators are
 * shares of the area from 0 to 100, not pixels. One test runs a real sequence on the bench made by
 * initTestCase(); the others work without it.
 */
#include <station/production/be_media_data_panel.h>
#include <station/production/media_slots.h>

#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/controller/lib_sequencer.h>
#include <sequencer/model/node_info.h>

#include <test_support/log_capture.h>
#include "sequence_plugin_records.h"
#include "sequencer_bench.h"
#include <test_support/wait_helpers.h>

#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using C = DMediaConstants;
using Mode = BeMediaDataPanel::EnPanelModificationMode;
using StationTest::LogCapture;
using StationTest::SequencePluginRecords;
using StationTest::SequencerBench;

// Test data columns and QFETCH look a type up through Qt's metatype system. The macro specialises
// a Qt template, so it has to stay at global scope and ahead of the first use of the type as a
// column.
Q_DECLARE_METATYPE(QList<QRect>)

namespace {

// Serves both as the id of the editor's NodeInfo and as the id of the step in the sequence that
// the bench runs, where the link node and the wait for the current step must name the same id.
const QString c_stepId = QStringLiteral("{0a000000-0000-4000-8000-00000000000a}");

QVariantMap panelMap(const QString &roles, const QRect &frame = QRect(0, 0, 100, 100), int opacity = 100,
                     bool floating = false)
{
    return { { "x", frame.x() },          { "y", frame.y() },         { "width", frame.width() },
             { "height", frame.height() }, { "opacity", opacity },     { "roles", roles },
             { "floating", floating } };
}

// The role ties the text to a panel: a media of role "2" is shown by the panel whose roles include
// 2, whatever other letters that panel carries.
QVariantMap textMedia(const QString &text, const QString &role)
{
    return { { "type", "text" }, { "text", text }, { "textSizePx", 48 }, { "role", role } };
}

// The source is just a name that shownSources() reads back; the tests make no picture file for it.
QVariantMap pictureMedia(const QString &source, const QString &role)
{
    return { { "type", "image" }, { "source", source }, { "role", role } };
}

//! A step node of the editor whose media data is read from the map form.
std::unique_ptr<NodeInfo> nodeWith(const QString &displayTemplate, const QVariantList &panels,
                                   const QVariantList &stepMedia, const QVariantMap &separators = {})
{
    // The media data belongs to the node, so a caller must keep the node alive while a back-end
    // works on it: once the node goes, the back-end's mediaData() is null. Here the template is
    // given by its name, such as "twoRows", whereas selectMediaTemplate() takes the number of the
    // enumeration.
    auto node = std::make_unique<NodeInfo>(c_stepId, QStringLiteral("message"), QStringLiteral("M"), nullptr);
    QVariantMap map { { "template", displayTemplate }, { "panels", panels }, { "stepMedia", stepMedia } };
    // Separator positions ("sepH", "sepV") are optional keys. With an empty map nothing is added
    // and the media data is loaded without them. An inserted key replaces one of the same name
    // already in the map.
    for (auto it = separators.cbegin(); it != separators.cend(); ++it)
        map.insert(it.key(), it.value());
    node->getMediaData()->loadFromMap(map);
    return node;
}

//! Three step panels with a picture in each, laid out in \a displayTemplate.
std::unique_ptr<NodeInfo> threePanelNode(const QString &displayTemplate)
{
    // The three panels keep the full default frame, so the frames that a test reads afterwards
    // come from the template and its separators. With "full" just the first panel is shown, while
    // the other two wait in their slots.
    return nodeWith(displayTemplate, { panelMap("1T"), panelMap("2"), panelMap("3") },
                    { pictureMedia("one.png", "1"), pictureMedia("two.png", "2"), pictureMedia("three.png", "3") });
}

// Reads the frames through the media, in row order, so a test also notices when a media is tied to
// the wrong panel. A template panel without a place in the current template adds no row.
QList<QRect> shownFrames(BeMediaDataPanel &panel)
{
    QList<QRect> frames;
    for (const auto &media : panel.mediaModel()->m_items)
        frames.append(media->frame());
    return frames;
}

// The role text comes out in a fixed order whatever order the roles were given in: digits first,
// then I, then T, as in "12IT". Expected strings must follow that order. A row whose media has no
// panel gives "-".
QStringList shownRoles(BeMediaDataPanel &panel)
{
    QStringList roles;
    for (const auto &media : panel.mediaModel()->m_items)
        roles.append(media->panel() ? C::rolesToString(media->panel()->panelRoles()) : QStringLiteral("-"));
    return roles;
}

//! The roles of each of the five slots, "" for an empty slot.
QStringList slotRoles(const DGuiMedia::PanelList &panelSlots)
{
    // The index in the result is the slot: 0 to 2 are the template panels, 3 is the floating
    // action panel and 4 the floating instructions panel.
    QStringList roles;
    for (const auto &panel : panelSlots)
        roles.append(panel ? C::rolesToString(panel->panelRoles()) : QString());
    return roles;
}

// A text is recognised by its content and the other media by their source, so one list can
// describe a mixed layout. The empty media made for a panel without one reads as "".
QStringList shownSources(BeMediaDataPanel &panel)
{
    QStringList sources;
    for (const auto &media : panel.mediaModel()->m_items)
        sources.append(media->isTextOnly() ? media->rawText() : media->source());
    return sources;
}

//! The critical lines of the back-end's own source that carry \a text.
int backendErrors(const LogCapture &capture, const QString &text)
{
    // The line must be critical and must also carry the name of the back-end's source file, so an
    // equal text logged elsewhere does not count. The count covers the whole life of the capture:
    // a test that checks the same text twice with one capture has to expect the sum.
    int count = 0;
    for (const LogCapture::Line &line : capture.linesContaining(text)) {
        if (line.type == QtCriticalMsg && line.text.contains(QLatin1String("be_media_data_panel.cpp")))
            ++count;
    }
    return count;
}

//! An editable back-end with the default layout: the picture (row 0) over the instructions (row 1).
std::unique_ptr<BeMediaDataPanel> defaultEditor()
{
    // No node is loaded, so the layout lives in the back-end alone and updateMediaData() would
    // have nothing to write to. The order matters: the back-end must be editable before a row can
    // take the focus, and the rows must exist before row 0 is chosen. Entering the editor mode
    // here finds no row yet, hence the explicit selection at the end.
    auto panel = std::make_unique<BeMediaDataPanel>();
    panel->setEditable(true);
    panel->initDefaultData();
    panel->selectMediaPanel(0);
    return panel;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot ending in _data
// fills the rows for the slot of the same name, which then runs once per row. Each test makes its
// own back-end, so none depends on the layout left by another.
class TestBeMediaDataPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void editionButtonFollowsTheAreaHeight_data();
    void editionButtonFollowsTheAreaHeight();
    void templatesGiveFramesAndHandles_data();
    void templatesGiveFramesAndHandles();
    void aSeparatorAbsentBeforeEntersAtTheMiddle();
    void separatorOperations_data();
    void separatorOperations();
    void draggingASeparatorDefersTheRebuild();
    void slotAssignment_data();
    void slotAssignment();
    void slotAssignmentOfAMediaData();
    void mediaListFollowsTheTemplate();
    void mediaListGivesTheMissingRoles_data();
    void mediaListGivesTheMissingRoles();
    void aHiddenTextTakesNoRole();
    void aPanelWithoutRoleGetsNoMedia();
    void roleMovesToTheTemplatePanelThatTakesIt();
    void panelsOfAnotherStepNoLongerReachTheLayout();
    void floatingPanels();
    void aFloatingPanelShowsTheMediaOfItsRole();
    void deletingAFloatingPanelNeedsOne();
    void modifyTheFocusedPanel_data();
    void modifyTheFocusedPanel();
    void selectMediaPanel_data();
    void selectMediaPanel();
    void selectMediaTemplateMovesTheFocus_data();
    void selectMediaTemplateMovesTheFocus();
    void selectMediaType_data();
    void selectMediaType();
    void mediaTypeSelector();
    void disabledRoles();
    void defaultLayout();
    void updateMediaDataWritesTheEditedLayoutBack();
    void loadingTheSameMediaDataRebuildsNothing();
    void editorLoadDetachesTheTargets();
    void runningStepGivesTargetsAndUnavailablePoint();
    void settersNotifyOnlyChanges();
    void registeredInTheQmlModule();

private:
    // Owned by the test object through initTestCase() and cleanupTestCase(), and shared because
    // loading the plug-ins once is enough. Just runningStepGivesTargetsAndUnavailablePoint() uses
    // it afterwards.
    SequencerBench *m_bench = nullptr;
};

void TestBeMediaDataPanel::initTestCase()
{
    // Queued connections and signal spies can carry a value of this type once it is registered, so
    // the registration comes before the bench that runs sequences is made.
    qRegisterMetaType<DAbstractGui::EnGuiStatus>();
    m_bench = new SequencerBench;
    QVERIFY(m_bench->isValid());
    // The step plug-in plays the reply script of the running-step test, and the tool plug-in must
    // be loaded before the tool below can be made from its id.
    QVERIFY(m_bench->loadPlugins({ SequencePluginRecords::stepPluginFile(), SequencePluginRecords::toolPluginFile() }));
    // The name "T1" is the one that the general node of the test sequence lists as its tool, so
    // the two must change together.
    QVERIFY(!m_bench->addTool("T1", SequencePluginRecords::toolPluginId()).isNull());
}

void TestBeMediaDataPanel::cleanupTestCase()
{
    // Deleting a null pointer does nothing, so this also holds if the bench was never made.
    delete m_bench;
}

// ------------------------------------------------------------------ geometry

void TestBeMediaDataPanel::editionButtonFollowsTheAreaHeight_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("size");

    // The expected size is 4 % of the area's height with a floor of 48: 1000 would give 40 and
    // 1199 gives 47.96, so both stay at 48, while 1500 gives 60 and 2000 gives 80. The second row
    // sits just below the height of 1200 where the growth begins.
    QTest::newRow("1000 px") << 1000.0 << 48.0;
    QTest::newRow("1199 px") << 1199.0 << 48.0;
    QTest::newRow("1500 px") << 1500.0 << 60.0;
    QTest::newRow("2000 px") << 2000.0 << 80.0;
}

void TestBeMediaDataPanel::editionButtonFollowsTheAreaHeight()
{
    QFETCH(double, height);
    QFETCH(double, size);

    // Without a parent item there is no height to follow, and the size is the floor value of 48.
    BeMediaDataPanel panel;
    QCOMPARE(panel.editionBtSize(), 48.0);
    QQuickItem area;
    QSignalSpy boundary(&panel, &BeMediaDataPanel::sigDisplayBoundaryChanged);
    QSignalSpy parent(&panel, &BeMediaDataPanel::sigParentItemChanged);
    panel.setParentItem(&area);
    QCOMPARE(parent.count(), 1);
    QCOMPARE(boundary.count(), 1);

    // The back-end listens to the height of its parent item: the change alone, without any call on
    // the back-end, must announce a new boundary and give the new size.
    area.setHeight(height);
    QCOMPARE(boundary.count(), 2);
    QCOMPARE(panel.editionBtSize(), size);

    // The same item again changes nothing; clearing the data lets the area go.
    panel.setParentItem(&area);
    QCOMPARE(parent.count(), 1);
    panel.clearData();
    QVERIFY(!panel.parentItem());
    QCOMPARE(panel.editionBtSize(), 48.0);
    area.setHeight(height + 100);
    // The third signal comes from clearData(), which drops the parent item. The height change
    // after it adds none, which shows that the back-end no longer listens to the old area.
    QCOMPARE(boundary.count(), 3);
}

void TestBeMediaDataPanel::templatesGiveFramesAndHandles_data()
{
    // Columns h and v are the positions asked for; the frames are listed in slot order. Each
    // handle sits on its separator, in the middle of the stretch that the separator covers.
    QTest::addColumn<int>("displayTemplate");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("v");
    QTest::addColumn<QList<QRect>>("frames");
    QTest::addColumn<QPoint>("horizontal");
    QTest::addColumn<QPoint>("vertical");

    // The value for a separator that the template does not have. It fills both coordinates of a
    // handle, so the visibility checks can compare either one with it.
    const int none = C::C_sepUnavailable;
    const QPoint noHandle(none, none);
    // A position is held between 10 and 90 so that no panel shrinks below a tenth of the area: 5
    // becomes 10, the first column is 10 wide and the second starts at 10 with the remaining 90.
    QTest::newRow("two columns, 5 -> 10")
        << int(C::CeMdtTwoColumns) << 5 << 0 << QList<QRect> { { 0, 0, 10, 100 }, { 10, 0, 90, 100 } }
        << QPoint(10, 50) << noHandle;
    QTest::newRow("two columns, 95 -> 90")
        << int(C::CeMdtTwoColumns) << 95 << 0 << QList<QRect> { { 0, 0, 90, 100 }, { 90, 0, 10, 100 } }
        << QPoint(90, 50) << noHandle;
    // Asking for the "unavailable" value on a template that has this separator does not hide it:
    // the separator goes to the middle, 50.
    QTest::newRow("two columns, -1000 -> 50")
        << int(C::CeMdtTwoColumns) << none << 0 << QList<QRect> { { 0, 0, 50, 100 }, { 50, 0, 50, 100 } }
        << QPoint(50, 50) << noHandle;
    // Two rows have no left-right separator, so the 30 is ignored and both coordinates of that
    // handle stay unavailable.
    QTest::newRow("two rows, 70")
        << int(C::CeMdtTwoRows) << 30 << 70 << QList<QRect> { { 0, 0, 100, 70 }, { 0, 70, 100, 30 } } << noHandle
        << QPoint(50, 70);
    QTest::newRow("full") << int(C::CeMdtFull) << 30 << 70 << QList<QRect> { { 0, 0, 100, 100 } } << noHandle
                          << noHandle;
    // The top-bottom separator crosses just the right-hand part, from 30 to 100, so its handle is
    // at 30 + 70 / 2 = 65. In the mirrored template below it crosses the left part, and the handle
    // is at 30 / 2 = 15.
    QTest::newRow("one column left")
        << int(C::CeMdtOneColumnLeft) << 30 << 70
        << QList<QRect> { { 0, 0, 30, 100 }, { 30, 0, 70, 70 }, { 30, 70, 70, 30 } } << QPoint(30, 50)
        << QPoint(65, 70);
    QTest::newRow("one column right")
        << int(C::CeMdtOneColumnRight) << 30 << 70
        << QList<QRect> { { 0, 0, 30, 70 }, { 30, 0, 70, 100 }, { 0, 70, 30, 30 } } << QPoint(30, 50)
        << QPoint(15, 70);
    // Here the left-right separator divides the lower row alone, from 70 to 100, so its handle is
    // at height 70 + 30 / 2 = 85. With the wide row at the bottom it divides the upper part, and
    // the handle is at 70 / 2 = 35.
    QTest::newRow("one row on top")
        << int(C::CeMdtOneRowOnTop) << 30 << 70
        << QList<QRect> { { 0, 0, 100, 70 }, { 0, 70, 30, 30 }, { 30, 70, 70, 30 } } << QPoint(30, 85)
        << QPoint(50, 70);
    QTest::newRow("one row on bottom")
        << int(C::CeMdtOneRowOnBottom) << 30 << 70
        << QList<QRect> { { 0, 0, 30, 70 }, { 30, 0, 70, 70 }, { 0, 70, 100, 30 } } << QPoint(30, 35)
        << QPoint(50, 70);
    // Both limits at once: 0 becomes 10 and 100 becomes 90. The handle of the left-right separator
    // follows the limited value, at 90 / 2 = 45, and not the 100 that was asked for.
    QTest::newRow("one row on bottom, both clamped")
        << int(C::CeMdtOneRowOnBottom) << 0 << 100
        << QList<QRect> { { 0, 0, 10, 90 }, { 10, 0, 90, 90 }, { 0, 90, 100, 10 } } << QPoint(10, 45)
        << QPoint(50, 90);
    QTest::newRow("none") << int(C::CeMdtNone) << 30 << 70 << QList<QRect>() << noHandle << noHandle;
    QTest::newRow("out of range") << 12 << 30 << 70 << QList<QRect>() << noHandle << noHandle;
}

void TestBeMediaDataPanel::templatesGiveFramesAndHandles()
{
    QFETCH(int, displayTemplate);
    QFETCH(int, h);
    QFETCH(int, v);
    QFETCH(QList<QRect>, frames);
    QFETCH(QPoint, horizontal);
    QFETCH(QPoint, vertical);

    // Starting from a template with three panels fills slots 0 to 2, so each row of the table
    // begins with the same panels and media whatever template it selects next.
    auto node = threePanelNode("oneColumnLeft");
    BeMediaDataPanel panel;
    panel.setEditable(true);
    panel.loadData(nullptr, node.get(), nullptr);
    QCOMPARE(panel.mediaModel()->length(), 3);

    QSignalSpy separators(&panel, &BeMediaDataPanel::sigTemplatesSepPosChanged);
    panel.selectMediaTemplate(displayTemplate);
    QCOMPARE(separators.count(), 1);
    // A setter ignores a value equal to the current one. Passing through 20, which no row asks
    // for, makes the next two calls real changes wherever the template has the separator.
    panel.setHorizSepPos(20);
    panel.setVertiSepPos(20);
    panel.setHorizSepPos(h);
    panel.setVertiSepPos(v);

    QCOMPARE(shownFrames(panel), frames);
    QCOMPARE(panel.horizSepBtPos(), horizontal);
    QCOMPARE(panel.vertiSepBtPos(), vertical);
    // The plain position and the handle share one value: x for the left-right separator and y for
    // the top-bottom one, including the value for an absent separator.
    QCOMPARE(panel.horizSepPos(), horizontal.x());
    QCOMPARE(panel.vertiSepPos(), vertical.y());
    QCOMPARE(panel.horizSepBtVis(), horizontal.x() != C::C_sepUnavailable);
    QCOMPARE(panel.vertiSepBtVis(), vertical.y() != C::C_sepUnavailable);
    // A number outside the enumeration is not kept as it is: 12 reads back as _CeMdtNbr, the value
    // just past the last template.
    QCOMPARE(panel.mediaTemplate(), displayTemplate < C::_CeMdtNbr ? displayTemplate : int(C::_CeMdtNbr));

    // The template panels that the template leaves out keep no frame.
    for (int slot = frames.size(); slot <= C::_CePdLastTemplatePanel; ++slot) {
        // Slots beyond the frames of the template still hold their panel, with an empty frame. For
        // "full" this checks slots 1 and 2; for a template with three panels the loop does not
        // run. Keeping the panels is what lets their media come back with a larger template.
        const auto &templatePanel = panel.panelSlots().at(slot);
        QVERIFY(templatePanel);
        QCOMPARE(templatePanel->frame(), QRect(0, 0, 0, 0));
    }
}

void TestBeMediaDataPanel::aSeparatorAbsentBeforeEntersAtTheMiddle()
{
    // The default layout is two rows divided at 85, so one separator has a position and the other
    // has none, which is the starting point this test needs.
    auto panel = defaultEditor();
    QCOMPARE(panel->vertiSepPos(), 85);
    QCOMPARE(panel->horizSepPos(), int(C::C_sepUnavailable));
    QVERIFY(!panel->horizSepBtVis());

    panel->selectMediaTemplate(C::CeMdtOneColumnLeft);
    // The new left-right separator enters at 50 while the top-bottom one keeps its 85: the right
    // column starts at 50 and is divided into 85 and 15. The handle of the kept separator moves
    // from the middle of the area to the middle of that column, 50 + 50 / 2 = 75.
    QCOMPARE(shownFrames(*panel), (QList<QRect> { { 0, 0, 50, 100 }, { 50, 0, 50, 85 }, { 50, 85, 50, 15 } }));
    QCOMPARE(panel->horizSepBtPos(), QPoint(50, 50));
    QCOMPARE(panel->vertiSepBtPos(), QPoint(75, 85));
    QVERIFY(panel->horizSepBtVis());
    QVERIFY(panel->vertiSepBtVis());
}

void TestBeMediaDataPanel::separatorOperations_data()
{
    // The last column counts the layouts, seen as separator signals: a refused or unchanged value
    // must give 0, so that a screen does not redraw for nothing.
    QTest::addColumn<int>("displayTemplate");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("layouts");

    const int none = C::C_sepUnavailable;
    const int left = C::CeMdtOneColumnLeft;
    // A move takes one direction at a time. With both differences set, as with none, it changes
    // nothing and lays nothing out.
    QTest::newRow("move both") << left << "move" << 3 << 2 << 40 << 60 << 0;
    QTest::newRow("move neither") << left << "move" << 0 << 0 << 40 << 60 << 0;
    QTest::newRow("move left-right") << left << "move" << 5 << 0 << 45 << 60 << 1;
    QTest::newRow("move top-bottom") << left << "move" << 0 << -5 << 40 << 55 << 1;
    // 40 + 80 would be 120, so the separator stops at the limit of 90. The move still counts as
    // one layout because the position changed.
    QTest::newRow("move past the limit") << left << "move" << 80 << 0 << 90 << 60 << 1;
    QTest::newRow("move an absent separator") << int(C::CeMdtTwoRows) << "move" << 5 << 0 << none << 60 << 0;
    // Each setter lays out by itself, so setting two new positions costs two layouts.
    QTest::newRow("set both") << int(C::CeMdtOneRowOnTop) << "set" << 25 << 75 << 25 << 75 << 2;
    QTest::newRow("set the same values") << left << "set" << 40 << 60 << 40 << 60 << 0;
    // The setter for a separator that the template lacks is ignored without a signal; the one
    // layout counted comes from the 75 of the other separator.
    QTest::newRow("set left-right on two rows") << int(C::CeMdtTwoRows) << "set" << 25 << 75 << none << 75 << 1;
    QTest::newRow("set top-bottom on two columns")
        << int(C::CeMdtTwoColumns) << "set" << 25 << 75 << 25 << none << 1;
    // The private slots lay out without asking the template.
    QTest::newRow("slots on two rows") << int(C::CeMdtTwoRows) << "slot" << 25 << 75 << none << 75 << 2;
    // The slots skip the check of the template but not the comparison with the current value, so
    // equal values still give no layout.
    QTest::newRow("slots with the same values") << left << "slot" << 40 << 60 << 40 << 60 << 0;
}

void TestBeMediaDataPanel::separatorOperations()
{
    QFETCH(int, displayTemplate);
    QFETCH(QString, operation);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, h);
    QFETCH(int, v);
    QFETCH(int, layouts);

    auto node = threePanelNode("oneColumnLeft");
    BeMediaDataPanel panel;
    panel.setEditable(true);
    panel.loadData(nullptr, node.get(), nullptr);
    // The positions are set while the template has both separators. Selecting the template of the
    // row then keeps those it uses and makes the other unavailable. For two rows the start is
    // therefore "absent" and 60.
    panel.setHorizSepPos(40);
    panel.setVertiSepPos(60);
    panel.selectMediaTemplate(displayTemplate);

    // Made after the preparation, so the layouts caused by the load, the first positions and the
    // template are not in the count.
    QSignalSpy separators(&panel, &BeMediaDataPanel::sigTemplatesSepPosChanged);
    if (operation == "move") {
        panel.moveTemplateSeparator(first, second);
    } else if (operation == "set") {
        panel.setHorizSepPos(first);
        panel.setVertiSepPos(second);
    } else {
        // The slots are private, so they are called by name through the meta-object. A renamed
        // slot is not a compile error; invokeMethod() then returns false and the check fails.
        QVERIFY(QMetaObject::invokeMethod(&panel, "sltSetHorizSepPos", Q_ARG(int, first)));
        QVERIFY(QMetaObject::invokeMethod(&panel, "sltSetVertiSepPos", Q_ARG(int, second)));
    }
    QCOMPARE(panel.horizSepPos(), h);
    QCOMPARE(panel.vertiSepPos(), v);
    QCOMPARE(separators.count(), layouts);
}

void TestBeMediaDataPanel::draggingASeparatorDefersTheRebuild()
{
    auto panel = defaultEditor();
    // Copies the list of shared pointers, so the comparison below tells whether the rows still
    // hold the same media objects and not just as many of them.
    const auto rows = panel->mediaModel()->m_items;
    QSignalSpy moving(panel.get(), &BeMediaDataPanel::sigMovingSeparator);
    QSignalSpy changed(panel.get(), &BeMediaDataPanel::sigMediaDataChanged);

    panel->setMovingSeparator(true);
    QCOMPARE(moving.count(), 1);
    // The new panel takes its slot at once, but its row has to wait: the list still shows the two
    // rows during the drag.
    panel->addFloatingPanel(false);
    // The frames follow the drag, the list waits for its end.
    panel->moveTemplateSeparator(0, -5);
    QCOMPARE(panel->mediaModel()->m_items, rows);
    // 85 - 5 = 80: the two frames are already those of the new position, although the rows
    // themselves are untouched.
    QCOMPARE(shownFrames(*panel), (QList<QRect> { { 0, 0, 100, 80 }, { 0, 80, 100, 20 } }));
    QVERIFY(changed.count() >= 2);

    // Focusing a row ends the drag.
    panel->selectMediaPanel(1);
    QVERIFY(!panel->movingSeparator());
    QCOMPARE(moving.count(), 2);
    // The first layout after the end of the drag catches up on what was put off: the floating
    // panel added during the drag now has its row, which makes three.
    panel->moveTemplateSeparator(0, 5);
    QCOMPARE(panel->mediaModel()->length(), 3);
}

// ------------------------------------------------------------------ slots and media

void TestBeMediaDataPanel::slotAssignment_data()
{
    // Panels are offered in list order and expectedSlots gives the result for slots 0 to 4. The
    // last column lists the indexes of the panels that have no role at all. A panel that finds its
    // slot taken is dropped without being listed there.
    QTest::addColumn<QStringList>("panelRoles");
    QTest::addColumn<QStringList>("expectedSlots");
    QTest::addColumn<QList<int>>("invalidRows");

    QTest::newRow("one per slot") << QStringList { "1T", "2I", "3", "A", "I" } << QStringList { "1T", "2I", "3", "A", "" }
                                  << QList<int>();
    QTest::newRow("floating panels") << QStringList { "1", "A", "I" } << QStringList { "1", "", "", "A", "I" }
                                     << QList<int>();
    QTest::newRow("two first panels: the first only") << QStringList { "1", "1T" }
                                                      << QStringList { "1", "", "", "", "" } << QList<int>();
    // A panel that carries just the target role stands in for the first step panel when slot 0 is
    // free. When a panel of role 1 holds that slot, even one later in the list, the target panel
    // is dropped.
    QTest::newRow("target only, slot 0 free") << QStringList { "T" } << QStringList { "T", "", "", "", "" }
                                              << QList<int>();
    QTest::newRow("target only, slot 0 taken") << QStringList { "2", "1", "T" }
                                               << QStringList { "1", "2", "", "", "" } << QList<int>();
    // The target role is already on the panel in slot 1, so the second panel brings nothing new
    // and gets no slot, not even the free slot 0. The same holds for the instructions in the next
    // row: the floating slot stays empty.
    QTest::newRow("target follows the last panel with it")
        << QStringList { "2T", "T" } << QStringList { "", "2T", "", "", "" } << QList<int>();
    QTest::newRow("instructions follow the last panel with it")
        << QStringList { "3I", "I" } << QStringList { "", "", "3I", "", "" } << QList<int>();
    QTest::newRow("action and instructions") << QStringList { "AI" } << QStringList { "", "", "", "AI", "" }
                                             << QList<int>();
    // The middle panel has no role: index 1 is reported, and the panel after it still gets its
    // slot.
    QTest::newRow("no role") << QStringList { "1", "", "2" } << QStringList { "1", "2", "", "", "" }
                             << QList<int> { 1 };
}

void TestBeMediaDataPanel::slotAssignment()
{
    QFETCH(QStringList, panelRoles);
    QFETCH(QStringList, expectedSlots);
    QFETCH(QList<int>, invalidRows);

    QList<QSharedPointer<DMediaPanel>> panels;
    for (const QString &roles : panelRoles)
        panels.append(DMediaPanel::createFromMap(panelMap(roles)));
    // The list must have its full length beforehand, one null entry per slot, because the
    // assignment is checked slot by slot, empty ones included.
    DGuiMedia::PanelList slotList(C::_CePdNbr);

    QCOMPARE(MediaSlots::assignSlots(slotList, panels), invalidRows);
    QCOMPARE(slotRoles(slotList), expectedSlots);
    // A panel occupies at most one slot, and the first one aiming at a slot keeps it.
    if (panelRoles.size() > 1 && panelRoles.at(0) == panelRoles.at(1).left(1))
        QCOMPARE(slotList.at(0), panels.at(0));
}

void TestBeMediaDataPanel::slotAssignmentOfAMediaData()
{
    // A panel whose roles went away on the way cannot be placed: the load says so.
    auto node = nodeWith("twoRows", { panelMap("1T", { 0, 0, 100, 60 }), panelMap("2I", { 0, 60, 100, 40 }) },
                         { pictureMedia("p.png", "1"), textMedia("Hello", "2") });
    // Changing the panel through the node's own data, after it was read from the map, gives the
    // load a panel with no role, a state that the map form above does not contain.
    DMediaData *data = node->getMediaData();
    QCOMPARE(data->displayedPanels()->length(), 2);
    data->displayedPanels()->m_items.at(1)->setRoles(DMediaConstants::PanelRoles());

    // The capture has to exist before the load, as the error is logged during it.
    LogCapture capture;
    BeMediaDataPanel panel;
    panel.loadData(nullptr, node.get(), nullptr);
    QCOMPARE(backendErrors(capture, "ERROR: Invalid role to create a panel for media 1"), 1);
    QCOMPARE(panel.panelSlots().at(0), data->displayedPanels()->m_items.at(0));
    // The second template panel is made anew; its text takes the instructions role back.
    QVERIFY(panel.panelSlots().at(1));
    // The panel in the slot is a new object, not the one whose roles were removed. The node's own
    // list still holds the old panel.
    QVERIFY(panel.panelSlots().at(1) != data->displayedPanels()->m_items.at(1));
    QCOMPARE(shownRoles(panel), (QStringList { "1T", "2I" }));
    QCOMPARE(shownSources(panel), (QStringList { "p.png", "Hello" }));
}

void TestBeMediaDataPanel::mediaListFollowsTheTemplate()
{
    auto node = threePanelNode("full");
    BeMediaDataPanel panel;
    panel.setEditable(true);
    // The spy is placed on the model before the load, to tell one reset for the load from the row
    // changes that later templates cause.
    QSignalSpy reset(panel.mediaModel(), &QAbstractItemModel::modelReset);
    panel.loadData(nullptr, node.get(), nullptr);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(shownSources(panel), QStringList { "one.png" });
    QVERIFY(panel.hasTargetMediaPanel());

    // The media of the panels that the template hid come back with a template that shows them.
    panel.selectMediaTemplate(C::CeMdtOneRowOnTop);
    QCOMPARE(panel.mediaModel()->length(), 3);
    QCOMPARE(shownSources(panel), (QStringList { "one.png", "two.png", "three.png" }));
    QCOMPARE(shownRoles(panel), (QStringList { "1T", "2", "3" }));
    // Each is drawn in the frame of the panel that shows it.
    QCOMPARE(shownFrames(panel), (QList<QRect> { { 0, 0, 100, 50 }, { 0, 50, 50, 50 }, { 50, 50, 50, 50 } }));
    // Still the one reset of the load: a new template inserts or removes rows, so a view can keep
    // the items of the rows that stay.
    QCOMPARE(reset.count(), 1);

    panel.selectMediaTemplate(C::CeMdtTwoColumns);
    QCOMPARE(shownSources(panel), (QStringList { "one.png", "two.png" }));
    panel.selectMediaTemplate(C::CeMdtNone);
    QCOMPARE(panel.mediaModel()->length(), 0);
}

void TestBeMediaDataPanel::mediaListGivesTheMissingRoles_data()
{
    // Panels and media go in; roles and sources are read row by row after the load. The column
    // "target" tells whether any panel ends up with the target role, which the load does not
    // guarantee.
    QTest::addColumn<QVariantList>("panels");
    QTest::addColumn<QVariantList>("media");
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<bool>("target");

    // No panel has T, and there is no text to take the instructions role, so the first panel
    // becomes "1T".
    QTest::newRow("target to the first panel")
        << QVariantList { panelMap("1", { 0, 0, 50, 100 }), panelMap("2", { 50, 0, 50, 100 }) }
        << QVariantList { pictureMedia("a.png", "1"), pictureMedia("b.png", "2") } << QStringList { "1T", "2" }
        << QStringList { "a.png", "b.png" } << true;
    QTest::newRow("instructions to the first text")
        << QVariantList { panelMap("1T", { 0, 0, 50, 100 }), panelMap("2", { 50, 0, 50, 100 }) }
        << QVariantList { pictureMedia("a.png", "1"), textMedia("Tighten", "2") } << QStringList { "1T", "2I" }
        << QStringList { "a.png", "Tighten" } << true;
    QTest::newRow("nothing missing")
        << QVariantList { panelMap("1T", { 0, 0, 50, 100 }), panelMap("2I", { 50, 0, 50, 100 }) }
        << QVariantList { pictureMedia("a.png", "1"), textMedia("Tighten", "2") } << QStringList { "1T", "2I" }
        << QStringList { "a.png", "Tighten" } << true;
    // The second panel has no media of role 2. It still gets a row, with an empty media whose
    // source reads "", so that the rows and the panels stay in step.
    QTest::newRow("a panel without media gets an empty one")
        << QVariantList { panelMap("1T", { 0, 0, 50, 100 }), panelMap("2", { 50, 0, 50, 100 }) }
        << QVariantList { pictureMedia("a.png", "1") } << QStringList { "1T", "2" } << QStringList { "a.png", "" }
        << true;
    // A text without instructions panel takes the role; the target is then left to the screen.
    QTest::newRow("instructions first, no target given")
        << QVariantList { panelMap("1", { 0, 0, 50, 100 }), panelMap("2", { 50, 0, 50, 100 }) }
        << QVariantList { pictureMedia("a.png", "1"), textMedia("Tighten", "2") } << QStringList { "1", "2I" }
        << QStringList { "a.png", "Tighten" } << false;
}

void TestBeMediaDataPanel::mediaListGivesTheMissingRoles()
{
    QFETCH(QVariantList, panels);
    QFETCH(QVariantList, media);
    QFETCH(QStringList, roles);
    QFETCH(QStringList, sources);
    QFETCH(bool, target);

    auto node = nodeWith("twoColumns", panels, media, { { "sepH", 50 } });
    BeMediaDataPanel panel;
    // The back-end is not editable here: the missing roles are given when a layout is merely
    // displayed, too.
    panel.loadData(nullptr, node.get(), nullptr);
    QCOMPARE(shownRoles(panel), roles);
    QCOMPARE(shownSources(panel), sources);
    QCOMPARE(panel.hasTargetMediaPanel(), target);
    QCOMPARE(panel.hasInstructionPanel(), roles.at(1).contains('I'));
    QVERIFY(!panel.hasActionPanel());
    // Every media is drawn in its panel.
    for (int row = 0; row < panel.mediaModel()->length(); ++row)
        QCOMPARE(panel.mediaModel()->m_items.at(row)->panel(), panel.panelSlots().at(row));
}

void TestBeMediaDataPanel::aHiddenTextTakesNoRole()
{
    auto node = nodeWith("twoColumns", { panelMap("1T", { 0, 0, 50, 100 }), panelMap("2", { 50, 0, 50, 100 }) },
                         { pictureMedia("a.png", "1"), textMedia("Tighten", "2") }, { { "sepH", 50 } });
    BeMediaDataPanel panel;
    panel.setEditable(true);
    panel.loadData(nullptr, node.get(), nullptr);
    QCOMPARE(shownRoles(panel), (QStringList { "1T", "2I" }));
    // The load gave the instructions role to the text's panel. It is taken away again so that the
    // final check can tell whether the rebuild for the full template gives it back to a panel that
    // is now hidden.
    panel.panelSlots().at(1)->setRole(C::CePrInstructions, false);

    // The text's panel is no longer shown: only the media drawn may take a role.
    panel.selectMediaTemplate(C::CeMdtFull);
    QCOMPARE(shownRoles(panel), QStringList { "1T" });
    QVERIFY(!panel.hasInstructionPanel());
    // The hidden panel keeps its own role 2, which it needs to find its text again under a
    // template with more panels.
    QCOMPARE(panel.panelSlots().at(1)->panelRoles(), C::stringToRoles("2"));
}

void TestBeMediaDataPanel::aPanelWithoutRoleGetsNoMedia()
{
    auto panel = defaultEditor();
    // Giving the first panel the second panel's role leaves that panel without any role.
    panel->panelSlots().at(0)->setRole(C::CePrStep2, true);
    panel->panelSlots().at(0)->setRole(C::CePrInstructions, true);
    // The default panels are "1T" and "2I". A template panel that takes a role removes it from the
    // other template panels, so after both calls the second panel has lost its 2 and its I.
    QCOMPARE(panel->panelSlots().at(1)->panelRoles(), DMediaConstants::PanelRoles());

    LogCapture capture;
    // Adding a panel rebuilds the list, and that is when the panel without a role is met: it is
    // reported, gets no row, and the rows around it are still made.
    panel->addFloatingPanel(false);
    QCOMPARE(backendErrors(capture, "ERROR: Failure to create a new media"), 1);
    QCOMPARE(shownRoles(*panel), (QStringList { "12IT", "A" }));
}

void TestBeMediaDataPanel::roleMovesToTheTemplatePanelThatTakesIt()
{
    auto panel = defaultEditor();
    QSignalSpy changed(panel.get(), &BeMediaDataPanel::sigMediaDataChanged);
    // The default target is on the first panel. A role belongs to one template panel at a time, so
    // giving it to the second turns "1T" into "1".
    panel->panelSlots().at(1)->setRole(C::CePrTarget, true);
    QCOMPARE(slotRoles(panel->panelSlots()), (QStringList { "1", "2IT", "", "", "" }));
    QVERIFY(changed.count() >= 1);

    // The floating panel added afterwards is not a template panel: it takes no role away.
    panel->addFloatingPanel(true);
    // Both the template panel and the floating one hold the target role afterwards: the rule of a
    // single holder applies among the template panels, not between them and a floating panel.
    panel->panelSlots().at(C::CePdInstructionsPanel)->setRole(C::CePrTarget, true);
    QCOMPARE(slotRoles(panel->panelSlots()), (QStringList { "1", "2IT", "", "", "IT" }));
}

void TestBeMediaDataPanel::panelsOfAnotherStepNoLongerReachTheLayout()
{
    auto first = threePanelNode("oneColumnLeft");
    auto second = threePanelNode("oneColumnLeft");
    BeMediaDataPanel panel;
    panel.loadData(nullptr, first.get(), nullptr);
    // The shared pointer keeps the first step's panel usable whatever the back-end does with its
    // slots at the second load.
    const QSharedPointer<DMediaPanel> firstPanel = panel.panelSlots().at(0);
    panel.loadData(nullptr, second.get(), nullptr);
    QCOMPARE(shownRoles(panel), (QStringList { "1T", "2", "3" }));

    // The first step's panel changes: the second step's layout keeps its roles.
    QSignalSpy changed(&panel, &BeMediaDataPanel::sigMediaDataChanged);
    // With roles 1, 2, 3 and T this panel would strip every panel of the layout if the back-end
    // still listened to it, since a template panel takes its roles from the others.
    firstPanel->setRoles(C::stringToRoles("123T"));
    QCOMPARE(shownRoles(panel), (QStringList { "1T", "2", "3" }));
    QCOMPARE(changed.count(), 0);
}

void TestBeMediaDataPanel::floatingPanels()
{
    auto panel = defaultEditor();
    LogCapture capture;
    panel->addFloatingPanel(true);
    QCOMPARE(panel->mediaModel()->length(), 3);
    QVERIFY(panel->panelSlots().at(C::CePdInstructionsPanel));
    QVERIFY(panel->panelSlots().at(C::CePdInstructionsPanel)->isFloating());

    // Each floating role has one slot. A second request is refused with an error and leaves the
    // first panel in place, so the next panel added makes four rows and not five.
    panel->addFloatingPanel(true);
    QCOMPARE(backendErrors(capture, "ERROR: There is already a panel for instructions"), 1);

    panel->addFloatingPanel(false);
    QCOMPARE(panel->mediaModel()->length(), 4);
    QVERIFY(panel->hasActionPanel());
    // Rows follow the slots, not the order of adding: the action panel (slot 3) comes before the
    // instructions panel (slot 4), although it was added later.
    QCOMPARE(shownRoles(*panel), (QStringList { "1T", "2I", "A", "I" }));
    QVERIFY(panel->isFloatingPanel(2));
    QVERIFY(!panel->isFloatingPanel(0));
    // A row beyond the list is answered with false, so a caller need not check the range first.
    QVERIFY(!panel->isFloatingPanel(9));
    panel->addFloatingPanel(false);
    QCOMPARE(backendErrors(capture, "ERROR: There is already a panel for actions media"), 1);

    // Deleting the focused floating panel empties its slot; the focused row stays, and
    // the screens learn that it now holds the instructions panel's media.
    panel->selectMediaPanel(2);
    QVERIFY(panel->editingPanel());
    QVERIFY(!panel->editingTemplate());
    // The plain pointer identifies the media now in row 3. After row 2 is deleted the same object
    // must be found in row 2, moved and not made again.
    const DGuiMedia *floatingInstructions = panel->mediaModel()->m_items.at(3).data();
    QSignalSpy focus(panel.get(), &BeMediaDataPanel::sigFocusedPanelChanged);
    panel->delFloatingPanel();
    QVERIFY(!panel->panelSlots().at(C::CePdActionPanel));
    QCOMPARE(panel->focusedPanelIndex(), 2);
    QCOMPARE(panel->mediaModel()->length(), 3);
    QVERIFY(!panel->hasActionPanel());
    // The index is still 2 but the media behind it has changed, so the signal must be sent all the
    // same: comparing indexes alone would leave the screens on the deleted panel.
    QCOMPARE(focus.count(), 1);
    QCOMPARE(panel->editedMedia(), floatingInstructions);
    QVERIFY(panel->editingPanel());

    // Deleting that one too leaves the row without media.
    panel->delFloatingPanel();
    QCOMPARE(focus.count(), 2);
    // Two rows are left, 0 and 1, yet the focused index remains 2. The index alone does not prove
    // that a media is focused; code that edits must look at editedMedia(), which is null here.
    QCOMPARE(panel->focusedPanelIndex(), 2);
    QVERIFY(!panel->editedMedia());
    QVERIFY(!panel->editingPanel());
}

void TestBeMediaDataPanel::aFloatingPanelShowsTheMediaOfItsRole()
{
    // The node has a media of role A but no panel for it. The media is kept without a row until a
    // panel with that role exists, as the next checks show.
    QVariantMap actionPicture = pictureMedia("arm.png", "A");
    auto node = nodeWith("twoRows", { panelMap("1T", { 0, 0, 100, 70 }), panelMap("2I", { 0, 70, 100, 30 }) },
                         { pictureMedia("a.png", "1"), textMedia("Hello", "2"), actionPicture }, { { "sepV", 70 } });
    BeMediaDataPanel panel;
    panel.setEditable(true);
    panel.loadData(nullptr, node.get(), nullptr);
    QCOMPARE(shownSources(panel), (QStringList { "a.png", "Hello" }));

    panel.addFloatingPanel(false);
    QCOMPARE(shownSources(panel), (QStringList { "a.png", "Hello", "arm.png" }));
    QCOMPARE(panel.mediaModel()->m_items.at(2)->panel(), panel.panelSlots().at(C::CePdActionPanel));
}

void TestBeMediaDataPanel::deletingAFloatingPanelNeedsOne()
{
    auto panel = defaultEditor();
    LogCapture capture;
    // The steps of this test reach the refusals of delFloatingPanel() one after the other: nothing
    // focused, a template panel, a floating panel without roles, and a media without panel. Each
    // one logs its own text.
    panel->selectMediaPanel(-1);
    panel->delFloatingPanel();
    QCOMPARE(backendErrors(capture, "ERROR: No panel edited"), 1);

    panel->selectMediaPanel(0);
    QVERIFY(panel->editingTemplate());
    panel->delFloatingPanel();
    QCOMPARE(backendErrors(capture, "ERROR: Edited panel is not a floating one"), 1);
    QCOMPARE(panel->mediaModel()->length(), 2);

    panel->addFloatingPanel(true);
    const int floatingRow = panel->mediaModel()->length() - 1;
    panel->selectMediaPanel(floatingRow);
    // The panel is still marked as floating, so it gets past the check before. Its role is what
    // names the slot to empty; without one the call must leave the slot as it is.
    panel->panelSlots().at(C::CePdInstructionsPanel)->setRoles(DMediaConstants::PanelRoles());
    panel->delFloatingPanel();
    QCOMPARE(backendErrors(capture, "ERROR: Invalid floating panel roles ="), 1);
    QVERIFY(panel->panelSlots().at(C::CePdInstructionsPanel));

    // The media keeps the focus but loses its panel, which is a different state from having no
    // focused media, and it is reported with a different error.
    panel->editedMedia()->resetPanel();
    panel->delFloatingPanel();
    QCOMPARE(backendErrors(capture, "ERROR: Edited panel is nullptr"), 1);

    panel->selectMediaPanel(-1);
    panel->updateEditedMediaPanel({ { "text", "x" } });
    QCOMPARE(backendErrors(capture, "BeMediaDataPanel::updateEditedMediaPanel: Edited media is null"), 1);
}

void TestBeMediaDataPanel::modifyTheFocusedPanel_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<QRect>("result");
    QTest::addColumn<int>("opacity");

    // The frame of a panel that covers the whole area, used where a drag must have no room to grow
    // or must not touch the frame.
    const QRect full(0, 0, 100, 100);
    // A moved panel keeps its size and stays inside the area: 0 + 90 would put the right edge at
    // 120, so x stops at 100 - 30 = 70.
    QTest::newRow("move width 30 by +90") << int(Mode::CePmmMoving) << QRect(0, 10, 30, 20) << 90 << 0
                                          << QRect(70, 10, 30, 20) << 80;
    QTest::newRow("move past the top left") << int(Mode::CePmmMoving) << QRect(20, 10, 30, 20) << -50 << -50
                                            << QRect(0, 0, 30, 20) << 80;
    QTest::newRow("move down") << int(Mode::CePmmMoving) << QRect(20, 10, 30, 20) << 0 << 15
                               << QRect(20, 25, 30, 20) << 80;
    QTest::newRow("move past the bottom right") << int(Mode::CePmmMoving) << QRect(20, 10, 30, 20) << 90 << 90
                                                << QRect(70, 80, 30, 20) << 80;
    // Resizing on the left moves x and keeps the right edge: x goes from 40 to 30 and the width
    // from 30 to 40, with the edge still at 70. The vertical part of the drag, 7, is ignored.
    QTest::newRow("resize left") << int(Mode::CePmmResizeL) << QRect(40, 0, 30, 100) << -10 << 7
                                 << QRect(30, 0, 40, 100) << 80;
    // The right edge is at 20 and the width may not go below 10, so x stops at 10 instead of
    // reaching 50.
    QTest::newRow("resize left by +50 keeps 10") << int(Mode::CePmmResizeL) << QRect(0, 0, 20, 100) << 50 << 0
                                                 << QRect(10, 0, 10, 100) << 80;
    // x would become -20 and stops at 0. The width grows by the 10 really moved, not by the 30
    // dragged, so the right edge stays at 60.
    QTest::newRow("resize left past the area") << int(Mode::CePmmResizeL) << QRect(10, 0, 50, 100) << -30 << 0
                                               << QRect(0, 0, 60, 100) << 80;
    QTest::newRow("resize right of a full panel") << int(Mode::CePmmResizeR) << full << 10 << 0 << full << 80;
    QTest::newRow("resize right past the left edge") << int(Mode::CePmmResizeR) << QRect(40, 0, 30, 100) << -60
                                                     << 0 << QRect(40, 0, 10, 100) << 80;
    QTest::newRow("resize right") << int(Mode::CePmmResizeR) << QRect(0, 0, 20, 100) << 15 << 0
                                  << QRect(0, 0, 35, 100) << 80;
    // The same rule on the top edge: the bottom edge stays at 50 and the height at 10 or more, so
    // y stops at 40.
    QTest::newRow("resize top by +95") << int(Mode::CePmmResizeT) << QRect(0, 0, 100, 50) << 0 << 95
                                       << QRect(0, 40, 100, 10) << 80;
    QTest::newRow("resize top") << int(Mode::CePmmResizeT) << QRect(0, 50, 100, 40) << 6 << -20
                                << QRect(0, 30, 100, 60) << 80;
    QTest::newRow("resize bottom") << int(Mode::CePmmResizeB) << QRect(0, 10, 100, 40) << 6 << 20
                                   << QRect(0, 10, 100, 60) << 80;
    QTest::newRow("resize bottom of a full panel") << int(Mode::CePmmResizeB) << full << 0 << 30 << full << 80;
    QTest::newRow("resize bottom past the top") << int(Mode::CePmmResizeB) << QRect(0, 50, 100, 40) << 0 << -80
                                                << QRect(0, 50, 100, 10) << 80;
    // The new opacity depends on the length of the horizontal drag and not on the opacity before,
    // which is 80 in these rows: 1 gives 10, 5 to the left gives 20 and 30 gives 100. The result
    // stays between 10 and 100, and the vertical part is ignored.
    QTest::newRow("opacity drag of 1") << int(Mode::CePmmOpacity) << full << 1 << 40 << full << 10;
    QTest::newRow("opacity drag of 30") << int(Mode::CePmmOpacity) << full << 30 << 0 << full << 100;
    QTest::newRow("opacity drag of -5") << int(Mode::CePmmOpacity) << full << -5 << 0 << full << 20;
    // A number that is no mode changes neither frame nor opacity.
    QTest::newRow("unknown mode") << 9 << QRect(0, 10, 30, 20) << 5 << 5 << QRect(0, 10, 30, 20) << 80;
}

void TestBeMediaDataPanel::modifyTheFocusedPanel()
{
    QFETCH(int, mode);
    QFETCH(QRect, frame);
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(QRect, result);
    QFETCH(int, opacity);

    auto panel = defaultEditor();
    panel->addFloatingPanel(false);
    panel->selectMediaPanel(2);
    const QSharedPointer<DMediaPanel> floating = panel->panelSlots().at(C::CePdActionPanel);
    QCOMPARE(panel->editedMedia()->panel(), floating);
    // A floating panel starts with an opacity of 80, which is why the moving and resizing rows
    // expect 80: it shows that they leave the opacity alone.
    QCOMPARE(floating->opacity(), 80);
    // Sets the start frame on the panel itself, so that each row starts from its own frame
    // whatever place a new floating panel gets.
    floating->setFrame(frame.x(), frame.y(), frame.width(), frame.height());

    panel->modifyMediaPanel(Mode(mode), dx, dy);
    QCOMPARE(floating->frame(), result);
    QCOMPARE(floating->opacity(), opacity);
    QVERIFY(floating->frame().width() >= 10 && floating->frame().height() >= 10);
    // QRect::right() and bottom() return the last position inside the rectangle, one less than x +
    // width, so 99 is the edge of an area of 100.
    QVERIFY(floating->frame().left() >= 0 && floating->frame().right() <= 99);
    QVERIFY(floating->frame().top() >= 0 && floating->frame().bottom() <= 99);

    // Without a focused media nothing moves.
    panel->selectMediaPanel(-1);
    panel->modifyMediaPanel(Mode::CePmmMoving, -10, -10);
    QCOMPARE(floating->frame(), result);
}

// ------------------------------------------------------------------ the editor's choices

void TestBeMediaDataPanel::selectMediaPanel_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("focused");

    // Row 0 is focused before each call. An index that fits no row clears the focus instead of
    // keeping the old one, whether it is too large or negative.
    QTest::newRow("row 1") << true << 1 << 1;
    QTest::newRow("the same row") << true << 0 << 0;
    QTest::newRow("beyond the list") << true << 99 << -1;
    QTest::newRow("negative") << true << -5 << -1;
    QTest::newRow("not editable") << false << 1 << -1;
}

void TestBeMediaDataPanel::selectMediaPanel()
{
    QFETCH(bool, editable);
    QFETCH(int, index);
    QFETCH(int, focused);

    auto panel = defaultEditor();
    if (!editable) {
        panel->setEditable(false);
        // Leaving the editor mode drops the focus, and the call below cannot set it again.
        QCOMPARE(panel->focusedPanelIndex(), -1);
    }
    QSignalSpy focus(panel.get(), &BeMediaDataPanel::sigFocusedPanelChanged);
    QSignalSpy type(panel.get(), &BeMediaDataPanel::sigMediaTypeSelectionChanged);
    panel->selectMediaPanel(index);
    QCOMPARE(panel->focusedPanelIndex(), focused);
    // One signal per call, even when the index stays the same: row 0 chosen again, or -1 on a
    // back-end that does not edit. Listeners must not take the signal as proof of a new index.
    QCOMPARE(focus.count(), 1);
    QCOMPARE(panel->editingContent(), focused != -1);
    // QList::value() returns a null pointer for -1, where at() would stop the program, so the same
    // line also checks that nothing is edited without a focus.
    QCOMPARE(panel->editedMedia(), panel->mediaModel()->m_items.value(focused).data());
    // The type is announced for a focused media alone; clearing the focus sends no type.
    QCOMPARE(type.count(), focused == -1 ? 0 : 1);
    if (focused != -1)
        QCOMPARE(type.first().first().toInt(), int(panel->editedMedia()->type()));
}

void TestBeMediaDataPanel::selectMediaTemplateMovesTheFocus_data()
{
    QTest::addColumn<int>("focusedBefore");
    QTest::addColumn<int>("displayTemplate");
    QTest::addColumn<int>("focused");

    // The focus stays on its row if the new template still has that row. Otherwise it goes to row
    // 0, or to -1 when the template shows nothing.
    QTest::newRow("full with row 2 focused") << 2 << int(C::CeMdtFull) << 0;
    QTest::newRow("two rows with row 1 focused") << 1 << int(C::CeMdtTwoRows) << 1;
    QTest::newRow("two rows with row 2 focused") << 2 << int(C::CeMdtTwoRows) << 0;
    QTest::newRow("another three-panel template") << 2 << int(C::CeMdtOneRowOnBottom) << 2;
    // Choosing a template also gives a focus where there was none, so the editor can act on the
    // first row at once.
    QTest::newRow("nothing focused") << -1 << int(C::CeMdtOneRowOnTop) << 0;
    QTest::newRow("none") << 1 << int(C::CeMdtNone) << -1;
    QTest::newRow("out of range") << 1 << 8 << -1;
    QTest::newRow("negative") << 1 << -1 << -1;
}

void TestBeMediaDataPanel::selectMediaTemplateMovesTheFocus()
{
    QFETCH(int, focusedBefore);
    QFETCH(int, displayTemplate);
    QFETCH(int, focused);

    auto node = threePanelNode("oneColumnLeft");
    BeMediaDataPanel panel;
    panel.setEditable(true);
    panel.loadData(nullptr, node.get(), nullptr);
    panel.selectMediaPanel(focusedBefore);
    QCOMPARE(panel.focusedPanelIndex(), focusedBefore);

    panel.selectMediaTemplate(displayTemplate);
    QCOMPARE(panel.focusedPanelIndex(), focused);
    if (displayTemplate < 0 || displayTemplate > 7) {
        // Numbers past either end behave alike: the template reads as _CeMdtNbr, and there are no
        // rows and no separators.
        QCOMPARE(panel.mediaTemplate(), int(C::_CeMdtNbr));
        QCOMPARE(panel.mediaModel()->length(), 0);
        QVERIFY(!panel.horizSepBtVis());
        QVERIFY(!panel.vertiSepBtVis());
    }

    // A back-end that does not edit keeps its template.
    panel.setEditable(false);
    // Read after leaving the editor mode, so the comparison shows that the refused call changed
    // nothing, whatever template the row had chosen.
    const int kept = panel.mediaTemplate();
    panel.selectMediaTemplate(C::CeMdtFull);
    QCOMPARE(panel.mediaTemplate(), kept);
}

void TestBeMediaDataPanel::selectMediaType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("result");

    QTest::newRow("image") << int(C::CeMtImage) << int(C::CeMtImage);
    QTest::newRow("empty") << int(C::CeMtEmpty) << int(C::CeMtEmpty);
    // The call accepts the PDF type although mediaTypeSelector() shows that the selector offers
    // just empty, text and image.
    QTest::newRow("pdf") << int(C::CeMtPdfDoc) << int(C::CeMtPdfDoc);
    // A number that is no type ends as text, which is the type the media starts with, and its
    // wording is still there.
    QTest::newRow("5") << 5 << int(C::CeMtText);
    QTest::newRow("-1") << -1 << int(C::CeMtText);
}

void TestBeMediaDataPanel::selectMediaType()
{
    QFETCH(int, type);
    QFETCH(int, result);

    auto node = nodeWith("twoRows", { panelMap("1T", { 0, 0, 100, 70 }), panelMap("2", { 0, 70, 100, 30 }) },
                         { pictureMedia("a.png", "1"), textMedia("Screw it", "2") });
    BeMediaDataPanel panel;
    panel.setEditable(true);
    panel.loadData(nullptr, node.get(), nullptr);
    panel.selectMediaPanel(1);
    // The pointer is kept because editedMedia() is null once the focus is cleared at the end,
    // while the media itself lives on in its row.
    DGuiMedia *media = panel.editedMedia();
    QCOMPARE(int(media->type()), int(C::CeMtText));

    panel.selectMediaType(type);
    QCOMPARE(int(media->type()), result);
    if (result == int(C::CeMtText))
        QCOMPARE(media->rawText(), QStringLiteral("Screw it"));

    // Without a focused media nothing changes.
    panel.selectMediaPanel(-1);
    panel.selectMediaType(C::CeMtText);
    QCOMPARE(int(media->type()), result);
}

void TestBeMediaDataPanel::mediaTypeSelector()
{
    auto panel = defaultEditor();
    OLM_DSelectorItemDefinition *types = panel->mediaTypeModel();
    QList<int> keys;
    for (const auto &item : types->m_items) {
        keys.append(item->key());
        QVERIFY(!item->icon().isEmpty());
    }
    QCOMPARE(keys, (QList<int> { C::CeMtEmpty, C::CeMtText, C::CeMtImage }));
    QCOMPARE(types->m_items.at(2)->filter(), C::getFilterOfModelType(C::CeMtImage));

    // Focusing the text row moves the mark to its type.
    panel->selectMediaPanel(1);
    // The mark in the selector follows from the event loop, so the check has to wait for it. The
    // type of the media itself can be read at once.
    QTRY_VERIFY(types->m_items.at(1)->selected());
    QVERIFY(!types->m_items.at(2)->selected());

    // Choosing a type in the selector sets the focused media's type and moves the mark,
    // once and from the event loop: the item's own handler has returned by then.
    QSignalSpy relayed(panel.get(), &BeMediaDataPanel::sigMediaTypeSelectionChanged);
    // Acts as a user's choice on the item. The three checks that follow run before the event loop
    // does and must still see the old state.
    types->m_items.at(2)->selectThis();
    QCOMPARE(relayed.count(), 0);
    QCOMPARE(int(panel->editedMedia()->type()), int(C::CeMtText));
    QVERIFY(!types->m_items.at(2)->selected());
    QTRY_COMPARE(int(panel->editedMedia()->type()), int(C::CeMtImage));
    QTRY_VERIFY(types->m_items.at(2)->selected());
    QVERIFY(!types->m_items.at(1)->selected());
    // Setting the type moves the mark, and the moved mark must not set the type again: a single
    // signal shows that the two do not answer each other.
    QCOMPARE(relayed.count(), 1);
    QCOMPARE(relayed.first().first().toInt(), int(C::CeMtImage));
}

void TestBeMediaDataPanel::disabledRoles()
{
    auto panel = defaultEditor();
    // The back-end returns positions in the role model, not values of the enumeration, so the
    // expected roles are converted in the same way.
    const auto index = [](C::EnPanelRole role) { return C::getIndexOfModelRole(role); };
    panel->addFloatingPanel(false);

    panel->selectMediaPanel(-1);
    // A role is disabled when a panel other than the focused one holds it. With no focus each role
    // in use is disabled: 1 and T, 2 and I, and A. Role 3 is free and therefore missing from the
    // list.
    QCOMPARE(panel->disabledRoleIndexes(),
             (QList<int> { index(C::CePrStep1), index(C::CePrTarget), index(C::CePrStep2),
                           index(C::CePrInstructions), index(C::CePrAction) }));
    panel->selectMediaPanel(0);
    // Row 0 holds 1 and T, which stay available to it so that they can be switched off again.
    QCOMPARE(panel->disabledRoleIndexes(),
             (QList<int> { index(C::CePrStep2), index(C::CePrInstructions), index(C::CePrAction) }));
    panel->selectMediaPanel(2);
    QCOMPARE(panel->disabledRoleIndexes(),
             (QList<int> { index(C::CePrStep1), index(C::CePrTarget), index(C::CePrStep2),
                           index(C::CePrInstructions) }));
    QVERIFY(panel->disabledTypeIndexes().isEmpty());

    // The instructions role goes to the focused panel only while no panel holds it.
    panel->activeTextMediaType();
    QVERIFY(!panel->panelSlots().at(C::CePdActionPanel)->hasRole(C::CePrInstructions));
    // Frees the instructions role on the template panel; the call that was refused just before
    // then gives it to the focused action panel.
    panel->panelSlots().at(1)->setRole(C::CePrInstructions, false);
    panel->activeTextMediaType();
    QVERIFY(panel->panelSlots().at(C::CePdActionPanel)->hasRole(C::CePrInstructions));
}

void TestBeMediaDataPanel::defaultLayout()
{
    // A node with an empty layout, as opposed to no node at all: the default layout must also
    // replace a loaded one that shows nothing.
    auto node = nodeWith("none", {}, {});
    BeMediaDataPanel panel;
    panel.setEditable(true);
    panel.loadData(nullptr, node.get(), nullptr);
    QCOMPARE(panel.mediaModel()->length(), 0);

    QSignalSpy inserted(panel.mediaModel(), &QAbstractItemModel::rowsInserted);
    panel.initDefaultData();
    panel.selectMediaPanel(0);
    // The two default media arrive as two separate insertions into the list, not as a reset.
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(panel.mediaTemplate(), int(C::CeMdtTwoRows));
    QCOMPARE(panel.mediaModel()->length(), 2);
    const DGuiMedia *picture = panel.mediaModel()->m_items.at(0).data();
    const DGuiMedia *instructions = panel.mediaModel()->m_items.at(1).data();
    QCOMPARE(int(picture->type()), int(C::CeMtImage));
    // The separator at 85 gives the picture the upper 85 and leaves the text 100 - 85 = 15 at the
    // bottom.
    QCOMPARE(picture->frame(), QRect(0, 0, 100, 85));
    QCOMPARE(picture->opacity(), 100);
    QCOMPARE(int(instructions->type()), int(C::CeMtText));
    QCOMPARE(instructions->textSize(), 50);
    QVERIFY(!instructions->darkMode());
    QCOMPARE(instructions->frame(), QRect(0, 85, 100, 15));
    QCOMPARE(shownRoles(panel), (QStringList { "1T", "2I" }));
    QCOMPARE(panel.vertiSepPos(), 85);
    QCOMPARE(panel.focusedPanelIndex(), 0);
    QVERIFY(panel.editingTemplate());
    QVERIFY(panel.editingActions());
}

void TestBeMediaDataPanel::updateMediaDataWritesTheEditedLayoutBack()
{
    auto node = nodeWith("none", {}, {});
    // Held by a pointer so that the back-end can be destroyed in the middle of the test, before
    // the stored data is read.
    auto panel = std::make_unique<BeMediaDataPanel>();
    panel->setEditable(true);
    panel->loadData(nullptr, node.get(), nullptr);
    panel->initDefaultData();
    panel->selectMediaTemplate(C::CeMdtOneColumnLeft);
    panel->setHorizSepPos(40);
    panel->selectMediaPanel(1);
    panel->updateEditedMediaPanel({ { "text", "Hold the part" } });
    panel->addFloatingPanel(false);
    panel->selectMediaPanel(3);
    // The new floating panel is 10 by 10 at 90, 90, in the bottom right corner, so this drag
    // brings it to 70, 60.
    panel->modifyMediaPanel(Mode::CePmmMoving, -20, -30);
    const QList<QRect> edited = shownFrames(*panel);
    QCOMPARE(edited, (QList<QRect> { { 0, 0, 40, 100 }, { 40, 0, 60, 85 }, { 40, 85, 60, 15 }, { 70, 60, 10, 10 } }));

    // The edits are written into the node's media data by this call, which an editor has to make
    // before the back-end goes.
    panel->updateMediaData();
    // The back-end goes: what it wrote stays whole in the node.
    panel.reset();
    DMediaData *data = node->getMediaData();
    QCOMPARE(int(data->displayTemplate()), int(C::CeMdtOneColumnLeft));
    QCOMPARE(data->sepH(), 40);
    QCOMPARE(data->sepV(), 85);
    QList<QRect> stored;
    // The stored media must give their frames without the back-end, so the panels they point to
    // have to live as long as the node's data.
    for (const auto &media : data->displayedMedia()->m_items)
        stored.append(media->frame());
    QCOMPARE(stored, edited);
    // The text was entered in row 1, whose panel holds the instructions role, and that is where
    // the node finds its instructions text.
    QCOMPARE(data->getInstructionsText(), QStringLiteral("Hold the part"));

    // What the node writes into the sequence file holds the frames as well.
    const QJsonObject json = data->toJson();
    QCOMPARE(json.value("template").toString(), QStringLiteral("oneColumnLeft"));
    QCOMPARE(json.value("sepH").toInt(), 40);
    const QJsonArray panels = json.value("panels").toArray();
    QVERIFY(panels.size() >= 3);
    QCOMPARE(panels.at(0).toObject().value("width").toInt(), 40);

    // Without a media data nothing is written.
    BeMediaDataPanel empty;
    // A back-end that was not given a node has a layout but no media data; writing back must then
    // end quietly.
    empty.initDefaultData();
    empty.updateMediaData();
}

void TestBeMediaDataPanel::loadingTheSameMediaDataRebuildsNothing()
{
    auto node = threePanelNode("oneColumnLeft");
    BeMediaDataPanel panel;
    panel.loadData(nullptr, node.get(), nullptr);
    QSignalSpy changed(&panel, &BeMediaDataPanel::sigMediaDataChanged);
    QSignalSpy reset(panel.mediaModel(), &QAbstractItemModel::modelReset);
    // Holding the shared pointers keeps the old media alive, so equal rows later mean the same
    // objects and not new ones at a reused address.
    const auto rows = panel.mediaModel()->m_items;

    panel.loadData(nullptr, node.get(), nullptr);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(panel.mediaModel()->m_items, rows);

    // A node that goes takes its media data along; clearing still lets its media go.
    node.reset();
    // The back-end does not own the media data and sees it go, but its rows keep their media
    // alive. They disappear with clearData(), not with the node.
    QVERIFY(!panel.mediaData());
    QCOMPARE(panel.mediaModel()->length(), 3);
    panel.clearData();
    QCOMPARE(panel.mediaModel()->length(), 0);
    QCOMPARE(panel.mediaTemplate(), int(C::CeMdtNone));
    QCOMPARE(panel.horizSepPos(), int(C::C_sepUnavailable));
    QCOMPARE(panel.vertiSepPos(), int(C::C_sepUnavailable));
}

void TestBeMediaDataPanel::editorLoadDetachesTheTargets()
{
    BeMediaDataPanel panel;
    // Before any layout the separators hold 0: the screens load data before showing them.
    QCOMPARE(panel.horizSepPos(), 0);
    QVERIFY(panel.horizSepBtVis());
    QVERIFY(panel.vertiSepBtVis());
    QSignalSpy targets(&panel, &BeMediaDataPanel::sigTargetActionsChanged);
    // The wish to show targets has no effect while there are no target actions, so
    // displayTargets() still answers false and the back-end counts as editing the actions.
    panel.setDisplayTargets(true);
    QVERIFY(!panel.displayTargets());
    QVERIFY(panel.editingActions());
    QCOMPARE(panel.unavailablePointIndex(), -1);

    auto node = threePanelNode("full");
    panel.loadData(nullptr, node.get(), nullptr);
    QVERIFY(!panel.targetActions());
    // There were no target actions before the load and none after it, so nothing is announced.
    QCOMPARE(targets.count(), 0);
}

void TestBeMediaDataPanel::runningStepGivesTargetsAndUnavailablePoint()
{
    const QVariantList actions { QVariantMap { { "id", "a1" }, { "label", "First" }, { "x", 20 }, { "y", 30 } },
                                 QVariantMap { { "id", "a2" }, { "label", "Second" }, { "x", 60 }, { "y", 70 } } };
    // The reply names the action "a2", the second in the list, so the unavailable point is
    // expected at index 1.
    const QVariantMap returns { { "actionId", "a2" }, { "toolsData", QVariantMap() }, { "unavailablePoint", true } };
    // The plug-in plays the entries in order: the first confirms the start with two actions,
    // matching the list above, and the second reports the unavailable point.
    const QVariantList script { QVariantMap { { "eventType", "stepStarted" },
                                              { "returns", QVariantMap { { "actionsNumber", 2 } } } },
                                QVariantMap { { "eventType", "actionChanged" }, { "returns", returns } } };
    auto sequence = m_bench->makeReadySequence(
        { SequencerBench::generalNode("SEQ1", "Door", { "T1" }), SequencerBench::linkInNode("in", c_stepId),
          SequencerBench::stepNode(c_stepId, "testStep", "Screw", { "out" },
                                   { { "actions", actions }, { "script", script } }),
          SequencerBench::linkOutNode("out") });
    QVERIFY(sequence);
    sequence->start();
    // The sequence reaches the step through the event loop, not inside start(), so the current
    // step must be awaited before it is used.
    QVERIFY(StationTest::waitUntil([&] {
        return sequence->getCurrentStep() && sequence->getCurrentStep()->getId() == c_stepId;
    }));
    DGuiStep *step = sequence->getCurrentStep();

    BeMediaDataPanel panel;
    QQuickItem area;
    // The wish is set before any step is loaded. It is remembered and takes effect as soon as the
    // step brings its target actions.
    panel.setDisplayTargets(true);
    QSignalSpy unavailable(&panel, &BeMediaDataPanel::sigUnavailablePointChanged);
    QSignalSpy targets(&panel, &BeMediaDataPanel::sigTargetActionsChanged);
    panel.loadData(&area, step);
    QCOMPARE(panel.parentItem(), &area);
    QCOMPARE(panel.targetActions(), step->getActions());
    QCOMPARE(panel.targetActions()->length(), 2);
    QCOMPARE(targets.count(), 1);
    QVERIFY(panel.displayTargets());
    QVERIFY(!panel.editingActions());

    // The step's plug-in marks the second point unavailable: the back-end relays it.
    QTRY_COMPARE(panel.unavailablePointIndex(), 1);
    QVERIFY(unavailable.count() >= 1);

    // A null step only forgets the step, whose changes no longer reach the back-end.
    panel.loadData(&area, nullptr);
    QCOMPARE(panel.unavailablePointIndex(), -1);
    // Unlike clearData(), loading a null step leaves the target actions and the area as they were.
    QCOMPARE(panel.targetActions(), step->getActions());
    const int relayed = unavailable.count();
    // Sent by hand from the step just forgotten: an unchanged count shows that the connection to
    // it was cut, not merely that the step was silent.
    emit step->sigUnavailablePointChanged();
    QCOMPARE(unavailable.count(), relayed);

    // The editor's load keeps no target actions, and says so.
    auto node = threePanelNode("full");
    targets.clear();
    panel.loadData(&area, node.get(), nullptr);
    QVERIFY(!panel.targetActions());
    QCOMPARE(targets.count(), 1);
    // An editor's load takes the targets away, so the display ends although
    // setDisplayTargets(true) is still in force, as the next load of the step relies on no further
    // call.
    QVERIFY(!panel.displayTargets());
    QVERIFY(panel.editingActions());

    // Clearing lets the rest go.
    panel.loadData(&area, step);
    QCOMPARE(panel.targetActions(), step->getActions());
    panel.clearData();
    QVERIFY(!panel.targetActions());
    QVERIFY(!panel.displayTargets());
    QVERIFY(!panel.parentItem());
    QCOMPARE(panel.unavailablePointIndex(), -1);
    const int cleared = unavailable.count();
    // Repeats the check after clearData(), because the step was loaded again and with it the
    // connection was made again.
    emit step->sigUnavailablePointChanged();
    QCOMPARE(unavailable.count(), cleared);
}

void TestBeMediaDataPanel::settersNotifyOnlyChanges()
{
    BeMediaDataPanel panel;
    QSignalSpy margin(&panel, &BeMediaDataPanel::sigPanelsMarginChanged);
    panel.setPanelsMargin(4.0);
    // The difference is far below what matters for a margin: the setter compares with a tolerance,
    // so rounding noise does not send a signal.
    panel.setPanelsMargin(4.0 + 1e-12);
    QCOMPARE(margin.count(), 1);
    panel.setPanelsMargin(4.5);
    QCOMPARE(margin.count(), 2);
    QCOMPARE(panel.panelsMargin(), 4.5);

    QSignalSpy display(&panel, &BeMediaDataPanel::sigDisplayTargetsChanged);
    panel.setDisplayTargets(true);
    panel.setDisplayTargets(true);
    QCOMPARE(display.count(), 1);

    QSignalSpy moving(&panel, &BeMediaDataPanel::sigMovingSeparator);
    panel.setMovingSeparator(true);
    panel.setMovingSeparator(true);
    QCOMPARE(moving.count(), 1);
    QVERIFY(panel.movingSeparator());

    // Entering the editor mode focuses the first row and ends a drag.
    panel.initDefaultData();
    QSignalSpy mode(&panel, &BeMediaDataPanel::sigFunctionModeChanged);
    QSignalSpy focus(&panel, &BeMediaDataPanel::sigFocusedPanelChanged);
    panel.setEditable(true);
    panel.setEditable(true);
    // The second call with the same value is ignored, so mode and focus are each announced once.
    QCOMPARE(mode.count(), 1);
    QCOMPARE(focus.count(), 1);
    QCOMPARE(panel.focusedPanelIndex(), 0);
    QVERIFY(!panel.movingSeparator());
    QCOMPARE(moving.count(), 2);
    panel.setEditable(false);
    QCOMPARE(mode.count(), 2);
    QCOMPARE(panel.focusedPanelIndex(), -1);
}

void TestBeMediaDataPanel::registeredInTheQmlModule()
{
    // Called twice on purpose: a second registration must leave the type usable from QML.
    BeMediaDataPanel::registerClass();
    BeMediaDataPanel::registerClass();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import App 1.0\nBeMediaDataPanel { editable: true; panelsMargin: 4 }", QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *panel = qobject_cast<BeMediaDataPanel *>(object.get());
    QVERIFY(panel);
    QVERIFY(panel->editable());
    QCOMPARE(panel->panelsMargin(), 4.0);
    // The number of the mode is fixed here, while the QML below uses its name; together they cover
    // callers of either kind.
    QCOMPARE(int(BeMediaDataPanel::CePmmOpacity), 5);

    // The media editor calls the node overload from QML, and the modes by name.
    auto node = threePanelNode("oneRowOnTop");
    // The property must be set before the component is created, because Component.onCompleted
    // already reads it. It holds a plain pointer, so the node is declared ahead of the item and is
    // destroyed after it.
    engine.rootContext()->setContextProperty("stepNode", node.get());
    QQmlComponent editor(&engine);
    editor.setData("import QtQuick 2.15\nimport App 1.0\n"
                   "Item { id: area; height: 1500\n"
                   "  property alias backend: backend\n"
                   "  BeMediaDataPanel { id: backend; editable: true }\n"
                   "  Component.onCompleted: { backend.loadData(area, stepNode, null); backend.selectMediaPanel(1);\n"
                   "    backend.modifyMediaPanel(BeMediaDataPanel.CePmmOpacity, 5, 0) } }",
                   QUrl());
    std::unique_ptr<QObject> item(editor.create());
    QVERIFY2(item, qPrintable(editor.errorString()));
    // The alias gives out the inner object as a QObject pointer, so it is read from the property
    // as that and then cast to the back-end.
    auto *loaded = qobject_cast<BeMediaDataPanel *>(item->property("backend").value<QObject *>());
    QVERIFY(loaded);
    QCOMPARE(loaded->mediaData(), node->getMediaData());
    QCOMPARE(loaded->mediaModel()->length(), 3);
    // The area is 1500 high, and 4 % of that is 60: the item handed over from QML really became
    // the parent item.
    QCOMPARE(loaded->editionBtSize(), 60.0);
    // The drag of 5 gives 20, the same as the drag of -5 in the table of modifyTheFocusedPanel(),
    // so the direction does not count.
    QCOMPARE(loaded->editedMedia()->opacity(), 20);
}

// Makes the application object that the event loop, the timed checks and the QML engine need. The
// test class is declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestBeMediaDataPanel)

#include "tst_be_media_data_panel.moc"
