/*
 * Drives the shown panel by clicks and keys, or calls its backend directly, then checks two
 * recordings: what reached the tool over the relay and what the tool sent on to the scripted
 * device. One bench and one panel are started once and shared by the tests, so both recordings are
 * emptied before each of them. The lock test answers all three instructions it causes, which
 * leaves none of them open for the data rows that run after it.
 */
#include <tool_panel_bench.h>

#include <bus_relay.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

using StationTest::SentInstruction;
using ToolPanelTest::PanelNames;
using ToolPanelTest::ToolPanelBench;

/*
 * The Stahlwille panel's two commands as a technician gives them: Apply
 * with a program and Lock or Unlock, pressed on the panel shown offscreen.
 * Each goes to the real tool instance as "sendCommand", and the tool hands
 * the named command, with the wrench's serial, to its device, here a
 * scripted device that the test answers.
 */
class TestStahlwillePanelCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each test function and each data row, so the instruction numbers given to
    // waitForSent() and answer() count from 1 in each of them.
    void init();
    void lockWaitsForItsReplyWhileAProgramGoes();
    void theProgramFieldTakesWholeNumbers_data();
    void theProgramFieldTakesWholeNumbers();

private:
    // The path must begin with a dot, as it is appended as it stands:
    // ".idRowSetLock.idButtonSetLock" names a button inside the row idRowCommandMain.
    QQuickItem *commandItem(const QString &path) const
    {
        return m_bench.item(QStringLiteral("maintenance_panel_tool_stahlwille.idColumn.idRowCommandMain") + path);
    }
    //! The "sendCommand" instructions the panel sent to the tool, as their parameters.
    QList<QVariantMap> toTool() const;
    //! Answers the \a number-th device instruction (from 1) with \a reply, once it came.
    bool answer(int number, const QVariantMap &reply);

    ToolPanelBench m_bench { PanelNames { QStringLiteral("plgn_tool_stahlwille"),
                                          QUuid(QStringLiteral("{f6b55182-10b3-49d0-9ac8-c82e08611dd2}")),
                                          QStringLiteral("PlgLibToolStahlwille"),
                                          QStringLiteral("BeMaintenanceToolStahlwille"), QString(),
                                          QStringLiteral("maintenance_panel_tool_stahlwille"),
                                          QStringLiteral(".idValue"),
                                          QStringLiteral("BeMaintenanceToolStahlwille_Permanent"),
                                          QStringLiteral("dataChanged") } };
    // Null until initTestCase() has shown the panel; the data-driven test looks for the backend
    // below it.
    QQuickItem *m_panel = nullptr;
};

void TestStahlwillePanelCommands::initTestCase()
{
    // The serial is configured here on the tool alone. The panel's own message does not hold it,
    // yet the device must get W-77 as "serialId".
    QVERIFY(m_bench.start(QStringLiteral("SW-1"), { { QStringLiteral("serial"), QStringLiteral("W-77") } }));
    m_panel = m_bench.showPanel();
    QVERIFY(m_panel);
    QCOMPARE(commandItem(QStringLiteral(".idRowSetLock.idChannelName"))->property("text").toString(),
             QStringLiteral("maintenance_panel_Set_lock"));
    QCOMPARE(m_bench.item(QStringLiteral("maintenance_panel_tool_stahlwille.idColumn.idTitleCommand"))
                 ->property("text").toString(),
             QStringLiteral("maintenance_panel_Controller_commands"));
}

void TestStahlwillePanelCommands::init()
{
    // Device instructions and bus messages are recorded apart. Both are cleared, or the counts
    // taken from toTool() and from sent() would include earlier tests.
    m_bench.tools().clearSent();
    m_bench.tools().relay().clear();
}

QList<QVariantMap> TestStahlwillePanelCommands::toTool() const
{
    QList<QVariantMap> commands;
    // The cast lets this const method reach tools(). m_bench is not declared const, so casting it
    // away is well defined.
    for (const StationTest::BusMessage &message :
         const_cast<ToolPanelBench &>(m_bench).tools().relay().received(IMessenger::Instruction, m_bench.tool())) {
        if (message.body.value(QStringLiteral("commandName")) != QLatin1String("sendCommand"))
            continue;
        QVariantMap parameters = message.body.value(QStringLiteral("instructionParameters")).toMap();
        // The time-out is taken out so that the tests can compare the command name and its
        // parameters as a whole map.
        parameters.remove(QStringLiteral("replyTimeout"));
        commands << parameters;
    }
    return commands;
}

bool TestStahlwillePanelCommands::answer(int number, const QVariantMap &reply)
{
    // Waiting first keeps the index below in range: number 3 needs three recorded instructions and
    // reads index 2. The number must be at least 1.
    if (!m_bench.tools().waitForSent(number))
        return false;
    m_bench.tools().answer(m_bench.tools().sent().at(number - 1), reply);
    return true;
}

