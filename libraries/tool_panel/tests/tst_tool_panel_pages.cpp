/*
 * Checks the maintenance page of one tool per table row. The data slot lists the plug-in, module,
 * back-end and object names of the tools, and Qt Test runs the test slot once for each row. A run
 * builds its own bench, reads the page as served text, then shows it and looks at the live
 * objects. The text checks come first, so a wrong name in the page fails there, before any
 * loading. Rows share no state.
 */
#include "tool_panel_bench.h"

#include <test_support/quick_item_search.h>

#include <QDir>
#include <QFile>
#include <QQuickItemGrabResult>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using ToolPanelTest::PanelNames;
using ToolPanelTest::ToolPanelBench;

/*
 * The one page the tools without channels of their own share, as each of
 * them serves it: for every tool the page names the tool's module, root
 * and back-end, and shown offscreen it carries the tool's name and its
 * three controls, found by object name. With TOOL_PANEL_GRAB_DIR set, each
 * page is also saved there, as served ("<tool>.qml") and as shown
 * ("<tool>.png"), to be compared with another build's.
 */
class TestToolPanelPages : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds this slot by its name, the test's name plus "_data"; rename both together or
    // the test loses its rows.
    void eachToolShowsTheSharedPage_data();
    void eachToolShowsTheSharedPage();
};

// Values go into a row in the order of the columns below. All columns are strings, so Qt cannot
// catch two swapped values by type; such a mistake shows up only when the test runs.
void TestToolPanelPages::eachToolShowsTheSharedPage_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("serialSuffix");

    // The leading dot belongs to the value, since the test appends it straight to the column's
    // object name.
    const QString idValue = QStringLiteral(".idValue");
    QTest::newRow("eztester") << "plgn_tool_eztester"
                              << "{95a076e0-ab9b-44ef-96eb-5c12ceee25fa}"
                              << "PlgLibToolEzTester"
                              << "BeMaintenanceToolEzTester"
                              << "maintenance_panel_tool_ez" << idValue;
    QTest::newRow("hytorc") << "plgn_tool_hytorc"
                            << "{258717e9-6fbb-4524-9657-5b7b2319d989}"
                            << "PlgLibToolHytorc"
                            << "BeMaintenanceToolHytorc"
                            << "maintenance_panel_tool_hytorc" << idValue;
    // The root has no "tool_" part here, unlike in the other rows: roots follow no strict pattern,
    // which is why each row spells its own out instead of deriving it from the plug-in.
    QTest::newRow("mitutoyo caliper") << "plgn_tool_mitutoyo_caliper"
                                      << "{21595f2f-8c77-4288-ae49-e4126df86f16}"
                                      << "PlgLibToolMitutoyoCaliper"
                                      << "BeMaintenanceToolMitutoyoCaliper"
                                      << "maintenance_panel_mitutoyo_caliper" << idValue;
    QTest::newRow("multispindle") << "plgn_tool_multispindle"
                                  << "{24a746f5-4ace-4a1c-a9c2-c28a3f333b51}"
                                  << "PlgLibToolMultispindle"
                                  << "BeMaintenanceToolMultispindle"
                                  << "maintenance_panel_tool_multispindle" << idValue;
    QTest::newRow("norbar") << "plgn_tool_norbar"
                            << "{0b4346b0-40e8-4b15-bf9a-52189d73900e}"
                            << "PlgLibToolNorbar"
                            << "BeMaintenanceToolNorbar"
                            << "maintenance_panel_tool_notbar" << idValue;
    QTest::newRow("stanley") << "plgn_tool_stanley"
                             << "{0adfefe7-43ce-4db0-9dd0-e7d692116a2d}"
                             << "PlgLibToolStanley"
                             << "BeMaintenanceToolStanley"
                             << "maintenance_panel_tool_stanley" << idValue;
    QTest::newRow("stanley riveter") << "plgn_tool_stanley_riveter"
                                     << "{9309ef4e-d324-4409-b77d-a7ef2d8537fd}"
                                     << "PlgLibToolStanleyRiveter"
                                     << "BeMaintenanceToolStanleyRiveter"
                                     << "maintenance_panel_tool_stanley_riveter" << idValue;
    QTest::newRow("tohnichi fd") << "plgn_tool_tohnichi_fd"
                                 << "{096728da-2b76-4df7-8f77-e0a4585135cb}"
                                 << "PlgLibToolTohnichiFd"
                                 << "BeMaintenanceToolTohnichiFd"
                                 << "maintenance_panel_tool_tohnichi_fd" << idValue;
    QTest::newRow("tohnichi fh") << "plgn_tool_tohnichi_fh"
                                 << "{7036c10a-3f58-4087-b765-cb8f0fb8af60}"
                                 << "PlgLibToolTohnichiFh"
                                 << "BeMaintenanceToolTohnichiFh"
                                 << "maintenance_panel_tool_tohnichi_fh" << idValue;
    // This page names its serial number control differently, so the row gives its own suffix in
    // place of idValue.
    QTest::newRow("quendo") << "plgn_tool_velmar_quendo"
                            << "{fe68f24c-ac43-4833-abc7-7d9f33744448}"
                            << "PlgLibToolQuendo"
                            << "BeMaintenanceToolQuendo"
                            << "maintenance_panel_tool_quendo"
                            << ".idValueSetSerialNumber";
}

