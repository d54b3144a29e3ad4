/*
 * Checks how a command publishes its declarations, looks up values and behaves as a clone. Small
 * commands declare known parameters, and withPlugin hands them a pointer to a plug-in map owned by
 * the test, so lookups fall from the instruction to the plug-in and then to the declared defaults.
 * Other tests read channels, lower roles and links from that same map, link a clone to an order,
 * and delete the plug-in under a living clone. Log capture tells a silent fallback from a reported
 * failure.
 */
#include <plugins_management/commands/d_abstract_command.h>
#include <plugins_management/bus/d_messenger.h>
#include <plugins_management/commands/d_order.h>
#include <plugins_management/plugin/d_plugin_config.h>
#include <utilities/kernel/d_type_code.h>
#include <test_support/log_capture.h>
#include "test_commands.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace PluginTest;

namespace {

//! A command that declares nothing of its own.
class PlainCommand : public Cloneable<PlainCommand>
{
public:
    explicit PlainCommand(const QVariantMap &parameters = {}, QObject *parent = nullptr)
        : Cloneable(QStringLiteral("plain"), parameters, parent)
    {
    }
};

//! Declares "B", then "A", then "limit" without a default.
class DeclaringCommand : public Cloneable<DeclaringCommand>
{
public:
    explicit DeclaringCommand(const QVariantMap &parameters = {}, QObject *parent = nullptr)
        : Cloneable(QStringLiteral("declaring"), parameters, parent)
    {
        // "B" comes before "A" on purpose: declaration order then differs from the sorted key
        // order of a QVariantMap, so a test can tell which of the two a method returns.
        declareAParameter(QStringLiteral("B"), QStringLiteral("strg"), QStringLiteral("Second letter"),
                          QStringLiteral("bee"));
        declareAParameter(QStringLiteral("A"), QStringLiteral("ui16"), QStringLiteral("First letter"), 1);
        declareAParameter(QStringLiteral("limit"), QStringLiteral("uint"), QStringLiteral("No default"));
        declareAResult(QStringLiteral("count"), QStringLiteral("uint"), QStringLiteral("Counted"), 3);
    }
};

QJsonObject item(const QString &name, const QString &description, const QString &tag)
{
    // The long name is derived from the tag through DTypeCode, so expectations follow the type
    // table instead of repeating its texts.
    return { { QStringLiteral("name"), name },
             { QStringLiteral("description"), description },
             { QStringLiteral("type"), tag },
             { QStringLiteral("typeName"), DTypeCode(tag).fullName() } };
}

QVariantMap withPlugin(QVariantMap parameters, QVariantMap *plugin)
{
    // Only the pointer is stored. The map must outlive the command, which reads later changes to
    // it and can write into it; the parameters themselves are a copy.
    parameters.insert(QStringLiteral("pluginParameters"), QVariant::fromValue(plugin));
    return parameters;
}

} // namespace

// QtTest runs the private slots in declaration order. A slot ending in "_data" fills the table for
// the slot of the same name without that suffix, which then runs once per row.
class TestDAbstractCommand : public QObject
{
    Q_OBJECT

private slots:
    void describesItsBaseDeclarations();
    void keepsDeclarationOrderAndFirstDeclaration();
    void setsItsDescriptionOnce();
    void looksUpParametersInOrder_data();
    void looksUpParametersInOrder();
    void reportsAParameterFoundNowhere();
    void looksUpPluginParametersById_data();
    void looksUpPluginParametersById();
    void isValidOnlyLinkedAndComplete();
    void readsLowersChannelsAndLinks();
    void readsEveryChannelFormOfTheElementFile_data();
    void readsEveryChannelFormOfTheElementFile();
    void writesThePluginParametersOfEveryClone();
    void keepsAClonePastItsPlugin();
};

