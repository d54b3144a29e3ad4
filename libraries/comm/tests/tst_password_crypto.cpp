#include <comm/d_comm_settings.h>
#include <comm/d_password_crypto.h>

#include <test_support/log_capture.h>

#include <QTemporaryDir>
#include <QSet>
#include <QTest>

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

class TestPasswordCrypto : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void roundTrip_data();
    void roundTrip();
    void scramblingDiffersEachTime();
    void emptyTextIsNoPassword();
    void plainTextFails();
    void damagedTextFailsTheIntegrityCheck();
    void anotherKeyDoesNotRead();
    void keyComesFromTheStationFile();
    void certificateNamesComeFromTheStationFile();
};

void TestPasswordCrypto::cleanup()
{
    DCommSettings::overrideStation(DCommSettings());
}

void TestPasswordCrypto::roundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("ascii") << "secret";
    QTest::newRow("outside Latin-1") << QStringLiteral("pässwörd€");
    QTest::newRow("long, compressible") << QString(500, QLatin1Char('a'));
}

void TestPasswordCrypto::roundTrip()
{
    QFETCH(QString, password);
    StationTest::LogCapture log;
    const QString stored = DPasswordCrypto::encrypt(password);
    QVERIFY(!stored.isEmpty());
    QVERIFY(!stored.contains(password));
    QCOMPARE(DPasswordCrypto::decrypt(stored, false), password);
    for (const StationTest::LogCapture::Line &line : log.lines())
        QVERIFY2(!line.text.contains(password), qPrintable(line.text));
}

void TestPasswordCrypto::scramblingDiffersEachTime()
{
    // The scrambled text starts from one random byte: two scramblings are
    // the same one time in 256, eight all the same never in practice.
    QSet<QString> scrambled;
    for (int i = 0; i < 8; ++i) {
        const QString text = DPasswordCrypto::encrypt(QStringLiteral("secret"));
        QCOMPARE(DPasswordCrypto::decrypt(text, false), QStringLiteral("secret"));
        scrambled.insert(text);
    }
    QVERIFY(scrambled.size() > 1);
}

void TestPasswordCrypto::emptyTextIsNoPassword()
{
    StationTest::LogCapture log;
    QCOMPARE(DPasswordCrypto::encrypt(QString()), QString());
    QCOMPARE(DPasswordCrypto::decrypt(QString(), false), QString());
    QCOMPARE(DPasswordCrypto::decrypt(QString(), true), QString());
    QVERIFY(log.lines().isEmpty());
}

void TestPasswordCrypto::plainTextFails()
{
    StationTest::LogCapture log;
    QCOMPARE(DPasswordCrypto::decrypt(QStringLiteral("plain"), false), QString());
    QCOMPARE(log.count(QStringLiteral("DPasswordCrypto: Failed to decrypt password, error:")), 1);
    QVERIFY(!log.contains(QStringLiteral("plain\"")));

    log.clear();
    QCOMPARE(DPasswordCrypto::decrypt(QStringLiteral("plain"), true), QStringLiteral("plain"));
    QCOMPARE(log.count(QStringLiteral("DPasswordCrypto")), 0);
}

void TestPasswordCrypto::damagedTextFailsTheIntegrityCheck()
{
    QByteArray bytes = QByteArray::fromBase64(DPasswordCrypto::encrypt(QStringLiteral("secret")).toLatin1());
    bytes[bytes.size() - 1] = static_cast<char>(bytes.at(bytes.size() - 1) ^ 0x01);
    StationTest::LogCapture log;
    QCOMPARE(DPasswordCrypto::decrypt(QString::fromLatin1(bytes.toBase64()), false), QString());
    QCOMPARE(log.count(QStringLiteral("DPasswordCrypto: Failed to decrypt password, error: 4")), 1);
}

void TestPasswordCrypto::anotherKeyDoesNotRead()
{
    const QString stored = DPasswordCrypto::encrypt(QStringLiteral("secret"));
    DCommSettings::overrideStation(DCommSettings(Q_UINT64_C(0x0123456789abcdef)));
    StationTest::LogCapture log;
    QCOMPARE(DPasswordCrypto::decrypt(stored, false), QString());
    QCOMPARE(log.count(QStringLiteral("DPasswordCrypto: Failed to decrypt password, error: 4")), 1);
    QCOMPARE(DPasswordCrypto::decrypt(DPasswordCrypto::encrypt(QStringLiteral("secret")), false),
             QStringLiteral("secret"));
}

void TestPasswordCrypto::keyComesFromTheStationFile()
{
    // Stations keep the key they always had unless they provision another.
    QCOMPARE(DCommSettings().passwordScramblerKey(), Q_UINT64_C(0x5E3A91C07B2D4F68));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(DCommSettings::readFile(dir.filePath(QStringLiteral("missing.ini"))).passwordScramblerKey(),
             DCommSettings::c_defaultPasswordScramblerKey);

    QFile file(dir.filePath(QStringLiteral("communication.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[communication]\npasswordScramblerKey=0x1122334455667788\n");
    file.close();
    QCOMPARE(DCommSettings::readFile(file.fileName()).passwordScramblerKey(), Q_UINT64_C(0x1122334455667788));

    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[communication]\npasswordScramblerKey=0xnot-a-key\n");
    file.close();
    StationTest::LogCapture log;
    QCOMPARE(DCommSettings::readFile(file.fileName()).passwordScramblerKey(),
             DCommSettings::c_defaultPasswordScramblerKey);
    QCOMPARE(log.count(QStringLiteral("passwordScramblerKey")), 1);
    QVERIFY(!log.contains(QStringLiteral("not-a-key")));
}

void TestPasswordCrypto::certificateNamesComeFromTheStationFile()
{
    // None unless provisioned: the station's certificate names its computer.
    QVERIFY(DCommSettings().certificateNames().isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(DCommSettings::readFile(dir.filePath(QStringLiteral("missing.ini"))).certificateNames().isEmpty());

    QFile file(dir.filePath(QStringLiteral("communication.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Commas, blanks, or both.
    file.write("[communication]\ncertificateNames=st-12.plant.example, 10.3.0.12 st-12\n");
    file.close();
    QCOMPARE(DCommSettings::readFile(file.fileName()).certificateNames(),
             (QStringList { QStringLiteral("st-12.plant.example"), QStringLiteral("10.3.0.12"), QStringLiteral("st-12") }));
    QCOMPARE(DCommSettings::readFile(file.fileName()).passwordScramblerKey(), DCommSettings::c_defaultPasswordScramblerKey);
}

QTEST_GUILESS_MAIN(TestPasswordCrypto)
#include "tst_password_crypto.moc"
