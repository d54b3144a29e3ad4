// The topology editor's work on the element records of the real workspace:
// the parameter trees of the selected element and the edits written back,
// the channel lists and links, the number of channel modules, the device
// paths and the ART template folder (a real folder with links and
// sub-folders).

#include <station/workplace/tests/workplace_fixture.h>

#include <station/workplace/topology/channel_model.h>
#include <station/workplace/topology/json_entry.h>
#include <test_support/log_capture.h>
#include <test_support/station_texts.h>
#include <test_support/working_folder.h>
#include <station/workplace/topology/topology_graph.h>
#include <station/workplace/topology/tree_model.h>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJSEngine>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace WorkplaceTest;
using StationTest::LogCapture;

namespace {

// Reads the entry through the model's data(), as a view would. An index without an entry gives a
// default JsonEntry with an empty key, which some checks use to show that a row does not exist.
JsonEntry entryAt(const TreeModel *tree, const QModelIndex &index)
{
    return tree->data(index).value<JsonEntry>();
}

// Lists one level only, in row order; without a parent this is the top level of the tree.
QStringList keys(const TreeModel *tree, const QModelIndex &parent = QModelIndex())
{
    QStringList result;
    for (int row = 0; row < tree->rowCount(parent); ++row)
        result.append(entryAt(tree, tree->index(row, 0, parent)).key());
    return result;
}

// Reads the rows directly and keeps an empty id as an empty string, so the "no channel" choice
// stays visible in comparisons.
QStringList ids(const OLM_ChannelModel *model)
{
    QStringList result;
    for (const QSharedPointer<ChannelModel> &row : model->m_items)
        result.append(row->id());
    return result;
}

//! The entry of \a index as the parameter popup hands it back: a script object turned into JSON.
QJsonValue edited(const TreeModel *tree, const QModelIndex &index, const QString &script)
{
    // One engine serves all calls; the global "entry" is overwritten each time, so no call sees
    // the object of the one before.
    static QJSEngine engine;
    const JsonEntry entry = entryAt(tree, index);
    QJSValue object = engine.newObject();
    const QMetaObject &meta = JsonEntry::staticMetaObject;
    // JsonEntry is a gadget and not a QObject, so its properties are read with readOnGadget().
    // Starting at propertyOffset() takes the properties JsonEntry declares itself.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        object.setProperty(QString::fromLatin1(meta.property(i).name()),
                           engine.toScriptValue(meta.property(i).readOnGadget(&entry)));
    engine.globalObject().setProperty(QStringLiteral("entry"), object);
    // The script changes the global object in place, and the next line reads it back. The result
    // of the script is not looked at: if it throws, the entry comes back as far as it had been
    // changed.
    engine.evaluate(script);
    return engine.fromScriptValue<QJsonValue>(engine.globalObject().property(QStringLiteral("entry")));
}

// Returns the first entry with that id from a section of the stored configuration. A missing
// section, one that is not an array and an unknown id all give an empty object, so a comparison
// with a real entry fails.
QJsonObject sectionEntry(const QSharedPointer<Element> &element, const QString &section, const QString &id)
{
    for (const QJsonValue &value : element->configuration.value(section).toArray()) {
        if (value.toObject().value(QStringLiteral("id")).toString() == id)
            return value.toObject();
    }
    return QJsonObject();
}

// Replaces an existing file. The contents are flushed when the QFile is destroyed on return. A
// failed QVERIFY leaves only this helper: the test is marked as failed but its next lines still
// run.
void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

} // namespace

