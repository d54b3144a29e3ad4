// The texts the measuring steps show on the operator's panel.

#include <tool_steps/tool_step_texts.h>

#include <QtTest>

using namespace ToolStep;

class TstToolStepTexts : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with the test by its _data suffix and runs the test once for each
    // row.
    void valueTextHasSixSignificantDigitsAndTheUnit_data();
    void valueTextHasSixSignificantDigitsAndTheUnit();
    void missingLimitsAreInfinite();
    void fieldDefinitionsAreGroupedWithoutValues();
};

void TstToolStepTexts::valueTextHasSixSignificantDigitsAndTheUnit_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("text");
    QTest::newRow("fraction") << 12.5 << "mA" << "12.5 mA";
    QTest::newRow("whole") << 16.0 << "mA" << "16 mA";
    // The digits after 12.3456 are 789, so the sixth digit rounds up to 7.
    QTest::newRow("rounded") << 12.3456789 << "mm" << "12.3457 mm";
    // The exponent 6 is not below the precision 6, so 'g' switches to scientific notation; 123456
    // would still be written out.
    QTest::newRow("large") << 1234567.0 << "mm" << "1.23457e+06 mm";
    // At the small end the switch comes below an exponent of -4, and here it is -5.
    QTest::newRow("small") << 0.00001234 << "mm" << "1.234e-05 mm";
    QTest::newRow("negative") << -3.25 << "mm" << "-3.25 mm";
    QTest::newRow("no unit keeps the space") << 0.0 << "" << "0 ";
}

void TstToolStepTexts::valueTextHasSixSignificantDigitsAndTheUnit()
{
    QFETCH(double, value);
    QFETCH(QString, unit);
    QFETCH(QString, text);
    QCOMPARE(valueText(value, unit), text);
}

void TstToolStepTexts::missingLimitsAreInfinite()
{
    QCOMPARE(noLowerLimitText(), QString::fromUtf8("-\u221E"));
    QCOMPARE(noUpperLimitText(), QString::fromUtf8("\u221E"));
}

void TstToolStepTexts::fieldDefinitionsAreGroupedWithoutValues()
{
    const QVariantList fields = toolFieldList({ fieldDefinition(QStringLiteral("rawValue"), "Some_Label_Id",
        { { QStringLiteral("proximity"), QStringLiteral("out") }, { QStringLiteral("grouped"), true } }) });
    // A failed QCOMPARE leaves the test, so first() below is not reached on an empty list.
    QCOMPARE(fields.size(), 1);
    const QVariantMap group = fields.first().toMap();
    QCOMPARE(group.value("role"), QVariant("tool"));
    const QVariantMap field = group.value("data").toList().value(0).toMap();
    QCOMPARE(field.value("fieldId"), QVariant("rawValue"));
    // Without a translation the identifier itself is shown.
    QCOMPARE(field.value("label"), QVariant("Some_Label_Id"));
    // value() gives an invalid QVariant for a missing key too, so contains() is needed to prove
    // that the key is there.
    QVERIFY(field.contains("target") && !field.value("target").isValid());
    QVERIFY(field.contains("current") && !field.value("current").isValid());
    QCOMPARE(field.value("grouped"), QVariant(true));
    QCOMPARE(field.value("proximity"), QVariant("out"));
}

QTEST_GUILESS_MAIN(TstToolStepTexts)
#include "tst_tool_step_texts.moc"
