/*
 * Feeds literal answer strings to the two static parsers of the camera tool and compares the map
 * each returns as a whole, so an extra or missing key fails a row just as a wrong value does. Each
 * "_data" method fills the table for the test of the same name, which Qt Test then runs once per
 * row. Both tests open a log capture before they parse, because what a parser logs, or keeps quiet
 * about, is part of what is checked. No sensor or connection is involved.
 */
#include "baumer_camera_readers.h"

#include <test_support/log_capture.h>

#include <QtTest>

using StationTest::LogCapture;

/*
 * The VeriSens sensor's answers as the two readers read them: result
 * answers ("RD") with their judgement and counter, status answers ("RS")
 * with their mode and task, and every way an answer fails.
 */
class TestBaumerCameraReaders : public QObject
{
    Q_OBJECT

private slots:
    void resultAnswers_data();
    void resultAnswers();
    void statusAnswers_data();
    void statusAnswers();
};

void TestBaumerCameraReaders::resultAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QVariantMap>("reading");
    // An empty text here means that no "Erreur" or "Aucune" line may appear; otherwise exactly one
    // debug line must contain the text.
    QTest::addColumn<QString>("debugLine");

    // Shared by all failing rows. The mark is the integer 70 rather than a text, and there is no
    // "eventCountNo" key, so the comparison also proves that a failed answer carries no counter.
    const QVariantMap failed { { "resultat", "NOK" }, { "resultat_char", 70 },
        { "raw_data", "ERROR: invalid camera return data" } };
    // The four characters after "RD" are the length: 0002 takes the two characters "P5", where P
    // gives OK and the remaining digit the counter 5.
    QTest::newRow("pass, counter after")
        << "RD0002P5"
        << QVariantMap { { "resultat", "OK" }, { "resultat_char", "P" }, { "raw_data", "P5" }, { "eventCountNo", "5" } }
        << QString();
    QTest::newRow("fail, counter before")
        << "RD000312F"
        << QVariantMap { { "resultat", "NOK" }, { "resultat_char", "F" }, { "raw_data", "12F" }, { "eventCountNo", "12" } }
        << QString();
    // Without digits the counter is the text "0", not a missing key.
    QTest::newRow("judgement alone")
        << "RD0001P"
        << QVariantMap { { "resultat", "OK" }, { "resultat_char", "P" }, { "raw_data", "P" }, { "eventCountNo", "0" } }
        << QString();
    // The length is hexadecimal: 0010 asks for 16 characters where four follow. That is accepted,
    // and "raw_data" keeps the blanks while the counter does not.
    QTest::newRow("length above the rest")
        << "RD0010 7 P"
        << QVariantMap { { "resultat", "OK" }, { "resultat_char", "P" }, { "raw_data", " 7 P" }, { "eventCountNo", "7" } }
        << QString();
    // The length cuts "F9999" to "F9", so the counter is 9 and not 9999.
    QTest::newRow("length below the rest")
        << "RD0002F9999"
        << QVariantMap { { "resultat", "NOK" }, { "resultat_char", "F" }, { "raw_data", "F9" }, { "eventCountNo", "9" } }
        << QString();
    // 000a is 10: the P and nine digits.
    QTest::newRow("lower-case hexadecimal length")
        << "RD000aP123456789"
        << QVariantMap { { "resultat", "OK" }, { "resultat_char", "P" }, { "raw_data", "P123456789" },
               { "eventCountNo", "123456789" } }
        << QString();
    // The one failing row that expects no debug text: the length is valid and data is there, it
    // just holds neither P nor F.
    QTest::newRow("no judgement") << "RD0004ABCD" << failed << QString();
    QTest::newRow("length no number") << "RD00G1P1" << failed << "Erreur: Conversion de la longueur impossible";
    // A signed conversion would take "-001" as -1, so this row pins that a sign makes the length
    // unreadable.
    QTest::newRow("negative length") << "RD-001P1" << failed << "Erreur: Conversion de la longueur impossible";
    QTest::newRow("empty data field") << "RD0000" << failed << "Aucune donnée de résultat";
    QTest::newRow("lower-case prefix") << "rd0002P5" << failed << "Erreur: Réponse invalide - rd0002P5";
    QTest::newRow("too short") << "RD00" << failed << "Erreur: Réponse invalide - RD00";
    QTest::newRow("status answer") << "RS00850003" << failed << "Erreur: Réponse invalide - RS00850003";
}

void TestBaumerCameraReaders::resultAnswers()
{
    QFETCH(QString, answer);
    QFETCH(QVariantMap, reading);
    QFETCH(QString, debugLine);
    LogCapture log;
    const QVariantMap read = BaumerCameraTool::parseResultResponse(answer);
    QCOMPARE(read, reading);
    if (reading.value("resultat_char") == QVariant(70)) {
        // As text the failed reading's mark has two characters: never a judgement.
        QCOMPARE(read.value("resultat_char").toString(), QStringLiteral("70"));
    }
    if (debugLine.isEmpty()) {
        QVERIFY(!log.contains(QStringLiteral("Erreur")) && !log.contains(QStringLiteral("Aucune")));
        return;
    }
    const QList<LogCapture::Line> lines = log.linesContaining(debugLine);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtDebugMsg);
}

void TestBaumerCameraReaders::statusAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QVariantMap>("reading");

    QTest::newRow("run") << "RS00850003"
                         << QVariantMap { { "mode", "Activé (Run)" }, { "task", 3 }, { "statut", "0085" } };
    // The four characters after "RS" select the mode and the next four are the task in
    // hexadecimal: 000A is 10.
    QTest::newRow("set-up") << "RS0029000A"
                            << QVariantMap { { "mode", "Paramétrage" }, { "task", 10 }, { "statut", "0029" } };
    // FFFF is the largest task four digits can hold, and what follows the tenth character is
    // ignored.
    QTest::newRow("test, trailing text")
        << "RS0089FFFFxyz" << QVariantMap { { "mode", "Test" }, { "task", 65535 }, { "statut", "0089" } };
    // An unlisted mode is no error: its code goes into the mode text and the task is still read.
    QTest::newRow("unknown mode")
        << "RS12340003" << QVariantMap { { "mode", "Inconnu (1234)" }, { "task", 3 }, { "statut", "1234" } };
    QTest::newRow("8 characters") << "RS008500" << QVariantMap { { "error", "invalid response" } };
    QTest::newRow("wrong prefix") << "RD00850003" << QVariantMap { { "error", "invalid response" } };
    QTest::newRow("OK") << "OK" << QVariantMap { { "error", "invalid response" } };
    // Long enough and with the right prefix, but the task is unreadable, which gives a different
    // error text from the rows above.
    QTest::newRow("task no number") << "RS0085XYZW" << QVariantMap { { "error", "invalid response format" } };
    QTest::newRow("task with a sign") << "RS0085-001" << QVariantMap { { "error", "invalid response format" } };
}

void TestBaumerCameraReaders::statusAnswers()
{
    QFETCH(QString, answer);
    QFETCH(QVariantMap, reading);
    LogCapture log;
    QCOMPARE(BaumerCameraTool::parseStatusResponse(answer), reading);
    // The reader leaves it to its callers to say what an unreadable status means.
    QVERIFY(log.lines().isEmpty());
}

QTEST_GUILESS_MAIN(TestBaumerCameraReaders)
#include "tst_baumer_camera_readers.moc"
