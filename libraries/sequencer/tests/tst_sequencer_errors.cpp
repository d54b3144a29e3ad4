/*
 * Checks the sequencer's error table as seen through the process-wide registry. The table is
 * registered once before the first test, and the later tests look codes up in that registry or
 * build a DErrorInfo from them. A code either has a text for the user or is meant for the log
 * only, in which case its message is the code itself. The log is captured around each
 * registration, because that is where empty or repeated codes are reported.
 */
#include <utilities/kernel/d_error_info.h>
#include <utilities/kernel/d_error_registry.h>
#include <test_support/log_capture.h>
#include <sequencer/sequencer_errors.h>

#include <QtTest>

using StationTest::LogCapture;

class TestSequencerErrors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void registeredTexts_data();
    void registeredTexts();
    void everyCodeIsRegisteredOnce();
    void secondRegistrationKeepsTheFirst();
    void unknownCodeStandsForItself();
};

void TestSequencerErrors::initTestCase()
{
    // The capture has to be in place before the registration, or its complaints would be lost. The
    // registry outlives the single tests, so this one call serves all of them.
    LogCapture log;
    SequencerErrors::registerAll();
    QVERIFY2(!log.contains(QStringLiteral("DErrorRegistry")), "the table has an empty or repeated code");
}

// A sample of both kinds of code. SEQ-001 has a user text, so its message is that text and it is
// visible. SQR-010 has none, so its message falls back to "SQR-010" and it is not shown to the
// user, while its log text is still there.
void TestSequencerErrors::registeredTexts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("logText");
    QTest::addColumn<bool>("userVisible");

    QTest::newRow("SEQ-001") << SequencerErrors::SEQ_001
                             << "Sequencer_ERROR_sequence_file_cannot_be_opened"
                             << "Sequence zip file cannot be opened" << true;
    QTest::newRow("SEQ-002") << SequencerErrors::SEQ_002 << "Sequencer_ERROR_sequence_json_not_found"
                             << "Sequence definition not found in the archive" << true;
    QTest::newRow("SEQ-007") << SequencerErrors::SEQ_007 << "Sequencer_ERROR_sequence_format_too_recent"
                             << "Sequence file format newer than this Halvo supports" << true;
    QTest::newRow("SQR-010") << SequencerErrors::SQR_010 << "SQR-010" << "Null sequence pointer" << false;
    QTest::newRow("MED-005") << SequencerErrors::MED_005 << "MED-005" << "Destination directory missing" << false;
    QTest::newRow("TLS-003") << SequencerErrors::TLS_003
                             << "Sequencer_Error__step___1__does_not_have_a_main_tool"
                             << "Step does not have a main tool" << true;
    QTest::newRow("SEQ-008") << SequencerErrors::SEQ_008 << "Sequencer_Error_label_of_step_cannot_be_read"
                             << "Label step without a readable label description" << true;
}

void TestSequencerErrors::registeredTexts()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QString, logText);
    QFETCH(bool, userVisible);

    // Each row gets the same argument, and none of the expected texts contains it: they are the
    // registered texts, unchanged by it.
    const DErrorInfo error(code, { QStringLiteral("S12_3_leftdoor_V") }, __FILE__, __LINE__);
    QCOMPARE(error.message(), message);
    QCOMPARE(error.logText(), logText);
    QCOMPARE(error.isUserVisible(), userVisible);
}

