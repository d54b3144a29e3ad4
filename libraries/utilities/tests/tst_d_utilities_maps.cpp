#include <utilities/d_utilities.h>
#include <test_support/log_capture.h>

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

using StationTest::LogCapture;

namespace {

const QString c_separator = QString(QChar(0x00A4));

//! Counts how often the end of a wait is reported to it.
class WaitReceiver : public QObject
{
    Q_OBJECT

public:
    int calls = 0;

public slots:
    void onWaitEnded() { ++calls; }
};

} // namespace

class TestMapUtilities : public QObject
{
    Q_OBJECT

private slots:
    void checksum_data();
    void checksum();
    void joinToKey_data();
    void joinToKey();
    void splitFromKey_data();
    void splitFromKey();
    void keyRoundTrip();
    void addToMap_data();
    void addToMap();
    void setDefaultToMap();
    void mergeMap_data();
    void mergeMap();
    void waitForEventTimesOut();
    void waitForEventSignalArrives();
    void waitForEventWithoutUsableSignal();
};

void TestMapUtilities::checksum_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("expected");

    QTest::newRow("check value") << QByteArray("123456789") << 0x906E;
    QTest::newRow("empty") << QByteArray() << 0;
    // Every byte counts, also those after a zero byte.
    QTest::newRow("embedded zero") << QByteArray("a\0b", 3) << 0xD949;
    QTest::newRow("one byte") << QByteArray("a") << 0x82F7;
}

void TestMapUtilities::checksum()
{
    QFETCH(QByteArray, data);
    QFETCH(int, expected);
    QCOMPARE(::checksum(data), quint16(expected));
}

void TestMapUtilities::joinToKey_data()
{
    QTest::addColumn<QVariant>("elements");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("logged");

    QTest::newRow("list of texts") << QVariant(QStringList { "x", "y" }) << "x" + c_separator + "y" << false;
    QTest::newRow("list of values") << QVariant(QVariantList { 1, "b" }) << "1" + c_separator + "b" << false;
    QTest::newRow("text") << QVariant(QStringLiteral("x")) << "x" << false;
    QTest::newRow("number") << QVariant(5) << "5" << false;
    QTest::newRow("map") << QVariant(QVariantMap { { "a", 1 } }) << "" << true;
    QTest::newRow("invalid value") << QVariant() << "" << true;
}

void TestMapUtilities::joinToKey()
{
    QFETCH(QVariant, elements);
    QFETCH(QString, expected);
    QFETCH(bool, logged);

    LogCapture capture;
    QCOMPARE(::joinToKey(elements), expected);

    const QList<LogCapture::Line> lines = capture.linesContaining(QStringLiteral("ERROR: invalid elements parameter:"));
    QCOMPARE(lines.size(), logged ? 1 : 0);
    if (logged) {
        QCOMPARE(lines.first().type, QtCriticalMsg);
        QCOMPARE(lines.first().items().value(2), QStringLiteral("static"));
    }
}

void TestMapUtilities::splitFromKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty part kept") << "x" + c_separator + c_separator + "y" << QStringList { "x", "", "y" };
    QTest::newRow("no separator") << "xy" << QStringList { "xy" };
    QTest::newRow("empty text") << "" << QStringList { "" };
    QTest::newRow("trailing separator") << "x" + c_separator << QStringList { "x", "" };
    // The separator is one character, not its two UTF-8 bytes.
    QTest::newRow("other sign") << QString::fromUtf8("a\u00A3b") << QStringList { QString::fromUtf8("a\u00A3b") };
}

void TestMapUtilities::splitFromKey()
{
    QFETCH(QString, key);
    QFETCH(QStringList, expected);

    const QVariant parts = ::splitFromKey(key);
    QCOMPARE(parts.userType(), int(QMetaType::QStringList));
    QCOMPARE(parts.toStringList(), expected);
}

void TestMapUtilities::keyRoundTrip()
{
    const QStringList list { "line 1", "", "Step A", QString::fromUtf8("é") };
    QCOMPARE(::splitFromKey(::joinToKey(list)).toStringList(), list);
}