// Drives the editor without QML: a test loads a station into the bench, chooses an element with
// editNode(), calls the editor as the popups would, and compares the element records kept by the
// workspace. The editor, the bench and the template folder on disk are shared, so a test that
// changes records or files sets up its own starting state first.
class TestTopologyEditing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TopologyGraph::registerClass();
        QVERIFY(m_bench.setUp());
        // No QML engine is passed: the editor has no scene to draw in and is used for its models
        // and records alone.
        m_editor = std::make_unique<TopologyGraph>(nullptr, m_bench.productsPath(), m_bench.iconsFolder());
        QCOMPARE(m_editor->templateFolder(), m_bench.templatesFolder());
        // The first tests only read and rely on this station; QTest runs them in the order they
        // are declared.
        loadStation();
    }

    void cleanupTestCase()
    {
        // The editor goes before the workspace it points into.
        m_editor.reset();
        m_bench.unload();
    }

    // Elements are given by short names, because their ids are random and differ with each load;
    // the test looks the id up.
    void elementKindsFollowTheirPlugins_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<bool>("usbDriver");
        QTest::addColumn<bool>("serialToolDetection");
        QTest::addColumn<bool>("artPositioning");
        QTest::newRow("serial driver") << "driver" << true << false << false;
        QTest::newRow("HYTORC device") << "hytorc" << false << true << false;
        QTest::newRow("ART device") << "artDevice" << false << false << true;
        QTest::newRow("ART positioning tool") << "art" << false << false << true;
        QTest::newRow("other device") << "device" << false << false << false;
        QTest::newRow("other tool") << "tool" << false << false << false;
        QTest::newRow("nothing") << "" << false << false << false;
    }

    void elementKindsFollowTheirPlugins()
    {
        QFETCH(QString, element);
        QFETCH(bool, usbDriver);
        QFETCH(bool, serialToolDetection);
        QFETCH(bool, artPositioning);
        // A name not in the map gives a null QUuid, whose text is a uuid of zeros and not an empty
        // string. The row "nothing" therefore chooses an id that no element has.
        const QMap<QString, QUuid> ids{{"driver", m_driver}, {"hytorc", m_hytorc}, {"artDevice", m_artDevice},
                                       {"art", m_art}, {"device", m_device}, {"tool", m_tool}};
        // Starts from the tool with a channel model, so that the last check can tell a cleared
        // flag from one that was never set.
        m_editor->editNode(m_modular.toString());
        QVERIFY(m_editor->hasChannelModel());
        m_editor->editNode(ids.value(element).toString());
        QCOMPARE(m_editor->isUsbDriver(), usbDriver);
        QCOMPARE(m_editor->hasSerialToolDetection(), serialToolDetection);
        QCOMPARE(m_editor->isArtPositionning(), artPositioning);
        // Each selection starts afresh.
        QVERIFY(!m_editor->hasChannelModel());
    }

    void aParameterWithoutANameIsHeadedInTheStationsLanguage()
    {
        QVERIFY(StationTest::installStationTexts(QStringLiteral("fr_FR")));
        // Puts the English texts back on every way out, including the early return of a failed
        // QCOMPARE; later tests compare English headings.
        const auto english = qScopeGuard([] { StationTest::installStationTexts(QStringLiteral("en_GB")); });
        m_editor->editNode(m_tool.toString());
        // The heading is made when the element is chosen, so the language must be installed before
        // editNode(). "P3" is missing because its visibility is "hidden".
        QCOMPARE(keys(m_editor->parametersTree()), (QStringList { "P1", "P2", "Arr", "Paramètre sans nom" }));
    }

    void shownParametersBecomeTwoLevelTrees()
    {
        TreeModel *tree = m_editor->parametersTree();
        // Attached before the tree is filled, so it checks the model's signals and indexes during
        // the rebuild too. The editor refills this same TreeModel for each selection, which is why
        // the pointer stays usable below.
        QAbstractItemModelTester tester(tree, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(m_editor.get(), &TopologyGraph::sigSelectionChanged);
        m_editor->editNode(m_tool.toString());
        QCOMPARE(changed.count(), 1);

        QCOMPARE(keys(tree), (QStringList{"P1", "P2", "Arr", "Un-named parameter"}));
        const QModelIndex p1 = tree->index(0, 0);
        QCOMPARE(entryAt(tree, p1).id(), QStringLiteral("p1"));
        // A single value also gets two levels: a header that counts as an array, and one child
        // below it that carries the value. Both have the key "P1"; the child names its header in
        // parentId.
        QVERIFY(entryAt(tree, p1).isArray());
        const JsonEntry p1Value = entryAt(tree, tree->index(0, 0, p1));
        QCOMPARE(p1Value.key(), QStringLiteral("P1"));
        QCOMPARE(p1Value.value(), QVariant(5));
        QCOMPARE(p1Value.parentId(), QStringLiteral("p1"));
        QCOMPARE(p1Value.visibility(), QStringLiteral("public"));
        QCOMPARE(p1Value.comment(), QStringLiteral("five"));
        QVERIFY(p1Value.isObject());
        // The array's sub-entry without "id" and the hidden one have no row.
        QCOMPARE(keys(tree, tree->index(2, 0)), QStringList{"A1"});
        // Row 2 is "Arr", since the hidden P3 takes up no row.
        QCOMPARE(entryAt(tree, tree->index(0, 0, tree->index(2, 0))).parentId(), QStringLiteral("arr"));
        // There is no second child under P1, so the index is invalid and the entry read from it is
        // empty.
        QCOMPARE(entryAt(tree, tree->index(1, 0, p1)).key(), QString());
        // A section that is not an array gives an empty tree.
        QVERIFY(m_editor->presetsTree()->isEmpty());
        // The tool has three channels, but the two with visibility "readonly2" get no row in this
        // tree. The link popup's list, toolProps(), does show them.
        QCOMPARE(keys(m_editor->channelsTree()), QStringList{"Input 1"});

        // Selecting nothing empties the trees.
        m_editor->editNode(QString());
        QVERIFY(tree->isEmpty());
    }

    void loadersRefuseAMissingTree()
    {
        LogCapture log;
        const QJsonArray section{parameter("p", "P", 1)};
        // With no tree to fill, both loaders must log and return before they use the null parent
        // passed along with it.
        m_editor->loadParameters(section, nullptr, nullptr, QString());
        m_editor->loadObject(parameter("p", "P", 1), nullptr, nullptr, QStringLiteral("p"));
        QVERIFY(log.contains(QStringLiteral("TopologyGraph::loadParameters: TreeModel pointer is null")));
        QVERIFY(log.contains(QStringLiteral("TopologyGraph::loadObject: TreeModel pointer is null")));
        // Not an array: nothing, and nothing logged.
        TreeModel tree;
        m_editor->loadParameters(QJsonObject{{"id", "p"}}, tree.rootItem(), &tree, QString());
        QVERIFY(tree.isEmpty());
        // The suffix follows the name.
        m_editor->loadParameters(section, tree.rootItem(), &tree, QStringLiteral(" (2)"));
        QCOMPARE(keys(&tree), QStringList{"P (2)"});
    }

    // Each row gives the tree row to edit, the script that plays the user's change, and the stored
    // entry expected afterwards. Row -1 stands for the header itself and 0 for the value below it.
    void editsReachTheElement_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QJsonObject>("expected");
        QTest::addColumn<bool>("written");

        // Must equal the p1 that loadStation() stores, comment included, because the whole entry
        // is compared.
        QJsonObject p1 = parameter("p1", "P1", 5);
        p1.insert("comment", "five");
        QJsonObject renamed = p1;
        // The popup's field is called "key", but the record keeps it as "name"; the value 5 must
        // survive the rename.
        renamed.insert("name", "Renamed");
        QJsonObject number = p1;
        number.insert("value", 7.5);
        QTest::newRow("single value: only its value") << 0 << "entry.value = 7.5" << number << true;
        QTest::newRow("header: its name, its id kept") << -1 << "entry.key = 'Renamed'" << renamed << true;
        // The popup's number field reads "abc" as NaN, which the file would keep as null.
        QTest::newRow("number field without a number") << 0 << "entry.value = parseFloat('abc')" << p1 << false;
    }

    void editsReachTheElement()
    {
        QFETCH(int, row);
        QFETCH(QString, script);
        QFETCH(QJsonObject, expected);
        QFETCH(bool, written);
        // Loaded again for each row, since the previous one has changed the stored p1.
        loadStation();
        m_editor->editNode(m_tool.toString());
        TreeModel *tree = m_editor->parametersTree();
        const QModelIndex header = tree->index(0, 0);
        const QModelIndex index = row < 0 ? header : tree->index(row, 0, header);
        // A copy taken before the edit, so the last line can show that the row changes exactly
        // when the record does.
        const JsonEntry rowBefore = entryAt(tree, index);
        QSignalSpy changed(m_editor.get(), &TopologyGraph::sigSelectionChanged);
        m_editor->editProperty(QStringLiteral("parameters"), index, QModelIndex(), edited(tree, index, script));
        QCOMPARE(sectionEntry(m_bench.elementOf(m_tool), "parameters", "p1"), expected);
        QCOMPARE(changed.count(), written ? 1 : 0);
        QCOMPARE(entryAt(tree, index) != rowBefore, written);
    }

    void subParameterEditReplacesThatObjectOnly()
    {
        loadStation();
        m_editor->editNode(m_tool.toString());
        TreeModel *tree = m_editor->parametersTree();
        // Row 2 is the array parameter and its row 0 is A1, the only sub-entry shown.
        const QModelIndex a1 = tree->index(0, 0, tree->index(2, 0));
        m_editor->editProperty(QStringLiteral("parameters"), a1, QModelIndex(),
                               edited(tree, a1, QStringLiteral("entry.value = false")));

        const QJsonArray values = sectionEntry(m_bench.elementOf(m_tool), "parameters", "arr")
                                      .value("value").toArray();
        // The two sub-entries without a row are still in the record. Rebuilding the array from the
        // visible rows would lose them.
        QCOMPARE(values.size(), 3);
        const QJsonObject a1Stored = values.at(0).toObject();
        QCOMPARE(a1Stored.value("value"), QJsonValue(false));
        // parentId exists only to tie a row to its header and is not written to the record.
        QVERIFY(!a1Stored.contains("parentId"));
        // Unlike a single value, where only "value" is replaced, a sub-entry is stored with the
        // popup's own field names, hence "key".
        QCOMPARE(a1Stored.value("key").toString(), QStringLiteral("A1"));
        QCOMPARE(values.at(1), m_arrValues.at(1));
        // m_arrValues holds the array as loaded, so entries 1 and 2 are shown to be unchanged.
        QCOMPARE(values.at(2), m_arrValues.at(2));
        // The row shows the edit at once, without a rebuild.
        QCOMPARE(entryAt(tree, a1).value(), QVariant(false));
        QCOMPARE(entryAt(tree, a1).parentId(), QStringLiteral("arr"));
    }

    void channelListsOfferTheDeviceChannelsByType()
    {
        loadStation();
        m_editor->updateIoLinksModel(m_device.toString(), m_tool.toString());
        // Each device list starts with an empty id, the choice for no channel. The private output
        // "hidden" is not offered.
        QCOMPARE(ids(m_editor->devDigitalOutProps()), (QStringList{"", "do1", "do2"}));
        QCOMPARE(ids(m_editor->devDigitalInProps()), (QStringList{"", "di1"}));
        QCOMPARE(ids(m_editor->devAnalogInProps()), (QStringList{"", "ai1"}));
        QCOMPARE(ids(m_editor->devAnalogOutProps()), (QStringList{"", "ao1"}));
        // The tool's own list has no empty choice, and it includes the "counter" channel, whose
        // type matches none of the four device lists.
        QCOMPARE(ids(m_editor->toolProps()), (QStringList{"I1", "O1", "X1"}));
        QCOMPARE(m_editor->toolProps()->m_items.first()->type(), QStringLiteral("digitalInput"));
        QCOMPARE(m_editor->toolProps()->m_items.first()->role(), QStringLiteral("io"));
        QCOMPARE(m_editor->getPortTitle(QStringLiteral("do2")), QStringLiteral("Out 2"));
        // An unknown channel id gives an empty title.
        QCOMPARE(m_editor->getPortTitle(QStringLiteral("none")), QString());
        QCOMPARE(m_editor->toolLinks()->length(), 0);
    }

    void linksAreWrittenInToolChannelOrder()
    {
        loadStation();
        m_editor->updateIoLinksModel(m_device.toString(), m_tool.toString());
        // The popup asks for each row's link, in the rows' order, then the user picks.
        for (const QString &id : {QStringLiteral("X1"), QStringLiteral("O1"), QStringLiteral("I1")})
            QCOMPARE(m_editor->getDeviceLink(id), QString());
        m_editor->setDeviceLink(QStringLiteral("O1"), QStringLiteral("di1"));
        // A channel never asked for is not in the map: nothing changes for it.
        m_editor->setDeviceLink(QStringLiteral("never"), QStringLiteral("do1"));
        // Nothing reaches the tool's record until this call, which writes the whole map at once.
        m_editor->setIoConnections();

        // "id" is the device channel and "value" the tool channel. Channels left without a choice
        // are written too, with an empty "id".
        const QJsonArray expected{QJsonObject{{"id", ""}, {"value", "I1"}},
                                  QJsonObject{{"id", "di1"}, {"value", "O1"}},
                                  QJsonObject{{"id", ""}, {"value", "X1"}}};
        // The links are stored in the tool's record under the id of the device, not in the
        // device's record.
        QCOMPARE(m_bench.elementOf(m_tool)->linkChannels.value(m_device.toString()).toArray(), expected);

        // Opened again: the stored links are the starting choices.
        m_editor->updateIoLinksModel(m_device.toString(), m_tool.toString());
        QCOMPARE(m_editor->toolLinks()->length(), 3);
        QCOMPARE(m_editor->getLink(QStringLiteral("O1")), QStringLiteral("di1"));
        QCOMPARE(m_editor->getDeviceLink(QStringLiteral("O1")), QStringLiteral("di1"));
        QCOMPARE(m_editor->getLink(QStringLiteral("nothing")), QString());

        // An unknown channel is entered on first read, so that a choice for it takes effect.
        QCOMPARE(m_editor->getDeviceLink(QStringLiteral("extra")), QString());
        m_editor->setDeviceLink(QStringLiteral("extra"), QStringLiteral("do2"));
        m_editor->setIoConnections();
        const QJsonArray stored = m_bench.elementOf(m_tool)->linkChannels.value(m_device.toString()).toArray();
        // Three tool channels and "extra" make 4.
        QCOMPARE(stored.size(), 4);
        // In key order: capitals sort before small letters.
        QCOMPARE(stored.at(3), QJsonValue(QJsonObject{{"id", "do2"}, {"value", "extra"}}));
    }

    void modulesAddAndRemoveWholeChannelGroups()
    {
        loadStation();
        m_editor->editNode(m_modular.toString());
        QVERIFY(m_editor->hasChannelModel());
        // The number is not stored but follows from the channels: 8 channels over a model of 4
        // entries give 2 modules.
        QCOMPARE(m_editor->currentModulesNumber(), 2);
        // Watches the channel tree while it grows and shrinks below.
        QAbstractItemModelTester tester(m_editor->channelsTree(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        // The size counts modules, not channels: 3 modules of 4 entries give 12. The first 8 stay
        // and one group is added after them.
        m_editor->setChannelsSize(3);
        QJsonArray channels = m_bench.elementOf(m_modular)->configuration.value("channels").toArray();
        QCOMPARE(channels.size(), 12);
        QStringList added;
        for (int i = 8; i < 12; ++i)
            added << channels.at(i).toObject().value("id").toString() + "/"
                         + channels.at(i).toObject().value("name").toString();
        // Built from the model by putting the module number in place of "%" in the id and after
        // the name: "m%_a" and "A" become "m3_a" and "A3".
        QCOMPARE(added, (QStringList{"m3_a/A3", "m3_b/B3", "m3_c/C3", "m3_d/D3"}));
        QCOMPARE(m_editor->currentModulesNumber(), 3);

        // Modules are removed from the end, so the group of module 1 is left and its last channel
        // is m1_d.
        m_editor->setChannelsSize(1);
        channels = m_bench.elementOf(m_modular)->configuration.value("channels").toArray();
        QCOMPARE(channels.size(), 4);
        QCOMPARE(channels.at(3).toObject().value("id").toString(), QStringLiteral("m1_d"));
        QCOMPARE(m_editor->currentModulesNumber(), 1);

        // A tool without channel model changes nothing.
        m_editor->editNode(m_tool.toString());
        // The request is ignored, and the tool keeps its three channels.
        m_editor->setChannelsSize(5);
        QCOMPARE(m_bench.elementOf(m_tool)->configuration.value("channels").toArray().size(), 3);
    }

    // The value "bluetooth" is reported as a flag instead of a path, and parameters after it are
    // left out: the product id appears only when it stands before the path. A usual path is handed
    // on whole, semicolons included.
    void usbPathOfTheSerialDriver_data()
    {
        QTest::addColumn<QJsonArray>("parameters");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("bluetooth first")
            << QJsonArray{parameter("usbPath", "Path", "bluetooth"), parameter("productId", "Product", "6001")}
            << QVariantMap{{"bluetooth", true}};
        QTest::newRow("bluetooth after the product")
            << QJsonArray{parameter("productId", "Product", "6001"), parameter("usbPath", "Path", "bluetooth")}
            << QVariantMap{{"productId", "6001"}, {"bluetooth", true}};
        QTest::newRow("usb path")
            << QJsonArray{parameter("usbPath", "Path", "SN42;1-2;ttyUSB0;0403"), parameter("productId", "Product", "6001")}
            << QVariantMap{{"usbPath", "SN42;1-2;ttyUSB0;0403"}, {"productId", "6001"}};
        QTest::newRow("nothing") << QJsonArray{parameter("baud", "Baud", 9600)} << QVariantMap{};
    }

    void usbPathOfTheSerialDriver()
    {
        QFETCH(QJsonArray, parameters);
        QFETCH(QVariantMap, expected);
        // The row's parameters become those of the serial driver, which is chosen next.
        loadStation(parameters);
        m_editor->editNode(m_driver.toString());
        QVERIFY(m_editor->isUsbDriver());
        QCOMPARE(m_editor->getUsbDevicePath(), expected);
        // The property that QML reads must agree with the method.
        QCOMPARE(m_editor->property("usbDevicePath").toMap(), expected);

        // Reading, as the setup popup does when it opens and when it is cancelled, writes nothing.
        const QJsonValue before = m_bench.elementOf(m_driver)->configuration.value("parameters");
        m_editor->getUsbDevicePath();
        QCOMPARE(m_bench.elementOf(m_driver)->configuration.value("parameters"), before);
    }

    void settingThePathsRewritesOneEntry()
    {
        loadStation({parameter("usbPath", "Path", "bluetooth"), parameter("productId", "Product", "6001")});
        m_editor->editNode(m_driver.toString());
        QSignalSpy changed(m_editor.get(), &TopologyGraph::sigSelectionChanged);
        // Replaces the value inside the existing entry: below there are still two entries in the
        // same order, and the product id is unchanged.
        m_editor->setUsbDevicePath(QStringLiteral("SN7;1-1;ttyUSB1;0403"));
        QVERIFY(!changed.isEmpty());
        const QJsonArray parameters =
            m_bench.elementOf(m_driver)->configuration.value("parameters").toArray();
        QCOMPARE(parameters.size(), 2);
        QCOMPARE(parameters.at(0), QJsonValue(parameter("usbPath", "Path", "SN7;1-1;ttyUSB1;0403")));
        QCOMPARE(parameters.at(1), QJsonValue(parameter("productId", "Product", "6001")));
        QCOMPARE(m_editor->getUsbDevicePath().value("usbPath").toString(), QStringLiteral("SN7;1-1;ttyUSB1;0403"));

        // The paired tool of a HYTORC device.
        m_editor->editNode(m_hytorc.toString());
        QVERIFY(m_editor->hasSerialToolDetection());
        QVERIFY(!m_editor->isUsbDriver());
        // Read from the device's parameter "serialId", although another parameter stands before
        // it.
        QCOMPARE(m_editor->getSerialDevicePath(), QStringLiteral("SN1"));
        m_editor->setSerialDevicePath(QStringLiteral("SN2"));
        QCOMPARE(sectionEntry(m_bench.elementOf(m_hytorc), "parameters", "serialId"),
                 parameter("serialId", "Serial", "SN2"));
        // Only "serialId" is rewritten; its neighbour keeps its value.
        QCOMPARE(sectionEntry(m_bench.elementOf(m_hytorc), "parameters", "other"),
                 parameter("other", "Other", 1));
        QCOMPARE(m_editor->property("serialDevicePath").toString(), QStringLiteral("SN2"));

        // Another kind of element: no path is read or written.
        m_editor->setUsbDevicePath(QStringLiteral("x"));
        QCOMPARE(m_editor->getUsbDevicePath(), QVariantMap());
        QCOMPARE(m_bench.elementOf(m_driver)->configuration.value("parameters").toArray().at(0),
                 QJsonValue(parameter("usbPath", "Path", "SN7;1-1;ttyUSB1;0403")));
    }

    void artImportReplacesTheElementsEarlierTemplates()
    {
        loadStation();
        QDir folder(m_bench.templatesFolder());
        // Starts from an empty folder, because the exact list of files is compared and other tests
        // leave files here.
        QVERIFY(folder.removeRecursively() || !folder.exists());
        QVERIFY(QDir().mkpath(folder.path()));
        // "Tool_A_" is how the element "Tool A" is marked inside its templates. own.atti carries
        // the mark and has to go, other.atti belongs to another tool and stays.
        writeFile(folder.filePath("own.atti"), "name=Tool_A_1");
        writeFile(folder.filePath("other.atti"), "name=Tool_B_1");
        // The marker is found anywhere in the text: another element's template can carry it too.
        writeFile(folder.filePath("lookalike.atti"), "name=MyTool_A_1");
        // Carries the mark too but does not end in .atti, so it must survive the import.
        writeFile(folder.filePath("own.txt"), "name=Tool_A_1");
        writeFile(folder.filePath("tpl.atti"), "name=Unrelated");
        // Together with tpl.atti this takes two names that the imported file could have had.
        writeFile(folder.filePath("tpl_4.atti"), "name=Unrelated");
        QTemporaryDir usbKey;
        writeFile(usbKey.filePath("tpl.atti"), "name=Tool_A_2");

        m_editor->editNode(m_art.toString());
        QVERIFY(m_editor->isArtPositionning());
        QVERIFY(m_editor->importArtTemplateFile(usbKey.filePath("tpl.atti")));
        // tpl.atti is taken, so the copy becomes tpl_5.atti, one past the existing tpl_4.atti
        // although lower numbers are free. own.atti and lookalike.atti are gone.
        QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
                 (QStringList{"other.atti", "own.txt", "tpl.atti", "tpl_4.atti", "tpl_5.atti"}));
        QFile copy(folder.filePath("tpl_5.atti"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("name=Tool_A_2"));

        // Imported again: its own earlier template goes, the name is free.
        QVERIFY(m_editor->importArtTemplateFile(usbKey.filePath("tpl.atti")));
        QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
                 (QStringList{"other.atti", "own.txt", "tpl.atti", "tpl_4.atti", "tpl_5.atti"}));
    }

    void artImportKeepsANameStartingWithAColonInTheTemplateFolder()
    {
        loadStation();
        QTemporaryDir usbKey;
        // Joined by hand, because Qt reads a leading colon as the start of a resource path and
        // QDir::filePath() would not put such a name below the folder.
        writeFile(usbKey.path() + "/:tpl.atti", "name=Unrelated");
        StationTest::WorkingFolder working;
        QVERIFY(working.isValid());

        m_editor->editNode(m_art.toString());
        QVERIFY(m_editor->importArtTemplateFile(usbKey.path() + "/:tpl.atti"));
        // The copy must not end up in the working directory; the lines below find it in the
        // template folder under its full name.
        QCOMPARE(working.strays(), QStringList());
        QFile copy(m_bench.templatesFolder() + "/:tpl.atti");
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("name=Unrelated"));
        QVERIFY(m_editor->getInstalledArtTemplatesList().contains(":tpl.atti"));
    }

    void artImportRefusals()
    {
        loadStation();
        QTemporaryDir usbKey;
        writeFile(usbKey.filePath("new.atti"), "x");
        LogCapture log;
        // A plain device is chosen, so the import is refused although the file exists.
        m_editor->editNode(m_device.toString());
        QVERIFY(!m_editor->importArtTemplateFile(usbKey.filePath("new.atti")));
        QVERIFY(log.contains("ERROR: importArtTemplateFile: current tool is not VARAZIDEVA positionning"));
        m_editor->editNode(m_art.toString());
        // Now the element is the right one and only the source is missing, which gives a different
        // message.
        QVERIFY(!m_editor->importArtTemplateFile(usbKey.filePath("missing.atti")));
        QVERIFY(log.contains("ERROR: Template file does not exist"));
        // A missing template folder is made.
        QDir(m_bench.templatesFolder()).removeRecursively();
        QVERIFY(m_editor->importArtTemplateFile(usbKey.filePath("new.atti")));
        QVERIFY(QFile::exists(QDir(m_bench.templatesFolder()).filePath("new.atti")));
    }

    void deletingTakesBareNamesOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        QTest::newRow("empty") << "" << false;
        // The test creates a/b and ../outside.atti as real files, so these names are refused for
        // their form and not because nothing is there.
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("up") << "../outside.atti" << false;
        QTest::newRow("missing") << "missing.atti" << false;
        QTest::newRow("bare name") << "keep.atti" << true;
    }

    void deletingTakesBareNamesOnly()
    {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        const QDir folder(m_bench.templatesFolder());
        // Also creates the template folder itself, which an earlier test may have removed.
        QVERIFY(QDir().mkpath(folder.filePath("a")));
        writeFile(folder.filePath("a/b"), "x");
        // Written again for each row, since the row "bare name" deletes it.
        writeFile(folder.filePath("keep.atti"), "x");
        writeFile(folder.filePath("../outside.atti"), "x");
        QCOMPARE(m_editor->deleteArtTemplateFile(name), removed);
        QVERIFY(QFile::exists(folder.filePath("a/b")));
        QVERIFY(QFile::exists(folder.filePath("../outside.atti")));
        // The file disappears only when its own bare name was given; the refused names leave it in
        // place.
        QCOMPARE(QFile::exists(folder.filePath("keep.atti")), !removed);
    }

    void installedTemplatesAreFilesOnly()
    {
        QDir folder(m_bench.templatesFolder());
        folder.removeRecursively();
        // A folder whose name ends in .atti, to show that the ending alone does not make a
        // template.
        QVERIFY(QDir().mkpath(folder.filePath("sub.atti")));
        writeFile(folder.filePath("b.atti"), "x");
        writeFile(folder.filePath("a.atti"), "x");
        writeFile(folder.filePath("c.txt"), "x");
        // A link is left out even though its target is listed itself.
        QVERIFY(QFile::link(folder.filePath("a.atti"), folder.filePath("link.atti")));
        // Sorted by name: b.atti was written first but comes second.
        QCOMPARE(m_editor->getInstalledArtTemplatesList(), (QStringList{"a.atti", "b.atti"}));
    }

    // Without a template folder the names would resolve in the working
    // directory or at the root of the file system: nothing is touched.
    void withoutTemplateFolderNoFileIsTouched()
    {
        loadStation();
        // The editor reads this setting in its constructor, so it is emptied just before a
        // separate editor is built and restored right after. That editor keeps the empty folder,
        // and the setting is correct again for the others.
        QVERIFY(PreConfiguration::updateData(QStringLiteral("templatesDirPath"), QString()));
        LogCapture log;
        TopologyGraph editor(nullptr, m_bench.productsPath(), QString());
        QVERIFY(PreConfiguration::updateData(QStringLiteral("templatesDirPath"), m_bench.templatesFolder()));
        // Without a GuiEngine the editor works, unpublished.
        const QList<LogCapture::Line> lines = log.linesContaining(QStringLiteral("Failure to get instance of GuiEngine"));
        QVERIFY(!lines.isEmpty());
        QVERIFY(lines.last().text.contains(QStringLiteral("static")));
        QCOMPARE(editor.templateFolder(), QString());

        QTemporaryDir work;
        // The working directory belongs to the whole process, so it is remembered in order to be
        // put back.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        // Carries the mark of "Tool A". An import that looked for earlier templates in the working
        // directory would delete it.
        writeFile(work.filePath("old.atti"), "name=Tool_A_1");
        QTemporaryDir usbKey;
        writeFile(usbKey.filePath("new.atti"), "name=Tool_A_2");
        editor.initialize(m_bench.workspace(), QStringLiteral("noGraphHere"), false);
        editor.editNode(m_art.toString());
        QVERIFY(editor.isArtPositionning());
        // The three results are kept and checked only after the directory is restored, because a
        // failing QVERIFY returns at once.
        const bool imported = editor.importArtTemplateFile(usbKey.filePath("new.atti"));
        const bool deleted = editor.deleteArtTemplateFile(QStringLiteral("old.atti"));
        const QStringList listed = editor.getInstalledArtTemplatesList();
        QDir::setCurrent(previous);
        QVERIFY(!imported);
        QVERIFY(!deleted);
        QCOMPARE(listed, QStringList());
        // The old file is still there and no copy has been added.
        QCOMPARE(QDir(work.path()).entryList(QDir::Files), QStringList{"old.atti"});
    }

    void withoutWorkspaceNothingIsWritten()
    {
        loadStation();
        m_editor->editNode(m_tool.toString());
        TreeModel *tree = m_editor->parametersTree();
        const QModelIndex p1 = tree->index(0, 0, tree->index(0, 0));
        // Prepared while the workspace is loaded, as if the popup were still open when the
        // workspace goes away.
        const QJsonValue edit = edited(tree, p1, QStringLiteral("entry.value = 9"));
        m_bench.unload();
        LogCapture log;
        QSignalSpy changed(m_editor.get(), &TopologyGraph::sigSelectionChanged);
        // The record can no longer be written, which is logged, but the row takes the new value
        // and the signal is sent all the same.
        m_editor->editProperty(QStringLiteral("parameters"), p1, QModelIndex(), edit);
        QCOMPARE(changed.count(), 1);
        QVERIFY(log.contains("ERROR: Workspace pointer undefined"));
        QCOMPARE(entryAt(tree, p1).value(), QVariant(9));
        QCOMPARE(m_editor->getChildrenCount(m_device.toString()), 0);
        m_editor->updateIoLinksModel(m_device.toString(), m_tool.toString());
        // Without records the list still offers the empty choice, while the tool's own list has no
        // rows at all.
        QCOMPARE(ids(m_editor->devDigitalOutProps()), QStringList{""});
        QCOMPARE(m_editor->toolProps()->length(), 0);
    }

    void resetEmptiesTheSelection()
    {
        loadStation();
        // Uses the tool with a channel model and sets edit mode and selection, so that each value
        // checked below really has something to lose.
        m_editor->editNode(m_modular.toString());
        m_editor->setEdit(true);
        m_editor->setSelection(QStringLiteral("tool"));
        QSignalSpy changed(m_editor.get(), &TopologyGraph::sigSelectionChanged);
        QSignalSpy updated(m_editor.get(), &TopologyGraph::sigTopologyUpdated);
        m_editor->clearTopology();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(updated.count(), 1);
        QVERIFY(!m_editor->edit());
        QCOMPARE(m_editor->selection(), QString());
        QCOMPARE(m_editor->currentNodeUid(), QString());
        QVERIFY(!m_editor->hasChannelModel());
        QVERIFY(m_editor->channelsTree()->isEmpty());
        // The setters notify even an unchanged value.
        m_editor->setSelection(QString());
        m_editor->setEdit(false);
        // One signal from clearTopology() and one from each of the two setters.
        QCOMPARE(changed.count(), 3);
    }

