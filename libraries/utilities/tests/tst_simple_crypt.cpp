/*
 * Checks SimpleCrypt from both ends: what it writes is opened byte by byte, and values stored
 * earlier must still unscramble. A scrambled value starts with a readable version byte and a flags
 * byte; the body after them holds a random byte, an optional checksum or SHA-1 digest, and the
 * payload. Data-driven tests take their rows from the _data slot of the same name. Results are
 * judged three ways, by the returned text, by the errors reported through the signal and by the
 * lines written to the log.
 */
#include <test_support/log_capture.h>
#include <utilities/tools/simple_crypt.h>

#include <QSet>
#include <QSignalSpy>
#include <QtTest>

using StationTest::LogCapture;

namespace {

// The stored rows below were made with this key, so changing it breaks them.
constexpr quint64 c_key = Q_UINT64_C(0x0123456789ABCDEF);
const char c_versionWarning[] = "Invalid version or not a cyphertext.";

// Gives the raw bytes of a scrambled text, so that tests can read its version and flags.
QByteArray fromBase64(const QString &text)
{
    return QByteArray::fromBase64(text.toLatin1());
}

// The results a scrambler reported through its signal, in order.
QList<int> reported(const QSignalSpy &spy)
{
    QList<int> errors;
    // Each emission is one argument list whose first item is the error. As ints the results
    // compare and print simply.
    for (const QList<QVariant> &arguments : spy)
        errors << int(arguments.at(0).value<SimpleCrypt::Error>());
    return errors;
}

} // namespace

class TestSimpleCrypt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scramblingIsRandomAndReadsBack();
    void emptyText();
    void modes_data();
    void modes();
    void storedValuesStillRead_data();
    void storedValuesStillRead();
    void unscramblingErrors_data();
    void unscramblingErrors();
};

void TestSimpleCrypt::initTestCase()
{
    // The signal spies need the error type registered to record it and give it back.
    qRegisterMetaType<SimpleCrypt::Error>();
}

void TestSimpleCrypt::scramblingIsRandomAndReadsBack()
{
    // The ö takes two bytes in UTF-8, so a scrambler that went through Latin-1 would not give back
    // the same bytes.
    const QString password = QStringLiteral("p@ss wörd");
    LogCapture capture;
    SimpleCrypt crypt(c_key);
    QSignalSpy spy(&crypt, &SimpleCrypt::errorOccurred);

    // One random byte leads the body, so two scramblings agree once in 256:
    // among eight, some must differ, and every one must read back.
    QSet<QString> scrambled;
    for (int i = 0; i < 8; ++i) {
        const QString text = crypt.encryptToString(password);
        scrambled.insert(text);
        QCOMPARE(SimpleCrypt(c_key).decryptToString(text), password);
    }
    QVERIFY(scrambled.size() > 1);
    QCOMPARE(crypt.decryptToByteArray(crypt.encryptToByteArray(password)), password.toUtf8());

    // Ten results: eight from the loop, then one scrambling and one unscrambling in the line
    // above. The loop unscrambles with temporary objects, which this spy does not hear.
    QCOMPARE(reported(spy), QVector<int>(10, 0).toList());
    QCOMPARE(crypt.lastError(), SimpleCrypt::ErrorNoError);
    QVERIFY(capture.lines().isEmpty());
}

void TestSimpleCrypt::emptyText()
{
    // Key bytes 1 to 8, least significant first, so the expected XOR results show which key byte
    // was used.
    SimpleCrypt crypt(Q_UINT64_C(0x0807060504030201));
    const QString text = crypt.encryptToString(QString());
    // Two header bytes, one random byte and a two-byte checksum make 5 bytes, which Base64 writes
    // as 8 characters with padding.
    QCOMPARE(text.size(), 8);

    // Version, flags (checksum only), then the random byte and the checksum of nothing, 0, chained: each byte
    // XORed with the one before gives back the key byte of its position, least significant first.
    const QByteArray bytes = fromBase64(text);
    QCOMPARE(bytes.size(), 5);
    QCOMPARE(int(bytes.at(0)), 3);
    QCOMPARE(int(bytes.at(1)), 2);
    // Byte 2 is random and cannot be compared itself. The random byte uses key byte 0x01, so the
    // checksum's two bytes meet 0x02 and 0x03.
    QCOMPARE(int(bytes.at(3) ^ bytes.at(2)), 0x02);
    QCOMPARE(int(bytes.at(4) ^ bytes.at(3)), 0x03);

    QSignalSpy spy(&crypt, &SimpleCrypt::errorOccurred);
    QCOMPARE(crypt.decryptToString(text), QString());
    // A failure also returns an empty text, so only the reported 0 shows that this one was read.
    QCOMPARE(reported(spy), QList<int>({ 0 }));
}

