/*
 * Fixes the outward face of the launch answer: its code numbers, its texts, its property list and
 * the way it reads from QML. An answer is a plain value made by one of two static functions,
 * refusal for a code with its reason and acceptance for a run that may start. The tests build such
 * values, read them through the getters, the meta-object, a QVariant and a QML binding, and expect
 * the same fields each time.
 */
#include <sequencer/controller/sequence_launch_validation.h>

#include <QMetaEnum>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QTest>

// The launch answer as requesters and QML pages see it.
class TestSequenceLaunchValidation : public QObject
{
    Q_OBJECT

private slots:
    void codesKeepTheirNumbers();
    void refusalsCarryTheirTexts_data();
    void refusalsCarryTheirTexts();
    void acceptanceCarriesTheRun();
    void travelsThroughAVariant();
    void qmlReadsTheFields();
};

void TestSequenceLaunchValidation::codesKeepTheirNumbers()
{
    // The numbers are looked up by name through the meta-object, so renaming a code fails here
    // just like renumbering it.
    const QMetaEnum codes = QMetaEnum::fromType<SequenceLaunchValidation::EnErrorCode>();
    // The number 9 is not used: the codes go from 8 to 10, and closing the gap would shift the
    // ones after it.
    const QList<QPair<const char *, int>> expected {
        { "CeOk", 0 }, { "CeHalvoBusy", 1 }, { "CeSequencerNotAvailable", 2 }, { "CeSequenceMissing", 3 },
        { "CeSerialNotAvailable", 4 }, { "CeSequenceAlreadyStarted", 5 }, { "CeSequenceFinished", 6 },
        { "CeToolNotAvailable", 7 }, { "CeToolExpired", 8 }, { "CeJobNotPending", 10 },
        { "CeHalvoNotProducing", 11 }, { "CeSerialNumberMissing", 12 }, { "CeInternalError", 13 },
    };
    // Comparing the count as well makes a newly added code fail until it is entered above.
    QCOMPARE(codes.keyCount(), expected.size());
    for (const auto &entry : expected)
        QCOMPARE(codes.keyToValue(entry.first), entry.second);

    const QMetaEnum modes = QMetaEnum::fromType<SequenceLaunchValidation::EnLaunchMode>();
    QCOMPARE(modes.keyToValue("CeStart"), 0);
    QCOMPARE(modes.keyToValue("CeContinue"), 1);
    QCOMPARE(modes.keyToValue("CeReset"), 2);
}

void TestSequenceLaunchValidation::refusalsCarryTheirTexts_data()
{
    // The columns follow the two arguments of refusal and then what is expected back. An empty
    // displayId asks for the usual text of the code.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("displayId");
    QTest::addColumn<QString>("errorMessage");
    QTest::addColumn<QString>("displayMessage");
    QTest::addColumn<bool>("usualReason");

    using V = SequenceLaunchValidation;
    QTest::newRow("busy") << int(V::CeHalvoBusy) << QString() << "halvo_busy" << "Sequencer_PreValidation_HalvoBusy"
                          << true;
    QTest::newRow("missing") << int(V::CeSequenceMissing) << QString() << "sequence_missing"
                             << "Sequencer_PreValidation_SequenceMissing" << true;
    QTest::newRow("format") << int(V::CeSerialNotAvailable) << QString() << "serial_not_available"
                            << "Sequencer_PreValidation_SerialFormatInvalid" << true;
    // One code, two reasons: the second one is told by its own identifier.
    QTest::newRow("done") << int(V::CeSerialNotAvailable) << V::c_serialFinishedId << "serial_not_available"
                          << "Sequencer_PreValidation_SerialNotAvailable" << false;
    QTest::newRow("started") << int(V::CeSequenceAlreadyStarted) << QString() << "sequence_already_started"
                             << "Sequencer_PreValidation_SequenceAlreadyStarted" << true;
    QTest::newRow("finished") << int(V::CeSequenceFinished) << QString() << "sequence_finished"
                              << "Sequencer_PreValidation_SequenceFinished" << true;
    QTest::newRow("tool") << int(V::CeToolNotAvailable) << QString() << "tool_not_available"
                          << "Sequencer_PreValidation_ToolNotAvailable" << true;
    QTest::newRow("expired") << int(V::CeToolExpired) << QString() << "tool_expired"
                             << "Sequencer_PreValidation_ToolExpired" << true;
    QTest::newRow("not pending") << int(V::CeJobNotPending) << QString() << "job_not_pending"
                                 << "Sequencer_PreValidation_JobNotPending" << true;
    QTest::newRow("no serial") << int(V::CeSerialNumberMissing) << QString() << "serial_number_missing"
                               << "Sequencer_PreValidation_SerialNumberMissing" << true;
    // The second code with two reasons: code and errorMessage match the row above, and only the
    // identifier tells them apart.
    QTest::newRow("nothing to reset") << int(V::CeSerialNumberMissing) << V::c_nothingToResetId
                                      << "serial_number_missing" << "Sequencer_PreValidation_NothingToReset" << false;
    // The application's own codes: the sequencer has no texts for them.
    QTest::newRow("internal") << int(V::CeInternalError) << QString() << QString() << QString() << true;
}