void TestDAbstractCommand::describesItsBaseDeclarations()
{
    PlainCommand command;
    // PlainCommand declares nothing, so the "replyTimeout" parameter and the "doneOk" return value
    // expected here come from its base.
    QJsonObject replyTimeout = item(QStringLiteral("replyTimeout"), QStringLiteral("Reply timeout"),
                                    QStringLiteral("uint"));
    replyTimeout.insert(QStringLiteral("default"), 9000);
    const QJsonObject expected {
        { QStringLiteral("name"), QStringLiteral("plain") },
        { QStringLiteral("description"), QString() },
        { QStringLiteral("parameters"), QJsonArray { replyTimeout } },
        { QStringLiteral("results"), QJsonArray() },
        { QStringLiteral("returns"),
          QJsonArray { item(QStringLiteral("doneOk"), QStringLiteral("Return TRUE if success, FALSE otherwise"),
                            QStringLiteral("bool")) } },
    };
    // The long names come from the type table; a tag it lacks would read "unfound".
    QVERIFY(replyTimeout.value(QStringLiteral("typeName")).toString() != QLatin1String("unfound"));
    QVERIFY(DTypeCode(QStringLiteral("bool")).fullName() != QLatin1String("unfound"));
    QCOMPARE(command.description(), expected);

    QJsonObject full = expected;
    // The full description is the plain one plus a "behavior" object, so the expected value is
    // extended rather than written again.
    full.insert(QStringLiteral("behavior"), QJsonObject { { QStringLiteral("source"), QStringLiteral("cpp") },
                                                           { QStringLiteral("addInputParametersToResults"), false } });
    QCOMPARE(command.fullDescription(), full);
    QVERIFY(!command.isRecurrent());
    QVERIFY(StreamCommand().isRecurrent());
    // The metacast must answer both to the interface's name and to its identifier string;
    // qobject_cast to an interface relies on the latter.
    QVERIFY(command.qt_metacast("ICommand"));
    QVERIFY(command.qt_metacast(ICommand_iid));
}

void TestDAbstractCommand::keepsDeclarationOrderAndFirstDeclaration()
{
    DeclaringCommand command;
    const QJsonArray parameters = command.description().value(QStringLiteral("parameters")).toArray();
    QStringList names;
    for (const QJsonValue &parameter : parameters)
        names << parameter.toObject().value(QStringLiteral("name")).toString();
    // The published array keeps declaration order, with the base's "replyTimeout" first because
    // the base constructor runs before the declarations.
    QCOMPARE(names, QStringList({ "replyTimeout", "B", "A", "limit" }));
    // A parameter without a default has no "default" key at all, so readers can tell this from a
    // default that is empty.
    QVERIFY(!parameters.at(3).toObject().contains(QStringLiteral("default")));

    // A second declaration of a name returns false and changes nothing: "B" keeps the type "strg"
    // and the default "bee".
    QVERIFY(!command.declareAParameter(QStringLiteral("B"), QStringLiteral("bool"), QStringLiteral("Again"), true));
    const QVariantMap arguments = command.commandArguments();
    // The arguments are a map keyed by name, so here the names come out sorted, unlike in the
    // array above.
    QCOMPARE(arguments.keys(), QStringList({ "A", "B", "limit", "replyTimeout" }));
    QCOMPARE(arguments.value(QStringLiteral("B")).toMap().value(QStringLiteral("type")).toString(),
             QStringLiteral("strg"));
    QCOMPARE(arguments.value(QStringLiteral("B")).toMap().value(QStringLiteral("default")).toString(),
             QStringLiteral("bee"));

    // The same name may be a result too; a result's default is not published.
    QVERIFY(command.declareAResult(QStringLiteral("B"), QStringLiteral("strg"), QStringLiteral("As result")));
    const QJsonArray results = command.description().value(QStringLiteral("results")).toArray();
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.at(0).toObject(), item(QStringLiteral("count"), QStringLiteral("Counted"), QStringLiteral("uint")));
    // Names are sorted here, and uppercase sorts before lowercase: "B" precedes "count" although
    // "count" was declared first and stands first in the results array.
    QCOMPARE(command.getResultVariableName(), QStringList({ "B", "count" }));
}

void TestDAbstractCommand::setsItsDescriptionOnce()
{
    PlainCommand command;
    // Setting an empty description succeeds without using up the single change, so the following
    // non-empty text is still accepted. Only the third call is refused.
    QVERIFY(command.setDescription(QString()));
    QVERIFY(command.setDescription(QStringLiteral("Reads")));
    QVERIFY(!command.setDescription(QStringLiteral("Writes")));
    QCOMPARE(command.description().value(QStringLiteral("description")).toString(), QStringLiteral("Reads"));
}

