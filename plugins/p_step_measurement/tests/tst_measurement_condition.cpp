// How the measurement step judges a value against its limits.

#include <d_cmd_startStep.h>

#include <QtTest>

using MeasurementStep::DCmdStartStep;

// Calls the static checkCondition directly, so neither a command nor a plug-in is created. Qt Test
// runs condition() once per row of condition_data().
class TstMeasurementCondition : public QObject
{
    Q_OBJECT

private slots:
    void condition_data();
    void condition();
};

void TstMeasurementCondition::condition_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("BTW lower bound") << "BTW" << 10.0 << 10.0 << 20.0 << true;
    QTest::newRow("BTW upper bound") << "BTW" << 20.0 << 10.0 << 20.0 << true;
    QTest::newRow("BTW below") << "BTW" << 9.999 << 10.0 << 20.0 << false;
    QTest::newRow("BTW above") << "BTW" << 20.001 << 10.0 << 20.0 << false;
    // The lower limit of 100 lies above the upper one, so judging between them would fail; the row
    // passes only if the lower limit is not read.
    QTest::newRow("IEQ on the bound") << "IEQ" << 5.0 << 100.0 << 5.0 << true;
    QTest::newRow("IEQ ignores the lower limit") << "IEQ" << -100.0 << 100.0 << 5.0 << true;
    QTest::newRow("IEQ above") << "IEQ" << 5.1 << 100.0 << 5.0 << false;
    // Here the upper limit of 0 lies below the value and must not count.
    QTest::newRow("SEQ on the bound") << "SEQ" << 5.0 << 5.0 << 0.0 << true;
    QTest::newRow("SEQ far above") << "SEQ" << 1000.0 << 5.0 << 0.0 << true;
    QTest::newRow("SEQ below") << "SEQ" << 4.9 << 5.0 << 0.0 << false;
    QTest::newRow("EQU equal") << "EQU" << 12.5 << 0.0 << 12.5 << true;
    // The gap of 0.0001 is far beyond the relative tolerance, which for 12.5 is about 1.25e-11.
    QTest::newRow("EQU close") << "EQU" << 12.5001 << 0.0 << 12.5 << false;
    QTest::newRow("EQU zero only for zero") << "EQU" << 0.0 << 0.0 << 0.0 << true;
    QTest::newRow("EQU zero against a value") << "EQU" << 0.0 << 0.0 << 0.001 << false;
    QTest::newRow("DIF equal") << "DIF" << 12.5 << 0.0 << 12.5 << false;
    QTest::newRow("DIF close") << "DIF" << 12.5001 << 0.0 << 12.5 << true;
    // As "EQU" this would compare 15 with 20 and fail; it is accepted because 15 lies between 10
    // and 20.
    QTest::newRow("lower case is unknown: as BTW") << "equ" << 15.0 << 10.0 << 20.0 << true;
    QTest::newRow("unknown code: as BTW") << "XYZ" << 25.0 << 10.0 << 20.0 << false;
}

void TstMeasurementCondition::condition()
{
    QFETCH(QString, condition);
    QFETCH(double, value);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(bool, accepted);
    QCOMPARE(DCmdStartStep::checkCondition(condition, value, lower, upper), accepted);
}

QTEST_GUILESS_MAIN(TstMeasurementCondition)
#include "tst_measurement_condition.moc"