void TestSequencerErrors::everyCodeIsRegisteredOnce()
{
    const QStringList codes { SequencerErrors::SEQ_001, SequencerErrors::SEQ_002, SequencerErrors::SEQ_003,
        SequencerErrors::SEQ_004, SequencerErrors::SEQ_005, SequencerErrors::SEQ_006, SequencerErrors::SEQ_007,
        SequencerErrors::SEQ_008,
        SequencerErrors::SQR_001, SequencerErrors::SQR_002, SequencerErrors::SQR_003, SequencerErrors::SQR_004,
        SequencerErrors::SQR_005, SequencerErrors::SQR_010, SequencerErrors::SQR_011, SequencerErrors::SQR_012,
        SequencerErrors::MNT_001, SequencerErrors::MNT_002, SequencerErrors::MED_001, SequencerErrors::MED_002,
        SequencerErrors::MED_003, SequencerErrors::MED_004, SequencerErrors::MED_005, SequencerErrors::RES_001,
        SequencerErrors::RES_002, SequencerErrors::RES_003, SequencerErrors::RES_010, SequencerErrors::RES_011,
        SequencerErrors::RPT_001, SequencerErrors::RPT_010, SequencerErrors::TLS_001, SequencerErrors::TLS_002,
        SequencerErrors::TLS_003 };
    // A set drops repeats, so 33 entries mean 33 different strings. Two constants sharing one
    // string would give 32. A code added to the table has to be added to this list, and the number
    // raised here and in secondRegistrationKeepsTheFirst().
    QCOMPARE(QSet<QString>(codes.cbegin(), codes.cend()).size(), 33);
    const QStringList logOnly { QStringLiteral("SQR-010"), QStringLiteral("SQR-011"), QStringLiteral("SQR-012"),
        QStringLiteral("MNT-002"), QStringLiteral("MED-004"), QStringLiteral("MED-005"), QStringLiteral("RES-002"),
        QStringLiteral("RES-010"), QStringLiteral("RES-011"), QStringLiteral("RPT-010") };
    for (const QString &code : codes) {
        // Has to come before find(): a failure leaves the test here, before the pointer is used.
        QVERIFY2(DErrorRegistry::instance().contains(code), qPrintable(code));
        const DErrorDef *definition = DErrorRegistry::instance().find(code);
        QVERIFY(!definition->logText.isEmpty());
        // Works in both directions: a code of the list above must have no user text, and a code
        // outside it must have one. With 33 codes and 10 for the log only, 23 need a user text.
        QCOMPARE(definition->userText.isEmpty(), logOnly.contains(code));
    }
    QCOMPARE(DErrorRegistry::instance().find(SequencerErrors::SQR_004)->kind, 2);
    QCOMPARE(DErrorRegistry::instance().find(SequencerErrors::SQR_001)->kind, 0);
}

void TestSequencerErrors::secondRegistrationKeepsTheFirst()
{
    const DErrorDef *before = DErrorRegistry::instance().find(SequencerErrors::SEQ_003);
    // Kept as a string of its own. The pointer leads into the registry, so comparing through it
    // later could compare a changed text with itself.
    const QString userText = before->userText;
    LogCapture log;
    SequencerErrors::registerAll();
    // One complaint for each code of the table, as initTestCase() has already registered them all.
    // A lower number would mean that some entry was taken a second time without notice.
    QCOMPARE(log.count(QStringLiteral("duplicate error code")), 33);
    QCOMPARE(DErrorRegistry::instance().find(SequencerErrors::SEQ_003)->userText, userText);
    QCOMPARE(DErrorRegistry::instance().find(SequencerErrors::SEQ_003)->logText,
        QStringLiteral("Sequence file format error (JSON parse)"));
}

// A code without an entry is no failure: both texts fall back to the code, so the log still tells
// which one was raised, and the user is not shown it.
void TestSequencerErrors::unknownCodeStandsForItself()
{
    const DErrorInfo error(QStringLiteral("SEQ-999"), {}, __FILE__, __LINE__);
    QCOMPARE(error.message(), QStringLiteral("SEQ-999"));
    QCOMPARE(error.logText(), QStringLiteral("SEQ-999"));
    QVERIFY(!error.isUserVisible());
}

// Texts and a registry need no window system, so a core application is enough here.
QTEST_GUILESS_MAIN(TestSequencerErrors)
#include "tst_sequencer_errors.moc"