void TestDAbstractCommand::looksUpParametersInOrder_data()
{
    QTest::addColumn<QVariantMap>("instruction");
    QTest::addColumn<QVariantMap>("plugin");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");

    // Each place holds a different value, 10, 20, 30 or 40, so the result names the layer it came
    // from. The rows then drop one layer at a time, starting with the one searched first.
    const QVariantMap everywhere { { "A", 10 }, { "parameters", QVariantMap { { "A", 20 } } } };
    const QVariantMap pluginEverywhere { { "A", 30 }, { "parameters", QVariantMap { { "A", 40 } } } };
    QTest::newRow("instruction") << everywhere << pluginEverywhere << QString("A") << QVariant(10);
    QTest::newRow("instruction parameters")
        << QVariantMap { { "parameters", QVariantMap { { "A", 20 } } } } << pluginEverywhere << QString("A") << QVariant(20);
    QTest::newRow("plug-in") << QVariantMap() << pluginEverywhere << QString("A") << QVariant(30);
    QTest::newRow("plug-in parameters")
        << QVariantMap() << QVariantMap { { "parameters", QVariantMap { { "A", 40 } } } } << QString("A") << QVariant(40);
    // The declared default 1 wins over the 5 that the test passes as the caller's default.
    QTest::newRow("declared default") << QVariantMap() << QVariantMap() << QString("A") << QVariant(1);
    // The caller's default is used only for a name that was never declared.
    QTest::newRow("caller default") << QVariantMap() << QVariantMap() << QString("undeclared") << QVariant(5);
    // A declared name without a default gives an invalid QVariant; the caller's 5 is not used, and
    // nothing is logged.
    QTest::newRow("declared without default") << QVariantMap() << QVariantMap() << QString("limit") << QVariant();
}

void TestDAbstractCommand::looksUpParametersInOrder()
{
    QFETCH(QVariantMap, instruction);
    QFETCH(QVariantMap, plugin);
    QFETCH(QString, name);
    QFETCH(QVariant, expected);

    StationTest::LogCapture log;
    DeclaringCommand command(withPlugin(instruction, &plugin));
    // The plug-in map is a local of this function, so the pointer held by the command stays good
    // for the whole lookup.
    QCOMPARE(command.getParameterValue(name, 5), expected);
    QCOMPARE(log.lines().size(), 0);
}

void TestDAbstractCommand::reportsAParameterFoundNowhere()
{
    StationTest::LogCapture log;
    DeclaringCommand command;
    // With no caller default and no declaration there is nothing to fall back on: the result is
    // invalid and exactly one error line is written.
    QVERIFY(!command.getParameterValue(QStringLiteral("undeclared")).isValid());
    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to get parameter")), 1);
}

void TestDAbstractCommand::looksUpPluginParametersById_data()
{
    QTest::addColumn<QVariantMap>("plugin");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<int>("errorLines");

    const QVariantMap section { { "parameters", QVariantMap { { "port", "502" } } } };
    // A missing or empty section gives an empty map, not the default 7. The default applies only
    // when the section has entries but not this id, as in the "id absent" row.
    QTest::newRow("no section") << QVariantMap() << int(QMetaType::Int) << QVariant(QVariantMap()) << 0;
    QTest::newRow("empty section") << QVariantMap { { "parameters", QVariantMap() } } << int(QMetaType::Int)
                                   << QVariant(QVariantMap()) << 0;
    QTest::newRow("id absent") << QVariantMap { { "parameters", QVariantMap { { "host", "x" } } } }
                               << int(QMetaType::Int) << QVariant(7) << 0;
    // The stored text "502" is converted to the requested int, 502.
    QTest::newRow("converted") << section << int(QMetaType::Int) << QVariant(502) << 0;
    // A type the lookup cannot produce gives an invalid value and one error line, again without
    // using the default.
    QTest::newRow("type not handled") << section << int(QMetaType::QDateTime) << QVariant() << 1;
}

void TestDAbstractCommand::looksUpPluginParametersById()
{
    QFETCH(QVariantMap, plugin);
    QFETCH(int, type);
    QFETCH(QVariant, expected);
    QFETCH(int, errorLines);

    StationTest::LogCapture log;
    PlainCommand command(withPlugin({}, &plugin));
    const QVariant value = command.getParameterById(QStringLiteral("port"), QMetaType::Type(type), 7);
    QCOMPARE(value, expected);
    // Two QVariants of different numeric types can compare equal, so the type is checked
    // separately.
    QCOMPARE(value.userType(), expected.userType());
    QCOMPARE(log.count(QStringLiteral("ERROR: Field ")), errorLines);
}