void TestStahlwillePanelCommands::lockWaitsForItsReplyWhileAProgramGoes()
{
    StationTest::ToolBench &tools = m_bench.tools();
    QVERIFY(m_bench.click(commandItem(QStringLiteral(".idRowSetLock.idButtonSetLock"))));
    QVERIFY(tools.waitForSent(1));
    QCOMPARE(tools.sent().at(0).name, QStringLiteral("setLock"));
    // "serialId" is in the device's parameters but not in the panel's message checked below, so it
    // is the tool that adds it.
    QCOMPARE(tools.sent().at(0).parameters,
             (QVariantMap { { "lock", true }, { "serialId", "W-77" } }));
    QCOMPARE(toTool(), (QList<QVariantMap> { { { "commandName", "setLock" },
                                               { "parameters", QVariantMap { { "lock", true } } } } }));

    // Unlock while the lock waits is dropped; a program goes beside it.
    QVERIFY(m_bench.click(commandItem(QStringLiteral(".idRowSetLock.idButtonSetLock2"))));
    QQuickItem *field = commandItem(QStringLiteral(".idRowSetProgram.idValueSetProgram"));
    // Keys are sent to the window, which hands them to the item with active focus. Typing before
    // the field has it would lose the digits.
    QVERIFY(m_bench.click(field));
    QTRY_VERIFY(field->hasActiveFocus());
    for (const char key : QByteArray("12"))
        QTest::keyClick(&m_bench.window(), key);
    QVERIFY(m_bench.click(commandItem(QStringLiteral(".idRowSetProgram.idButtonSetProgram"))));
    QVERIFY(tools.waitForSent(2));
    QCOMPARE(tools.sent().at(1).name, QStringLiteral("setProgram"));
    QCOMPARE(tools.sent().at(1).parameters, (QVariantMap { { "program", 12u }, { "serialId", "W-77" } }));
    // QVariant compares numbers by value, so 12 as a signed int would pass the comparison above
    // too. The type needs a check of its own.
    QCOMPARE(toTool().at(1).value("parameters").toMap().value("program").userType(), int(QMetaType::UInt));
    // Two instructions and two messages are the lock and the program. The click on Unlock has left
    // a trace in neither recording.
    QVERIFY(tools.nothingMoreWithin(100));
    QCOMPARE(toTool().size(), 2);

    // Once the lock is answered, Unlock goes.
    QVERIFY(answer(1, { { "doneOk", true } }));
    // The panel may take in the lock's reply a little after it was sent, and until then it drops
    // the click. So the click is repeated, with 200 ms each time for the third instruction to
    // appear.
    QVERIFY(StationTest::waitUntil([&] {
        m_bench.click(commandItem(QStringLiteral(".idRowSetLock.idButtonSetLock2")));
        return tools.waitForSent(3, 200);
    }));
    QCOMPARE(tools.sent().at(2).parameters, (QVariantMap { { "lock", false }, { "serialId", "W-77" } }));
    // The program is answered only after Unlock has gone out, so a program still waiting does not
    // hold back a lock command either.
    QVERIFY(answer(2, { { "cmd_success", true } }));
    QVERIFY(answer(3, { { "doneOk", true } }));
}

void TestStahlwillePanelCommands::theProgramFieldTakesWholeNumbers_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("empty") << QString();
    QTest::newRow("letters") << QStringLiteral("ab");
    // This is 2 to the power of 32, one above 4294967295, the largest value an unsigned 32-bit
    // number can hold.
    QTest::newRow("beyond 32 bits") << QStringLiteral("4294967296");
    // A whole number, but the program travels as an unsigned one, so a sign must be refused and
    // not wrapped round.
    QTest::newRow("negative") << QStringLiteral("-3");
}

void TestStahlwillePanelCommands::theProgramFieldTakesWholeNumbers()
{
    QFETCH(QString, program);
    QObject *backend = m_panel->findChild<QObject *>(QStringLiteral("maintenance_panel_tool_stahlwille.be"));
    QVERIFY(backend);
    // The direct call passes the text by the input field, so the backend's own check is tested.
    // The returned true only means that the method was found and called, not that it took the
    // text.
    QVERIFY(QMetaObject::invokeMethod(backend, "setProgram", Q_ARG(QString, program)));
    QVERIFY(m_bench.tools().nothingMoreWithin(100));
    // An empty list shows that the panel refused the text itself, before the tool could see it.
    QVERIFY(toTool().isEmpty());
}

QTEST_MAIN(TestStahlwillePanelCommands)

#include "tst_stahlwille_panel_commands.moc"
