/*
 * Checks the declarations the three commands publish, one data row per command, all through the
 * DAbstractCommand interface. The data function builds each command without a parent together with
 * the values expected of it, and the test compares names, recurrence, parameters and one result,
 * then clones the command.
 */
#include "d_cmd_drv_listen.h"
#include "d_cmd_drv_send.h"
#include "d_cmd_drv_set_ka_frame.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using namespace TcpDriver;

namespace {

//! The (name, type, description) of each item of \a place in \a description, in their order.
QList<QStringList> items(const QJsonObject &description, const QString &place)
{
    QList<QStringList> found;
    // A place that is absent gives an empty array and so an empty list, not an error.
    for (const QJsonValue &item : description.value(place).toArray()) {
        const QJsonObject object = item.toObject();
        found << QStringList { object.value(QStringLiteral("name")).toString(),
            object.value(QStringLiteral("type")).toString(), object.value(QStringLiteral("description")).toString() };
    }
    return found;
}

} // namespace

// Lets the shared pointer travel in a QVariant, as the "command" column needs; the macro has to
// stand at global scope, ahead of that use.
Q_DECLARE_METATYPE(QSharedPointer<DAbstractCommand>)

//! What the raw TCP driver's commands publish of themselves.
class TestDCmdDrvTcp : public QObject
{
    Q_OBJECT

private slots:
    void theCommandsPublishTheirDeclarations_data();
    void theCommandsPublishTheirDeclarations();
};

void TestDCmdDrvTcp::theCommandsPublishTheirDeclarations_data()
{
    QTest::addColumn<QSharedPointer<DAbstractCommand>>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stopName");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QList<QStringList>>("ownParameters");

    // The parameter the three commands have in common; in the listening row it comes first,
    // because the base constructor runs before "recurrentInterval" is declared.
    const QStringList frame { "frame", "strg", "Frame" };
    QTest::newRow("listenEventsData") << QSharedPointer<DAbstractCommand>(new DCmdDrvListen(nullptr))
                                      << "listenEventsData"
                                      << "stopListening"
                                      << "Listen the serial connection to retrieve data"
                                      << QList<QStringList> { frame, { "recurrentInterval", "int", "" } };
    QTest::newRow("send") << QSharedPointer<DAbstractCommand>(new DCmdDrvSend(nullptr)) << "send" << QString()
                          << QString() << QList<QStringList> { frame };
    QTest::newRow("setKeepAliveFonction")
        << QSharedPointer<DAbstractCommand>(new DCmdDrvSetKAFrame(nullptr)) << "setKeepAliveFonction" << QString()
        << QString() << QList<QStringList> { frame };
}

void TestDCmdDrvTcp::theCommandsPublishTheirDeclarations()
{
    QFETCH(QSharedPointer<DAbstractCommand>, command);
    QFETCH(QString, name);
    QFETCH(QString, stopName);
    QFETCH(QString, description);
    QFETCH(QList<QStringList>, ownParameters);

    QCOMPARE(command->commandName(), name);
    QCOMPARE(command->stopCommandName(), stopName);
    // A command counts as recurrent exactly when it names a stop command: true for
    // "listenEventsData", false for the two others.
    QCOMPARE(command->isRecurrent(), !stopName.isEmpty());
    const QJsonObject published = command->fullDescription();
    QCOMPARE(published.value(QStringLiteral("description")).toString(), description);
    const QList<QStringList> parameters = items(published, QStringLiteral("parameters"));
    // Checked first because calling first() on an empty list is undefined.
    QVERIFY(!parameters.isEmpty());
    QCOMPARE(parameters.first().first(), QStringLiteral("replyTimeout"));
    // An exact comparison of what follows "replyTimeout": for "send" the list must hold two items,
    // and one more parameter would fail here.
    QCOMPARE(parameters.mid(1), ownParameters);
    const QList<QStringList> results = items(published, QStringLiteral("results"));
    // Tested with contains, so the command may publish other results as well.
    QVERIFY(results.contains(
        QStringList { "results", "varM", "Return a list of the register values of the connected device" }));

    // Each order runs on a clone of the command's own class.
    const QSharedPointer<ICommand> clone = command->clone(QVariantMap());
    // The cast goes from the command interface across to its QObject side, where the class name is
    // known; a clone method inherited from another command would give that command's name.
    QCOMPARE(dynamic_cast<QObject *>(clone.data())->metaObject()->className(), command->metaObject()->className());
}

QTEST_GUILESS_MAIN(TestDCmdDrvTcp)
#include "tst_d_cmd_drv_tcp.moc"
