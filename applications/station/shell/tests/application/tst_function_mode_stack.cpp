// The station's function-mode stack: home at the bottom, only the top quits.
#include <station/common/function_mode_stack.h>

#include <QTest>

using StationApplication::FunctionModeStack;
using Mode = DAppData::EnApplicationFunctionMode;
using Modes = QList<Mode>;

Q_DECLARE_METATYPE(Modes)

namespace {

// A step: push (true) or quit (false) of a mode.
struct Step
{
    bool push;
    Mode mode;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestFunctionModeStack : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
};

void TestFunctionModeStack::steps_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QList<bool>>("results");
    QTest::addColumn<Modes>("stack");
    QTest::addColumn<int>("current");

    QTest::newRow("empty reads as none") << QList<Step>{} << QList<bool>{} << Modes{} << int(DAppData::CeAfmNone);
    QTest::newRow("configuration on an empty stack lands above home")
        << QList<Step>{ { true, DAppData::CeAfmConfiguration } } << QList<bool>{ true }
        << Modes{ DAppData::CeAfmWelcome, DAppData::CeAfmConfiguration } << int(DAppData::CeAfmConfiguration);
    QTest::newRow("quitting a mode not on top changes nothing")
        << QList<Step>{ { true, DAppData::CeAfmConfiguration }, { false, DAppData::CeAfmProduction } }
        << QList<bool>{ true, false } << Modes{ DAppData::CeAfmWelcome, DAppData::CeAfmConfiguration }
        << int(DAppData::CeAfmConfiguration);
    QTest::newRow("home pushed first stays alone")
        << QList<Step>{ { true, DAppData::CeAfmWelcome } } << QList<bool>{ true } << Modes{ DAppData::CeAfmWelcome }
        << int(DAppData::CeAfmWelcome);
    QTest::newRow("production quits back to home")
        << QList<Step>{ { true, DAppData::CeAfmWelcome }, { true, DAppData::CeAfmProduction },
                        { false, DAppData::CeAfmProduction } }
        << QList<bool>{ true, true, true } << Modes{ DAppData::CeAfmWelcome } << int(DAppData::CeAfmWelcome);
    QTest::newRow("the same mode may be pushed twice")
        << QList<Step>{ { true, DAppData::CeAfmMaintenance }, { true, DAppData::CeAfmMaintenance } }
        << QList<bool>{ true, true }
        << Modes{ DAppData::CeAfmWelcome, DAppData::CeAfmMaintenance, DAppData::CeAfmMaintenance }
        << int(DAppData::CeAfmMaintenance);
    QTest::newRow("quit on an empty stack")
        << QList<Step>{ { false, DAppData::CeAfmWelcome } } << QList<bool>{ false } << Modes{}
        << int(DAppData::CeAfmNone);
    QTest::newRow("a number that names no mode is refused")
        << QList<Step>{ { true, Mode(7) }, { true, Mode(-1) } } << QList<bool>{ false, false } << Modes{}
        << int(DAppData::CeAfmNone);
    QTest::newRow("home itself can be quit")
        << QList<Step>{ { true, DAppData::CeAfmWelcome }, { false, DAppData::CeAfmWelcome } }
        << QList<bool>{ true, true } << Modes{} << int(DAppData::CeAfmNone);
}

void TestFunctionModeStack::steps()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QList<bool>, results);
    QFETCH(Modes, stack);
    QFETCH(int, current);

    FunctionModeStack modes;
    QList<bool> actual;
    for (const Step &step : steps)
        actual.append(step.push ? modes.push(step.mode) : modes.quit(step.mode));
    QCOMPARE(actual, results);
    QCOMPARE(modes.modes(), stack);
    QCOMPARE(int(modes.current()), current);
    QVERIFY(modes.isCurrent(Mode(current)));
}

QTEST_APPLESS_MAIN(TestFunctionModeStack)
#include "tst_function_mode_stack.moc"