void TestDAbstractCommand::isValidOnlyLinkedAndComplete()
{
    const auto messenger = DMessenger::createAndInitMessenger(QStringLiteral("Plug"), QUuid::createUuid());
    QObject plugin;
    // Returns a text rather than a bool, so a failed comparison shows at which stage the command
    // was wrong: before linking, while linked, or after its order went.
    const auto check = [&](const QVariantMap &parameters) {
        const QSharedPointer<ICommand> command = DeclaringCommand().clone(parameters);
        if (command->isValid())
            return QStringLiteral("valid before linking");
        // The order makes the link and its destruction ends it. The shared pointer to the command
        // stays in this lambda, so validity can still be asked after the order is gone.
        QScopedPointer<DOrder> order(new DOrder(1, QUuid::createUuid(), command, 1000, &plugin, messenger));
        const bool linked = command->isValid();
        order.reset();
        if (command->isValid())
            return QStringLiteral("valid after its order went");
        return linked ? QStringLiteral("valid") : QStringLiteral("invalid");
    };
    // "A" and "B" have defaults, so "limit" is the one parameter that decides whether the command
    // is complete.
    QCOMPARE(check({ { "limit", 3 } }), QStringLiteral("valid"));
    QCOMPARE(check({}), QStringLiteral("invalid"));
    // A value nested under "parameters" does not make the command complete, although
    // getParameterValue would find it there.
    QCOMPARE(check({ { "parameters", QVariantMap { { "limit", 3 } } } }), QStringLiteral("invalid"));
}

void TestDAbstractCommand::readsLowersChannelsAndLinks()
{
    QVariantMap plugin {
        { "objectIds", QVariantMap { { "Me", QUuid::createUuid() }, { "tool", "t" }, { "device", "d" } } },
        { "channels", QVariantMap { { "ch1", QVariantMap { { "pin", 4 } } },
                                    { "ch2", QVariantMap { { "id", "other" }, { "pin", 5 } } } } },
        { "links", QVariantList { QVariantMap { { "name", "no channels" } },
                                  QVariantMap { { "channels", QVariantList { QVariantMap { { "id", "ch1" }, { "value", "Start" } },
                                                                             QVariantMap { { "id", "ch2" }, { "value", "Stop" } } } } } } },
    };
    PlainCommand command(withPlugin({}, &plugin));
    // The roles are the keys of "objectIds" without "Me", in sorted order.
    QCOMPARE(command.getPluginLowersRoles(), QStringList({ "device", "tool" }));
    QCOMPARE(command.getChannelsList(), QStringList({ "ch1", "ch2" }));
    // "ch1" has no "id" field, so its map key answers for it. "ch2" has one, and that field wins
    // for this question, yet the channel is still listed and found under its key.
    QCOMPARE(command.getInfoFromChannel(QStringLiteral("ch1"), QStringLiteral("id"), QMetaType::QString),
             QVariant(QStringLiteral("ch1")));
    QCOMPARE(command.getInfoFromChannel(QStringLiteral("ch2"), QStringLiteral("id"), QMetaType::QString),
             QVariant(QStringLiteral("other")));
    // A field the channel lacks is the type's empty value, not the default.
    QCOMPARE(command.getInfoFromChannel(QStringLiteral("ch1"), QStringLiteral("inverted"), QMetaType::Bool, true),
             QVariant(false));
    // The default is used only when the channel itself is unknown.
    QCOMPARE(command.getInfoFromChannel(QStringLiteral("none"), QStringLiteral("pin"), QMetaType::Int, 9), QVariant(9));
    // The link without channels is passed over, and the match is on the channel's "value". It is
    // case-sensitive: "stop" finds nothing and gives an empty string.
    QCOMPARE(command.getLinkedChannel(QStringLiteral("Stop")), QStringLiteral("ch2"));
    QCOMPARE(command.getLinkedChannel(QStringLiteral("stop")), QString());

    StationTest::LogCapture log;
    // Channels may also come as a list, where each entry must carry its own "id". The second entry
    // has none, so it is left out and reported once.
    QVariantMap listed { { "channels", QVariantList { QVariantMap { { "id", "a" } }, QVariantMap { { "pin", 1 } } } } };
    PlainCommand fromList(withPlugin({}, &listed));
    QCOMPARE(fromList.getChannelsList(), QStringList({ "a" }));
    QCOMPARE(log.count(QStringLiteral("ERROR: The channel doesn't have an ID :")), 1);
    QCOMPARE(PlainCommand().getPluginLowersRoles(), QStringList());
}

void TestDAbstractCommand::readsEveryChannelFormOfTheElementFile_data()
{
    // A channel with its fields at its top level, or as id/value sub-entries.
    const char *flatA = R"({"id": "lockChange", "register": 10, "writeRegisterType": "singleRegister"})";
    const char *flatB = R"({"id": "motorRun", "register": 11, "writeRegisterType": "inputRegisters"})";
    const char *nodeA = R"({"id": "lockChange", "value": [{"id": "register", "value": 10},
                                                        {"id": "writeRegisterType", "value": "singleRegister"}]})";
    const char *nodeB = R"({"id": "motorRun", "value": [{"id": "register", "value": 11},
                                                      {"id": "writeRegisterType", "value": "inputRegisters"}]})";
    QTest::addColumn<QByteArray>("channels");
    const auto list = [](const char *first, const char *second) -> QByteArray {
        return QByteArray("[") + first + ", " + second + "]";
    };
    // The four rows pair both forms in both orders, so the form of one entry must not decide how
    // the next one is read.
    QTest::newRow("flat") << list(flatA, flatB);
    QTest::newRow("sub-entries") << list(nodeA, nodeB);
    QTest::newRow("flat, then sub-entries") << list(flatA, nodeB);
    QTest::newRow("sub-entries, then flat") << list(nodeA, flatB);
}