void TestMapUtilities::addToMap_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QVariantMap>("expected");

    const QVariantMap one { { "a", 1 } };
    QTest::newRow("kept, numbered key") << one << QVariant(2) << false << QVariantMap { { "a", 1 }, { "a1", 2 } };
    QTest::newRow("kept, next number") << QVariantMap { { "a", 1 }, { "a1", 2 } } << QVariant(3) << false
                                       << QVariantMap { { "a", 1 }, { "a1", 2 }, { "a2", 3 } };
    QTest::newRow("kept, free key") << QVariantMap { { "a1", 1 } } << QVariant(2) << false
                                    << QVariantMap { { "a", 2 }, { "a1", 1 } };
    QTest::newRow("replaced") << one << QVariant(2) << true << QVariantMap { { "a", 2 } };
    QTest::newRow("added") << QVariantMap() << QVariant(2) << true << QVariantMap { { "a", 2 } };
}

void TestMapUtilities::addToMap()
{
    QFETCH(QVariantMap, map);
    QFETCH(QVariant, value);
    QFETCH(bool, replace);
    QFETCH(QVariantMap, expected);

    const QVariantMap copy = ::addToMap(map, QStringLiteral("a"), value, replace);
    QCOMPARE(map, expected);
    QCOMPARE(copy, expected);
}

void TestMapUtilities::setDefaultToMap()
{
    QVariantMap map { { "a", 1 }, { "n", QVariantMap { { "x", 1 } } } };
    const QVariantMap defaults { { "a", 9 }, { "b", 2 }, { "n", QVariantMap { { "y", 2 } } } };

    const QVariantMap expected { { "a", 1 }, { "b", 2 }, { "n", QVariantMap { { "x", 1 } } } };
    QCOMPARE(::setDefaultToMap(map, defaults), expected);
    QCOMPARE(map, expected);
}

void TestMapUtilities::mergeMap_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QVariantMap>("expected");

    QTest::newRow("replace") << true << QVariantMap { { "a", 1 }, { "b", 3 }, { "c", 4 } };
    QTest::newRow("keep") << false << QVariantMap { { "a", 1 }, { "b", 2 }, { "b1", 3 }, { "c", 4 } };
}

void TestMapUtilities::mergeMap()
{
    QFETCH(bool, replace);
    QFETCH(QVariantMap, expected);

    QVariantMap map { { "a", 1 }, { "b", 2 } };
    QCOMPARE(::mergeMap(map, { { "b", 3 }, { "c", 4 } }, replace), expected);
    QCOMPARE(map, expected);
}

void TestMapUtilities::waitForEventTimesOut()
{
    QTimer neverStarted;
    WaitReceiver receiver;
    int servedDuringWait = 0;
    QTimer::singleShot(0, this, [&servedDuringWait] { ++servedDuringWait; });

    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(!::waitForEvent(&neverStarted, SIGNAL(timeout()), &receiver, SLOT(onWaitEnded()), 50));
    // Qt's coarse timers may fire up to 5 % early.
    QVERIFY(elapsed.elapsed() >= 47);
    QCOMPARE(receiver.calls, 1);
    // The caller's own events keep being served during the wait.
    QCOMPARE(servedDuringWait, 1);
}

void TestMapUtilities::waitForEventSignalArrives()
{
    QTimer trigger;
    trigger.setSingleShot(true);
    trigger.start(0);
    WaitReceiver receiver;

    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(::waitForEvent(&trigger, SIGNAL(timeout()), &receiver, SLOT(onWaitEnded()), 10000));
    QVERIFY(elapsed.elapsed() < 10000);
    QCOMPARE(receiver.calls, 1);
}

void TestMapUtilities::waitForEventWithoutUsableSignal()
{
    WaitReceiver receiver;
    QTimer sender;
    sender.setSingleShot(true);
    sender.start(0);

    // Qt reports the unknown signal; only the time-out ends the wait.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No such signal")));
    QVERIFY(!::waitForEvent(&sender, SIGNAL(noSuchSignal()), &receiver, SLOT(onWaitEnded()), 20));
    QCOMPARE(receiver.calls, 1);

    // A negative time-out ends the wait at once instead of never.
    const QRegularExpression nullConnection(QStringLiteral("Cannot connect .*nullptr"));
    QTest::ignoreMessage(QtWarningMsg, nullConnection);
    QTest::ignoreMessage(QtWarningMsg, nullConnection);
    QVERIFY(!::waitForEvent(nullptr, SIGNAL(timeout()), nullptr, SLOT(onWaitEnded()), -1));
}

QTEST_GUILESS_MAIN(TestMapUtilities)
#include "tst_d_utilities_maps.moc"