void TestSimpleCrypt::modes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<SimpleCrypt::CompressionMode>("compression");
    QTest::addColumn<SimpleCrypt::IntegrityProtectionMode>("integrity");
    // The expected second byte: 1 for compressed, 2 for a checksum, 4 for SHA-1. A compressed
    // value with a checksum has 1 + 2 = 3.
    QTest::addColumn<int>("flags");

    const QString repetitive(300, QLatin1Char('a'));
    const QString secret = QStringLiteral("secret");
    const auto automatic = SimpleCrypt::CompressionAuto;
    const auto checksum = SimpleCrypt::ProtectionChecksum;
    QTest::newRow("long repetitive text is compressed") << repetitive << automatic << checksum << 3;
    QTest::newRow("short text is not") << secret << automatic << checksum << 2;
    // Six bytes only grow when compressed, so this row shows that the mode overrides the size
    // comparison.
    QTest::newRow("always compress") << secret << SimpleCrypt::CompressionAlways << checksum << 3;
    QTest::newRow("never compress") << repetitive << SimpleCrypt::CompressionNever << checksum << 2;
    QTest::newRow("SHA-1") << secret << automatic << SimpleCrypt::ProtectionHash << 4;
    QTest::newRow("SHA-1 compressed") << repetitive << automatic << SimpleCrypt::ProtectionHash << 5;
    QTest::newRow("no integrity block") << secret << automatic << SimpleCrypt::ProtectionNone << 0;
    // Automatic mode would compress this text, so flags 0 shows that neither unknown mode falls
    // back to the default.
    QTest::newRow("unknown modes mean none")
        << repetitive << SimpleCrypt::CompressionMode(7) << SimpleCrypt::IntegrityProtectionMode(7) << 0;
}

void TestSimpleCrypt::modes()
{
    QFETCH(QString, text);
    QFETCH(SimpleCrypt::CompressionMode, compression);
    QFETCH(SimpleCrypt::IntegrityProtectionMode, integrity);
    QFETCH(int, flags);

    SimpleCrypt crypt(c_key);
    // The defaults are checked before the setters replace them.
    QCOMPARE(crypt.compressionMode(), SimpleCrypt::CompressionAuto);
    QCOMPARE(crypt.integrityProtectionMode(), SimpleCrypt::ProtectionChecksum);
    crypt.setCompressionMode(compression);
    crypt.setIntegrityProtectionMode(integrity);

    const QString scrambled = crypt.encryptToString(text);
    QCOMPARE(int(fromBase64(scrambled).at(1)), flags);
    // Unscrambling follows the flags of the value, not the modes of the object.
    SimpleCrypt reader(c_key);
    QCOMPARE(reader.decryptToString(scrambled), text);
    QCOMPARE(reader.lastError(), SimpleCrypt::ErrorNoError);
}

// These rows pin the format itself: a change made to both scrambling and unscrambling would pass a
// round trip but fail here.
void TestSimpleCrypt::storedValuesStillRead_data()
{
    // Values scrambled by an independent implementation of the format, with fixed random bytes.
    QTest::addColumn<quint64>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("checksum") << c_key << "AwK1bVylgrTkxV1TTrW2" << QStringLiteral("p@ss wörd").toUtf8();
    QTest::newRow("compressed") << c_key << "AwMs1zy10paZ4NVTtCFDwuPi1bBqTg==" << QByteArray(300, 'a');
    QTest::newRow("SHA-1") << c_key << "AwT+EpjcMBrbfHG9CKtUjZdRFqGYydjHkfd52hay4ZY=" << QByteArray("Zugang-42");
    QTest::newRow("no integrity block") << c_key << "AwDuU5R8clk=" << QByteArray("plain");
    // Key 0 must not be taken for a missing key.
    QTest::newRow("key 0 is a working key") << Q_UINT64_C(0) << "AwJ+v/qR9I2t17LArw==" << QByteArray("key zero");
    QTest::newRow("checksum bit wins over SHA-1 bit") << c_key << "AwZ20Fe8tIXO" << QByteArray("both");
    // The integrity block is intact, so the result is an empty value with no error. A caller
    // cannot tell it from a stored empty text.
    QTest::newRow("compressed payload that does not inflate") << c_key << "AwOtEY8GYSQOYeFY0yArB0Zm" << QByteArray();
    QTest::newRow("Base64 with line breaks")
        << c_key << "AwK1bVyl\ngrTkxV1T\nTrW2" << QStringLiteral("p@ss wörd").toUtf8();
}