void TestSequenceLaunchValidation::refusalsCarryTheirTexts()
{
    QFETCH(int, code);
    QFETCH(QString, displayId);
    QFETCH(QString, errorMessage);
    QFETCH(QString, displayMessage);
    QFETCH(bool, usualReason);

    // The table carries the code as an int, so it is cast back to the enum here.
    SequenceLaunchValidation refusal
        = SequenceLaunchValidation::refusal(SequenceLaunchValidation::EnErrorCode(code), displayId);
    QCOMPARE(refusal.errorCode(), code);
    QVERIFY(!refusal.isValid());
    QCOMPARE(refusal.errorMessage(), errorMessage);
    // Without a language file the translation is the identifier itself.
    QCOMPARE(refusal.displayMessage(), displayMessage);
    // The identifier is filled in even when none was passed: for "busy" the argument is empty and
    // displayId() gives "Sequencer_PreValidation_HalvoBusy".
    QCOMPARE(refusal.displayId(), displayMessage);
    // False only where the reason differs from the usual one of its code, as in "done" compared
    // with "format".
    QCOMPARE(refusal.hasUsualReason(), usualReason);
    // A refusal describes no run, so the fields an acceptance fills stay false or empty.
    QVERIFY(!refusal.isContinue());
    QVERIFY(!refusal.isReset());
    QVERIFY(refusal.resolvedBaseName().isEmpty());
    QVERIFY(refusal.serialNo().isEmpty());
    // A page that words the refusal its own way keeps its reason.
    refusal.setDisplayMessage(QStringLiteral("shown"));
    // The reason has to hang on the identifier and not on the shown text, which has just been
    // replaced.
    QCOMPARE(refusal.displayId(), displayMessage);
    QCOMPARE(refusal.hasUsualReason(), usualReason);
}

void TestSequenceLaunchValidation::acceptanceCarriesTheRun()
{
    // A default constructed answer counts as valid, with CeOk and no texts.
    const SequenceLaunchValidation cleared;
    QVERIFY(cleared.isValid());
    QCOMPARE(cleared.errorCode(), int(SequenceLaunchValidation::CeOk));
    QVERIFY(cleared.errorMessage().isEmpty());
    QVERIFY(cleared.displayMessage().isEmpty());

    // The two flags at the end are continue and reset, in that order. Only the first is set here,
    // so swapping them would be noticed.
    const SequenceLaunchValidation accepted
        = SequenceLaunchValidation::acceptance(QStringLiteral("J1_2_door"), QStringLiteral("SN1"), true, false);
    QVERIFY(accepted.isValid());
    QCOMPARE(accepted.resolvedBaseName(), QStringLiteral("J1_2_door"));
    QCOMPARE(accepted.serialNo(), QStringLiteral("SN1"));
    QVERIFY(accepted.isContinue());
    QVERIFY(!accepted.isReset());
    QVERIFY(accepted.errorMessage().isEmpty());
    // Both answers are valid and have no texts, so the comparison must take in the fields of the
    // run.
    QVERIFY(accepted != cleared);
}

void TestSequenceLaunchValidation::travelsThroughAVariant()
{
    const SequenceLaunchValidation refusal = SequenceLaunchValidation::refusal(SequenceLaunchValidation::CeToolExpired);
    const QVariant variant = QVariant::fromValue(refusal);
    // The type has to be known by its name too, not just through the template.
    QVERIFY(QMetaType::type("SequenceLaunchValidation") != QMetaType::UnknownType);
    QCOMPARE(variant.value<SequenceLaunchValidation>(), refusal);

    // Properties, in the order requesters read them; valid is computed.
    const QMetaObject &meta = SequenceLaunchValidation::staticMetaObject;
    QStringList names;
    // Starting at propertyOffset leaves out properties a base type might contribute.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        names << QString::fromLatin1(meta.property(i).name());
    // The order counts as well as the names, so a property inserted in the middle fails this
    // check.
    QCOMPARE(names, (QStringList { "errorCode", "errorMessage", "displayMessage", "isContinue", "isReset",
                        "resolvedBaseName", "serialNo", "valid" }));
    // Valid follows from the error code and must not be settable on its own; the stored fields can
    // be written.
    QVERIFY(!meta.property(meta.indexOfProperty("valid")).isWritable());
    QVERIFY(meta.property(meta.indexOfProperty("serialNo")).isWritable());
}

void TestSequenceLaunchValidation::qmlReadsTheFields()
{
    QQmlEngine engine;
    // Set before the component is created, because the binding reads "answer" during creation. The
    // flags are the reverse of the acceptance test: continue false, reset true.
    engine.rootContext()->setContextProperty(QStringLiteral("answer"),
        QVariant::fromValue(SequenceLaunchValidation::acceptance(QStringLiteral("J1_2_door"), QStringLiteral("SN1"),
            false, true)));
    QQmlComponent component(&engine);
    // The source is given inline and needs only QtQml, so no window or graphics is involved.
    component.setData("import QtQml 2.15\n"
                      "QtObject { property string text: answer.serialNo + '/' + answer.resolvedBaseName"
                      " + '/' + answer.errorCode + '/' + answer.valid + '/' + answer.isReset }",
        QUrl());
    // Null if the source does not compile or load; the check below then prints the component's
    // errors. The pointer is declared after the engine, so the object is destroyed before it.
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    // The error code arrives as the number 0 and the flags as "true", joined in the order of the
    // binding: serial, base name, code, valid, reset.
    QCOMPARE(object->property("text").toString(), QStringLiteral("SN1/J1_2_door/0/true/true"));
}

// The QML engine runs here on a core application without a GUI.
QTEST_GUILESS_MAIN(TestSequenceLaunchValidation)
#include "tst_sequence_launch_validation.moc"