void TestToolPanelPages::eachToolShowsTheSharedPage()
{
    // QFETCH declares a local variable and looks its column up by that name, so names and types
    // must match those of addColumn().
    QFETCH(QString, plugin);
    QFETCH(QString, id);
    QFETCH(QString, module);
    QFETCH(QString, backend);
    QFETCH(QString, root);
    QFETCH(QString, serialSuffix);

    PanelNames names;
    names.pluginFile = plugin;
    names.pluginId = QUuid(id);
    names.module = module;
    names.backend = backend;
    names.rootName = root;
    names.serialSuffix = serialSuffix;
    // Owned here, so the bench goes away at the end of each row, also when a failed QVERIFY
    // returns early. The panel and items obtained from it below must not be used after that.
    auto bench = std::make_unique<ToolPanelBench>(names);
    QVERIFY(bench->start(QStringLiteral("Tool-1")));

    const QString text = QString::fromUtf8(bench->servedPanel(bench->tool()));
    // The line break is part of the match, so the version must end there: "1.0" passes, "1.01"
    // does not.
    QVERIFY(text.contains(QStringLiteral("import %1 1.0\n").arg(module)));
    QVERIFY(text.contains(QStringLiteral("objectName: \"%1\"").arg(root)));
    // The spaces before and the brace after pin the whole type name. Without the brace, a back-end
    // whose name merely begins with the expected one would pass too, and the table has such a
    // pair.
    QVERIFY(text.contains(QStringLiteral("    %1 {\n").arg(backend)));

    QQuickItem *panel = bench->showPanel();
    QVERIFY(panel);
    QCOMPARE(panel->objectName(), root);
    QCOMPARE(panel->property("name").toString(), QStringLiteral("Tool-1"));
    // Retried while events are processed, because the connection may be reported some time after
    // the page is shown.
    QTRY_VERIFY(panel->property("connected").toBool());

    // Searched by object name through all descendants as a plain QObject, so the back-end need not
    // be a visual item.
    QObject *be = panel->findChild<QObject *>(root + QStringLiteral(".be"));
    QVERIFY(be);
    // className() includes the namespace. Matching from "::" on accepts any namespace but requires
    // the complete class name; on failure the real name is printed.
    QVERIFY2(
        QByteArray(be->metaObject()->className()).endsWith("::" + backend.toLatin1()), be->metaObject()->className());

    // Object names are chained with dots: root "maintenance_panel_tool_ez" gives
    // "maintenance_panel_tool_ez.idColumn", and its serial number control is
    // "maintenance_panel_tool_ez.idColumn.idValue".
    const QString column = root + QStringLiteral(".idColumn");
    QVERIFY(bench->item(column));
    // Pairs of name suffix and expected title. The titles are text ids, so the check holds only
    // while the page shows them untranslated.
    const QList<QPair<QString, QString>> fields {
        { serialSuffix, QStringLiteral("maintenance_panel_Serial_number") },
        { QStringLiteral(".idValueSetValidityDate"), QStringLiteral("maintenance_panel_Validity_date") },
    };
    for (const auto &field : fields) {
        QQuickItem *item = bench->item(column + field.first);
        QVERIFY2(item, qPrintable(field.first));
        QCOMPARE(item->property("title").toString(), field.second);
    }
    // Hidden while the validity is permanent, as the tool's record starts.
    QQuickItem *days = bench->item(column + QStringLiteral(".idExpirationInDays"));
    // The control has to exist and carry its title even though it is not visible.
    QVERIFY(days);
    QCOMPARE(days->property("title").toString(), QStringLiteral("maintenance_panel_Alert_before_expiration"));
    QVERIFY(!days->isVisible());

    // Unset and empty are treated alike: nothing is saved and the test ends here.
    const QString grabs = qEnvironmentVariable("TOOL_PANEL_GRAB_DIR");
    if (!grabs.isEmpty()) {
        // The row's tag becomes the file name, with underscores for spaces: a tag "a b" gives
        // "a_b.qml" and "a_b.png". The directory must already exist, as nothing here creates it.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        const QString path = QDir(grabs).filePath(tag);
        QFile served(path + QStringLiteral(".qml"));
        QVERIFY(served.open(QIODevice::WriteOnly));
        served.write(text.toUtf8());
        // The grab is asynchronous: the result must be kept alive, and its image is filled in only
        // once ready() is emitted.
        const QSharedPointer<QQuickItemGrabResult> grab = panel->grabToImage();
        QVERIFY(grab);
        QSignalSpy ready(grab.data(), &QQuickItemGrabResult::ready);
        // The count is looked at first, so a signal that has already come is not waited for again.
        QVERIFY(ready.count() || ready.wait());
        QVERIFY(grab->image().save(path + QStringLiteral(".png")));
    }
}

// Provides main(). The .moc include after it is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(TestToolPanelPages)

#include "tst_tool_panel_pages.moc"
