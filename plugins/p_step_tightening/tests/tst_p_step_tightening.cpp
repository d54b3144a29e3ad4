/*
 * Loads a plug-in from copied files through a manager bench and compares what the loaded instance
 * reports with fixed expectations. The set-up runs once before the tests and fills the shared
 * record and instance pointer, which the later tests only read. Identity and command list are
 * compared directly, while the command's JSON description is parsed and compared item by item,
 * driven by a data table. If a check in the set-up fails, Qt Test skips the remaining tests, so
 * they can use the pointers without testing them again.
 */
#include "manager_bench.h"
#include <test_support/wait_helpers.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <test_support/plugin_files.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QUuid c_stepPluginId(QStringLiteral("{5643e712-6ad6-4976-ac38-7077b29f601b}"));

//! The declared items of one kind ("parameters", "results", "returns") of a description, by name.
QMap<QString, QJsonObject> itemsOf(const QJsonObject &description, const QString &kind)
{
    // Keyed by name, so a repeated name replaces the earlier entry and the map's size counts
    // distinct names. A kind absent from the description gives an empty array, hence an empty map.
    QMap<QString, QJsonObject> items;
    const QJsonArray array = description.value(kind).toArray();
    for (const QJsonValue &item : array)
        items.insert(item.toObject().value(QStringLiteral("name")).toString(), item.toObject());
    return items;
}

} // namespace

/*
 * The tightening step as the plug-in manager loads it from its file: what
 * it says it is and which command it offers.
 */
class TestPStepTightening : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the record goes before the bench and the folder
    // holding the copied plug-in files is removed last.
    QTemporaryDir m_root;
    StationTest::ManagerBench m_bench;
    // Generated once per run; the same id creates the step and later finds its instance.
    const QUuid m_step = QUuid::createUuid();
    DAbstractPlugin *m_instance = nullptr;
    pDElement m_record;

private slots:
    void initTestCase();
    void identity();
    void oneCommandWithItsStop();
    void declarations_data();
    void declarations();
};

void TestPStepTightening::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QString folder = m_root.filePath(QStringLiteral("plugins"));
    QVERIFY(StationTest::copyPluginFiles({ QStringLiteral("plgn_step_tightening") }, folder));
    // Exactly one plug-in must load from the folder, which holds only the files copied above.
    QCOMPARE(m_bench.load({ folder }), 1);
    m_record = m_bench.create(c_stepPluginId, m_step).first;
    QVERIFY(m_record);
    // The command list may fill only after creation returns, so this keeps processing events until
    // it is non-empty or the time-out expires.
    QTRY_VERIFY_WITH_TIMEOUT(!m_record->pluginCommandList().isEmpty(), StationTest::c_eventuallyMs);
    m_instance = m_bench.instanceOf(m_step);
    QVERIFY(m_instance);
}

void TestPStepTightening::identity()
{
    QCOMPARE(m_instance->pluginUuid(), c_stepPluginId);
    QCOMPARE(m_instance->pluginName(), QStringLiteral("Plugin PStepTightening"));
    QCOMPARE(quint32(m_instance->pluginType()), quint32(0x53746570));
    QCOMPARE(m_instance->pluginVersion(), Q_UINT64_C(0x0001000000000000));
    QCOMPARE(QString::fromLatin1(m_instance->pluginSubTypeName()),
             QStringLiteral("tightening,externalTightening,vision"));
    QCOMPARE(m_instance->getProperty(QStringLiteral("typeName")).toString(),
             QStringLiteral("tightening,externalTightening,vision"));
    QVERIFY(!m_instance->isBypass());
}

void TestPStepTightening::oneCommandWithItsStop()
{
    // Whole lists are compared, so an extra command fails just as a missing one does.
    QCOMPARE(m_record->pluginCommandList(), QStringList { QStringLiteral("startStep") });
    QCOMPARE(m_instance->commandNames(), QStringList { QStringLiteral("startStep") });
    // Text that is not valid JSON yields an empty object, which then fails at the name comparison.
    const QJsonObject description
        = QJsonDocument::fromJson(m_instance->getFunctionDescription(QStringLiteral("startStep")).toUtf8()).object();
    QCOMPARE(description.value(QStringLiteral("name")).toString(), QStringLiteral("startStep"));
    QCOMPARE(description.value(QStringLiteral("description")).toString(), QStringLiteral("Tightening step"));
}

void TestPStepTightening::declarations_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QJsonValue>("defaultValue");

    QTest::newRow("reply time-out") << "parameters" << "replyTimeout" << "uint" << "Reply timeout" << QJsonValue(9000);
    QTest::newRow("step parameters") << "parameters" << "parameters" << "vart" << "Parameters of the step"
                                     << QJsonValue(QString());
    QTest::newRow("event type") << "results" << "eventType" << "strg" << "Return the type of the event"
                                << QJsonValue(QJsonValue::Undefined);
    // Here "returns" is the name of an item of kind "results"; the kind "returns" is a separate
    // list, covered by the last row.
    QTest::newRow("returns") << "results" << "returns" << "varM" << "Return the state of the step"
                             << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("done") << "returns" << "doneOk" << "bool" << "Return TRUE if success, FALSE otherwise"
                          << QJsonValue(QJsonValue::Undefined);
}

void TestPStepTightening::declarations()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(QJsonValue, defaultValue);

    const QJsonObject description
        = QJsonDocument::fromJson(m_instance->getFunctionDescription(QStringLiteral("startStep")).toUtf8()).object();
    const QMap<QString, QJsonObject> items = itemsOf(description, kind);
    QVERIFY2(items.contains(name), qPrintable(QJsonDocument(description).toJson()));
    QCOMPARE(items.value(name).value(QStringLiteral("type")).toString(), type);
    QCOMPARE(items.value(name).value(QStringLiteral("description")).toString(), text);
    // An undefined value in the table means the row does not check a default.
    if (!defaultValue.isUndefined())
        QCOMPARE(items.value(name).value(QStringLiteral("default")), defaultValue);
    // Nothing beyond the declared items.
    const int expected = kind == QLatin1String("returns") ? 1 : 2;
    // The counts follow the table: two rows each for "parameters" and "results", one for
    // "returns". A newly declared item therefore needs both a row and a changed count.
    QCOMPARE(items.size(), expected);
}

QTEST_GUILESS_MAIN(TestPStepTightening)
#include "tst_p_step_tightening.moc"