void TestSimpleCrypt::storedValuesStillRead()
{
    QFETCH(quint64, key);
    QFETCH(QString, stored);
    QFETCH(QByteArray, expected);

    // The key reaches the scrambler both ways its users give it.
    SimpleCrypt constructed(key);
    QCOMPARE(constructed.decryptToByteArray(stored), expected);
    QCOMPARE(constructed.lastError(), SimpleCrypt::ErrorNoError);

    SimpleCrypt later;
    later.setKey(key);
    QCOMPARE(later.decryptToString(stored), QString::fromUtf8(expected));
    QCOMPARE(later.lastError(), SimpleCrypt::ErrorNoError);
}

void TestSimpleCrypt::unscramblingErrors_data()
{
    QTest::addColumn<quint64>("key");
    QTest::addColumn<QByteArray>("cypher");
    QTest::addColumn<SimpleCrypt::Error>("error");

    const QByteArray stored = fromBase64(QStringLiteral("AwK1bVylgrTkxV1TTrW2"));
    QByteArray otherVersion = stored;
    // Writing through the index detaches the copy, so stored keeps its own version byte for the
    // other rows.
    otherVersion[0] = 2;

    QTest::newRow("another key") << Q_UINT64_C(1) << stored << SimpleCrypt::ErrorIntegrityFailed;
    QTest::newRow("key 0 for a value of another key") << Q_UINT64_C(0) << stored << SimpleCrypt::ErrorIntegrityFailed;
    // Two bytes are a bare header. From three bytes on, as in the checksum row below, the failure
    // is one of integrity instead.
    QTest::newRow("2 bytes") << c_key << stored.left(2) << SimpleCrypt::ErrorCypherTooShort;
    QTest::newRow("nothing") << c_key << QByteArray() << SimpleCrypt::ErrorCypherTooShort;
    QTest::newRow("first byte changed") << c_key << otherVersion << SimpleCrypt::ErrorUnknownVersion;
    QTest::newRow("too short for its checksum")
        << c_key << QByteArray("\x03\x02\x10", 3) << SimpleCrypt::ErrorIntegrityFailed;
    // After the header and the random byte two bytes remain, where a SHA-1 digest needs 20.
    QTest::newRow("too short for its SHA-1 digest")
        << c_key << QByteArray("\x03\x04\x10\x20\x30", 5) << SimpleCrypt::ErrorIntegrityFailed;
    QTest::newRow("damaged") << c_key << stored.left(stored.size() - 1) << SimpleCrypt::ErrorIntegrityFailed;

    // An intact value marked compressed whose block claims some 1.5 GiB
    // (the first four bytes), which eight bytes of deflate never give.
    SimpleCrypt plain(c_key);
    plain.setCompressionMode(SimpleCrypt::CompressionNever);
    // Read big-endian, as qUncompress reads its length prefix, the first four bytes are
    // 0x5e5f5f5e, or 1583308638. Without compression they enter the payload as they stand.
    QByteArray claimsTooMuch = plain.encryptToByteArray(QByteArray("\x5e\x5f\x5f\x5e" "junk", 8));
    // Sets the compressed bit after scrambling, so the flags go from 2 to 3 while the body and its
    // checksum stay as they were.
    claimsTooMuch[1] = char(claimsTooMuch.at(1) | 0x01);
    QTest::newRow("compressed block claiming more than it can hold")
        << c_key << claimsTooMuch << SimpleCrypt::ErrorIntegrityFailed;
}

void TestSimpleCrypt::unscramblingErrors()
{
    QFETCH(quint64, key);
    QFETCH(QByteArray, cypher);
    QFETCH(SimpleCrypt::Error, error);

    LogCapture capture;
    SimpleCrypt crypt(key);
    QSignalSpy spy(&crypt, &SimpleCrypt::errorOccurred);
    QCOMPARE(crypt.decryptToString(cypher), QString());
    // Read before the text form is tried, which would add a second report.
    QCOMPARE(reported(spy), QList<int>({ int(error) }));
    QCOMPARE(crypt.lastError(), error);

    // The text form fails the same way.
    QCOMPARE(crypt.decryptToString(QString::fromLatin1(cypher.toBase64())), QString());
    QCOMPARE(crypt.lastError(), error);

    // Only an unknown version is logged, once per call, and this test unscrambles twice. The other
    // errors must leave the log empty.
    const int warnings = error == SimpleCrypt::ErrorUnknownVersion ? 2 : 0;
    QCOMPARE(capture.count(QLatin1String(c_versionWarning)), warnings);
    QCOMPARE(capture.lines().size(), warnings);
    for (const LogCapture::Line &line : capture.lines()) {
        QCOMPARE(line.type, QtWarningMsg);
        QCOMPARE(line.message(), QLatin1String(c_versionWarning));
    }
}

QTEST_GUILESS_MAIN(TestSimpleCrypt)
#include "tst_simple_crypt.moc"