void TestDAbstractCommand::readsEveryChannelFormOfTheElementFile()
{
    QFETCH(QByteArray, channels);
    // The channels as a plug-in instance gets them: the element's section
    // merged into its configuration, given to its commands as plain values.
    DPluginConfig config;
    const QJsonDocument section = QJsonDocument::fromJson("{\"channels\": " + channels + "}");
    QVERIFY(section.isObject());
    QVERIFY(config.initWithJson(section.object()));
    QVariantMap plugin = config.getPlgnPrms();

    StationTest::LogCapture log;
    PlainCommand command(withPlugin({}, &plugin));
    // The expected values are the same for every row: the form in which a channel was written must
    // not show through the getters.
    QCOMPARE(command.getChannelsList(), QStringList({ "lockChange", "motorRun" }));
    // JSON numbers carry no unsigned type, so the requested QMetaType::UInt decides the type of
    // the answer.
    QCOMPARE(command.getInfoFromChannel(QStringLiteral("lockChange"), QStringLiteral("register"), QMetaType::UInt),
             QVariant(10u));
    QCOMPARE(command.getInfoFromChannel(QStringLiteral("motorRun"), QStringLiteral("register"), QMetaType::UInt),
             QVariant(11u));
    QCOMPARE(command.getInfoFromChannel(QStringLiteral("lockChange"), QStringLiteral("writeRegisterType"),
                                        QMetaType::QString),
             QVariant(QStringLiteral("singleRegister")));
    QCOMPARE(command.getInfoFromChannel(QStringLiteral("motorRun"), QStringLiteral("writeRegisterType"),
                                        QMetaType::QString),
             QVariant(QStringLiteral("inputRegisters")));
    QCOMPARE(log.count(QStringLiteral("ERROR")), 0);
}

void TestDAbstractCommand::writesThePluginParametersOfEveryClone()
{
    QVariantMap plugin { { "mode", "auto" } };
    PlainCommand first(withPlugin({}, &plugin));
    PlainCommand second(withPlugin({}, &plugin));
    // Returns false when the stored value is already the same, so true means that something
    // changed.
    QVERIFY(!first.setPluginParameterValue(QStringLiteral("mode"), QStringLiteral("auto")));
    QVERIFY(first.setPluginParameterValue(QStringLiteral("mode"), QStringLiteral("manual")));
    // Both commands hold a pointer to the same map, so the value written through the first is read
    // through the second and stands in the test's own map.
    QCOMPARE(second.getParameterValue(QStringLiteral("mode")).toString(), QStringLiteral("manual"));
    QCOMPARE(plugin.value(QStringLiteral("mode")).toString(), QStringLiteral("manual"));
    // A command without plug-in parameters has nowhere to write and answers false.
    QVERIFY(!PlainCommand().setPluginParameterValue(QStringLiteral("mode"), 1));
}

void TestDAbstractCommand::keepsAClonePastItsPlugin()
{
    // The order that runs a clone may outlive the plug-in's children.
    auto *plugin = new QObject;
    auto *prototype = new PlainCommand({}, plugin);
    QSharedPointer<ICommand> clone = prototype->cloneAndInitTheCommand({});
    // ICommand is reached through the shared pointer, so a dynamic_cast is needed to get at the
    // QObject side. The QPointer turns null when that object dies, which makes its lifetime
    // visible.
    const QPointer<QObject> guard(dynamic_cast<QObject *>(clone.data()));
    QVERIFY(guard);
    QCOMPARE(guard->parent(), plugin);
    // QObject deletes its children, so the prototype goes here. The clone named the same parent
    // but must survive, because the shared pointer owns it.
    delete plugin;
    QVERIFY(guard);
    QCOMPARE(clone->commandName(), QStringLiteral("plain"));
    // This is the last owner, so the clone must be destroyed now and not leak.
    clone.reset();
    QVERIFY(!guard);
}

QTEST_GUILESS_MAIN(TestDAbstractCommand)
#include "tst_d_abstract_command.moc"
