// The references plant engineers read, held to the code: the HTTP API's
// routes and error codes of "http_api.md" are those the worker dispatches
// on and answers with, and the values of "modbus_status.md" are those a
// libmodbus client reads from the registers through every status the
// sequence execution reports. A route, code or value on one side only fails.
#include "http_api_bench.h"
#include "modbus_clients.h"
#include "status_bench.h"

#include <information_server/modbus_server_worker.h>
#include <information_server/results_server_worker.h>
#include <test_support/reference_tables.h>
#include <test_support/wait_helpers.h>

#include <QSet>
#include <QtTest>

#include <algorithm>

using InfoServerTest::LibmodbusClient;
using InfoServerTest::ModbusAnswer;
using InfoServerTest::StatusBench;

namespace {

QList<QStringList> tableRows(const QString &file, const QString &heading)
{
    return StationTest::referenceTableRows(file, heading);
}

QString unquoted(const QString &text)
{
    return StationTest::unquotedCell(text);
}

const QString c_httpReference = QStringLiteral("libraries/information_server/http_api.md");
const QString c_modbusReference = QStringLiteral("libraries/information_server/modbus_status.md");

} // namespace

class TestPlantInterfaceReferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void httpRoutes();
    void httpErrorCodes();
    void modbusStepTypeCodes();
    void modbusRegisterValues();

private:
    HttpApiTest::ServiceBench m_services;
    //! Holding registers 0 to 4 as libmodbus reads them; empty when the read failed.
    QList<quint16> readRegisters(LibmodbusClient &client);
};

void TestPlantInterfaceReferences::initTestCase()
{
    // The worker builds its route table with the server it serves them on:
    // a plain one, since a station without TLS material of its own serves nothing.
    QString error;
    QVERIFY2(m_services.initialise(&error), qPrintable(error));
    QVERIFY(m_services.resetToPlainServer() != 0);
}

void TestPlantInterfaceReferences::httpRoutes()
{
    const QList<QStringList> rows = tableRows(c_httpReference, QStringLiteral("Routes"));
    QVERIFY(rows.size() > 5);
    QStringList documented;
    for (const QStringList &row : rows)
        documented << row.value(0) + QLatin1Char(' ') + unquoted(row.value(1));

    // The route table of a station's worker, as it dispatches.
    ResultsServer server({}, false, nullptr);
    QStringList dispatched = ResultsServerTestAccess::routes(server);
    std::sort(documented.begin(), documented.end());
    std::sort(dispatched.begin(), dispatched.end());
    QCOMPARE(documented, dispatched);
}

void TestPlantInterfaceReferences::httpErrorCodes()
{
    const QList<QStringList> rows = tableRows(c_httpReference, QStringLiteral("Error codes"));
    QVERIFY(!rows.isEmpty());
    QList<int> documented;
    for (const QStringList &row : rows) {
        bool ok = false;
        const int code = row.value(0).toInt(&ok);
        QVERIFY2(ok, qPrintable(row.join(QLatin1Char('|'))));
        documented << code;
        QCOMPARE(unquoted(row.value(1)), ResultsServer::errorText(EnApiErrorCode(code)));
    }
    QList<int> answered;
    for (EnApiErrorCode code : ResultsServer::errorCodes())
        answered << int(code);
    QCOMPARE(documented, answered);
}

void TestPlantInterfaceReferences::modbusStepTypeCodes()
{
    const QList<QStringList> rows = tableRows(c_modbusReference, QStringLiteral("Step type codes"));
    QVERIFY(rows.size() > 10);
    QHash<QString, quint16> documented;
    for (const QStringList &row : rows)
        documented.insert(unquoted(row.value(0)), quint16(row.value(1).toUInt()));
    QHash<QString, quint16> coded = ModbusServer::stepTypeCodes();
    coded.remove(QString()); // the empty name reads 0, as any name not listed
    QCOMPARE(documented, coded);

    // Read back as a plant system reads them, a step of each type started.
    StatusBench bench;
    QVERIFY(bench.isValid());
    QVERIFY(bench.start());
    LibmodbusClient client(bench.modbusPort());
    // The registers' thread opens the port once it runs.
    QVERIFY(StationTest::waitUntil([&client] { return client.connectToServer(); }));
    QVERIFY(bench.update({ { QStringLiteral("sequenceStatus"), 1 } }));
    for (auto type = documented.cbegin(); type != documented.cend(); ++type) {
        QVERIFY(bench.update({ { QStringLiteral("currentStepIndex"), 1 }, { QStringLiteral("stepType"), type.key() } }));
        const QList<quint16> registers = readRegisters(client);
        QVERIFY(!registers.isEmpty());
        QVERIFY2(registers.at(3) == type.value(), qPrintable(type.key()));
    }
}

QList<quint16> TestPlantInterfaceReferences::readRegisters(LibmodbusClient &client)
{
    const ModbusAnswer answer = client.readHoldingRegisters(0, 5);
    return answer.ok && answer.values.size() == 5 ? answer.values : QList<quint16>();
}

void TestPlantInterfaceReferences::modbusRegisterValues()
{
    QSet<QPair<int, int>> documented;
    for (const QStringList &row : tableRows(c_modbusReference, QStringLiteral("Register values")))
        documented.insert({ row.value(0).toInt(), row.value(1).toInt() });
    QVERIFY(documented.size() > 5);

    // Every status the sequence execution reports, one after the other, and
    // what registers 0, 1 and 4 show after each; the registers of other
    // kinds (the step index, the type codes) are read by other cases.
    StatusBench bench;
    QVERIFY(bench.isValid());
    QVERIFY(bench.start());
    LibmodbusClient client(bench.modbusPort());
    // The registers' thread opens the port once it runs.
    QVERIFY(StationTest::waitUntil([&client] { return client.connectToServer(); }));
    QSet<QPair<int, int>> read;
    const auto readAll = [&] {
        const QList<quint16> registers = readRegisters(client);
        if (registers.isEmpty())
            return false;
        for (int address : { 0, 1, 4 })
            read.insert({ address, int(registers.at(address)) });
        return true;
    };
    QVERIFY(readAll()); // as the station starts
    QList<QVariantMap> reports;
    for (int status = 0; status <= 12; ++status) {
        reports << QVariantMap { { QStringLiteral("sequenceStatus"), 1 } };
        reports << QVariantMap { { QStringLiteral("lastStepStatus"), true } };
        reports << QVariantMap { { QStringLiteral("lastStepStatus"), false } };
        // A skipped step, a stop, an abort.
        reports << QVariantMap { { QStringLiteral("lastStepStatus"), 11 } };
        reports << QVariantMap { { QStringLiteral("sequenceStatus"), status } };
    }
    for (const QVariantMap &report : qAsConst(reports)) {
        QVERIFY(bench.update(report));
        QVERIFY(readAll());
    }
    QCOMPARE(read, documented);

    // A skipped step is not OK.
    QVERIFY(bench.update({ { QStringLiteral("lastStepStatus"), true } }));
    QVERIFY(bench.update({ { QStringLiteral("lastStepStatus"), 11 } }));
    QCOMPARE(readRegisters(client).value(4), quint16(3));
}

QTEST_MAIN(TestPlantInterfaceReferences)
#include "tst_plant_interface_references.moc"