private:
    /*!
     * A device with channels of the four types and a private one, on a
     * serial driver with \a driverParameters; on it a tool with parameters
     * and three channels, a tool with a channel model of four entries and
     * two modules, and the ART tool "Tool A"; a HYTORC device on its own.
     */
    void loadStation(const QJsonArray &driverParameters = {})
    {
        m_driver = QUuid::createUuid();
        m_device = QUuid::createUuid();
        m_tool = QUuid::createUuid();
        m_modular = QUuid::createUuid();
        m_art = QUuid::createUuid();
        m_hytorc = QUuid::createUuid();
        const QUuid end = QUuid::createUuid();
        const QUuid hytorcEnd = QUuid::createUuid();
        m_artDevice = QUuid::createUuid();
        const QUuid artEnd = QUuid::createUuid();

        const QJsonArray deviceChannels{channel("ai1", "In A", "analogInput"), channel("ao1", "Out A", "analogOutput"),
                                        channel("di1", "In 1", "digitalInput"), channel("do1", "Out 1", "digitalOutput"),
                                        channel("do2", "Out 2", "digitalOutput"),
                                        channel("hidden", "Hidden", "digitalOutput", "private")};
        // Three sub-entries of which only the first gets a row: the second has no id and the third
        // has an empty visibility.
        m_arrValues = QJsonArray{parameter("a1", "A1", true), parameter(QString(), "No id", 1),
                                 parameter("a3", "A3", 3, QString())};
        // Replaced by an object without any "id" key, which differs from an entry whose id is
        // empty.
        m_arrValues[1] = QJsonObject{{"name", "No id"}, {"value", 1}, {"visibility", "public"}};
        QJsonObject p1 = parameter("p1", "P1", 5);
        p1.insert("comment", "five");
        // Covers the cases of the tree tests: a comment, a read-only and a hidden parameter, an
        // array, an empty name, and a "presets" section that is an object where an array is
        // expected.
        const QJsonObject toolSections{
            {"parameters", QJsonArray{p1, parameter("p2", "P2", "x", "readonly"), parameter("p3", "P3", 1, "hidden"),
                                      parameter("arr", "Arr", m_arrValues), parameter("nn", QString(), "v")}},
            {"channels", QJsonArray{channel("I1", "Input 1", "digitalInput"),
                                    channel("O1", "Output 1", "digitalOutput", "readonly2"),
                                    channel("X1", "Other", "counter", "readonly2")}},
            {"presets", QJsonObject{{"not", "an array"}}}};
        QJsonArray model;
        QJsonArray modules;
        // The "%" marks the place of the module number.
        for (const QString &letter : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")})
            model.append(parameter("m%_" + letter, letter.toUpper(), QJsonArray{}, "public"));
        for (int module = 1; module <= 2; ++module) {
            for (const QJsonValue &entry : model) {
                // A copy, so the model entry keeps its "%" for the next module.
                QJsonObject c = entry.toObject();
                // Follows the same naming as the editor: module 2 and "m%_a" give "m2_a", with the
                // name "A2". Two modules of four entries make 8 channels.
                c.insert("id", c.value("id").toString().replace('%', QString::number(module)));
                c.insert("name", QString(c.value("name").toString() + QString::number(module)));
                modules.append(c);
            }
        }
        // The second list holds the devices and tools; the driver and the end elements appear only
        // among the records.
        QVERIFY(m_bench.load(
            {element(m_driver, c_serialDriverPluginId, "Line", end, QString(),
                     {{"parameters", driverParameters}}),
             endOf(end), endOf(hytorcEnd),
             element(m_device, WorkspaceBench::c_devicePluginId, "Rack", m_driver, "XAB-12",
                     {{"channels", deviceChannels}}),
             element(m_tool, WorkspaceBench::c_toolPluginId, "Wrench", m_device, "T-XAB", toolSections),
             element(m_modular, WorkspaceBench::c_toolPluginId, "Modules", m_device, "T-XAB2",
                     {{"channelModel", model}, {"channels", modules}}),
             element(m_art, WorkspaceBench::c_artPluginId, "Tool A", m_device),
             element(m_artDevice, c_artDevicePluginId, "Camera", artEnd), endOf(artEnd),
             element(m_hytorc, c_hytorcDevicePluginId, "Hytorc", hytorcEnd, QString(),
                     {{"parameters", QJsonArray{parameter("other", "Other", 1), parameter("serialId", "Serial", "SN1")}}})},
            {m_device, m_tool, m_modular, m_art, m_hytorc, m_artDevice}));
        // Hands the newly loaded workspace to the editor. No graph has this name, so nothing is
        // drawn, but the element calls work on the new records.
        m_editor->initialize(m_bench.workspace(), QStringLiteral("noGraphHere"), false);
    }

    TopologyBench m_bench;
    std::unique_ptr<TopologyGraph> m_editor;
    // The array as it was loaded, kept to compare the sub-entries that an edit must leave alone.
    QJsonArray m_arrValues;
    // New values with each loadStation(), so an id read before a reload no longer names an
    // element.
    QUuid m_driver, m_device, m_tool, m_modular, m_art, m_hytorc, m_artDevice;
};

QTEST_MAIN(TestTopologyEditing)
#include "tst_topology_editing.moc"
