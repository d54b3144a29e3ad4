/*
 * Checks error records and the registry that supplies their texts. A DErrorInfo carries a code,
 * parameters and an optional source position; its message, log text and visibility are looked up
 * by code in the one DErrorRegistry of the process. Because the registry keeps the first
 * definition of a code and logs later ones as duplicates, the tests first register codes of their
 * own and then build records from them. The last tests register from several threads at once, read
 * a record through its meta object and send one through a queued signal.
 */
#include <utilities/kernel/d_error_info.h>
#include <utilities/kernel/d_error_registry.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QMetaProperty>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

using StationTest::LogCapture;

namespace {

// The registry lives as long as the process: every test registers codes of its own.
const QString c_duplicateLine = QStringLiteral(
    "DErrorRegistry: duplicate error code \"%1\" \u2014 keeping first registration, ignoring duplicate");
// Compared with the whole logged line, so a change to the wording in the registry has to be made
// here too.
const QString c_emptyCodeLine
    = QStringLiteral("DErrorRegistry: attempt to register an error with an empty code \u2014 skipped");

// Gives exactly what the stream operator writes, including the blank QDebug adds after an item;
// that is why the expected texts end in one.
QString debugText(const DErrorInfo &error)
{
    QString text;
    // The QDebug is a temporary that ends with this statement, so the output is complete before
    // text is returned.
    QDebug(&text) << error;
    return text;
}

// Exists to emit a record. Signals need a QObject class with its own meta object, which the moc
// file included at the end provides.
class ErrorSender : public QObject
{
    Q_OBJECT
signals:
    // A queued connection stores a copy of the argument until delivery, so DErrorInfo must be
    // known to the meta type system.
    void sigSetError(DErrorInfo error);
};

} // namespace

// Test functions share the registry, so a code registered in one is still there in the next. A new
// test needs unused codes, or its definitions are dropped as duplicates.
class TestErrorInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void emptyRecordHoldsNoError();
    void unregisteredCodeStandsForItself();
    void registeredTexts_data();
    void registeredTexts();
    void placeHoldersTakeTheParameters_data();
    void placeHoldersTakeTheParameters();
    void details_data();
    void details();
    void debugOutput_data();
    void debugOutput();
    void firstRegistrationWins();
    void emptyCodeIsSkipped();
    void concurrentRegistration();
    void gadgetPropertiesForQml();
    void travelsThroughQueuedSignals();
};

// Runs once before all tests. Registering this code in debugOutput() would repeat it for each row
// and log duplicates.
void TestErrorInfo::initTestCase()
{
    DErrorRegistry::instance().registerErrors(
        { { QStringLiteral("DBG-001"), QString(), QStringLiteral("Debug failure") } });
}

// A default-constructed record stands for "no error": its texts are empty, it is not for the user,
// and it has no source position.
void TestErrorInfo::emptyRecordHoldsNoError()
{
    const DErrorInfo error;
    QVERIFY(!error.isValid());
    QVERIFY(error.message().isEmpty());
    QVERIFY(error.logText().isEmpty());
    QVERIFY(error.details().isEmpty());
    QVERIFY(!error.isUserVisible());
    // The cast gives both sides of QCOMPARE the same type, which a bare nullptr would not have.
    QCOMPARE(error.sourceFile(), static_cast<const char *>(nullptr));
    QCOMPARE(error.sourceLine(), 0);
    QCOMPARE(debugText(error), QStringLiteral("DErrorInfo(invalid) "));
}

// An unknown code is still a valid error: the code itself serves as message and log text, and the
// parameter does not appear in either. It stays hidden from users because there is no text meant
// for them.
void TestErrorInfo::unregisteredCodeStandsForItself()
{
    const DErrorInfo error(QStringLiteral("UNREG-001"), { QStringLiteral("p") }, __FILE__, __LINE__);
    QVERIFY(error.isValid());
    QVERIFY(!DErrorRegistry::instance().contains(error.code()));
    // find() returns a null pointer for an unknown code, so callers must test the result before
    // using it.
    QVERIFY(!DErrorRegistry::instance().find(error.code()));
    QCOMPARE(error.message(), QStringLiteral("UNREG-001"));
    QCOMPARE(error.logText(), QStringLiteral("UNREG-001"));
    QVERIFY(!error.isUserVisible());
}

// Shows which text stands in for a missing one. The message is the user text, or else the code; it
// never falls back to the log text, so "Null sequence pointer" stays out of it. The log text is
// its own text, or else the user text, or else the code. A record is visible to users exactly when
// there is a user text.
void TestErrorInfo::registeredTexts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("userText");
    QTest::addColumn<QString>("logText");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expectedLogText");
    QTest::addColumn<bool>("userVisible");

    QTest::newRow("both texts") << "TXT-001"
                                << "Sequencer_ERROR_x"
                                << "Sequence x failed"
                                << "Sequencer_ERROR_x"
                                << "Sequence x failed" << true;
    QTest::newRow("log text only") << "TXT-002"
                                   << ""
                                   << "Null sequence pointer"
                                   << "TXT-002"
                                   << "Null sequence pointer" << false;
    QTest::newRow("user text only") << "TXT-003"
                                    << "Tool_missing"
                                    << ""
                                    << "Tool_missing"
                                    << "Tool_missing" << true;
    QTest::newRow("no text") << "TXT-004"
                             << ""
                             << ""
                             << "TXT-004"
                             << "TXT-004" << false;
}

void TestErrorInfo::registeredTexts()
{
    QFETCH(QString, code);
    QFETCH(QString, userText);
    QFETCH(QString, logText);
    QFETCH(QString, message);
    QFETCH(QString, expectedLogText);
    QFETCH(bool, userVisible);

    // Each row brings its own code, since a repeated one would keep the texts of the earlier row.
    // The last value is the kind, read back below to show that it is stored unchanged.
    DErrorRegistry::instance().registerErrors({ { code, userText, logText, 2 } });
    const DErrorDef *definition = DErrorRegistry::instance().find(code);
    // Stops the test on a null pointer before the next line uses it.
    QVERIFY(definition);
    QCOMPARE(definition->kind, 2);

    const DErrorInfo error(code, {}, nullptr, 0);
    QCOMPARE(error.message(), message);
    QCOMPARE(error.logText(), expectedLogText);
    QCOMPARE(error.isUserVisible(), userVisible);
}

// Place holders count from 1, so @1 takes the first parameter wherever it stands in the text. One
// without a parameter stays as written.
void TestErrorInfo::placeHoldersTakeTheParameters_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("userText");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("message");

    QTest::newRow("one") << "PLH-001" << "Error: step @1 does not have a main tool" << QStringList { "Screw 1" }
                         << "Error: step Screw 1 does not have a main tool";
    QTest::newRow("two, in the text's order") << "PLH-002" << "@2 before @1" << QStringList { "a", "b" }
                                              << "b before a";
    QTest::newRow("parameter missing") << "PLH-003" << "step @1 on @2" << QStringList { "S" } << "step S on @2";
    // Replacement makes one pass over the text: the "@2" that came in as a parameter is not
    // replaced again. Replacing one number after the other would give "x and x".
    QTest::newRow("parameter holding a place holder") << "PLH-004" << "@1 and @2" << QStringList { "@2", "x" }
                                                      << "@2 and x";
    QTest::newRow("no parameter") << "PLH-005" << "step @1" << QStringList() << "step @1";
}

// Registers the row's text and compares the message built from it with the row's parameters.
void TestErrorInfo::placeHoldersTakeTheParameters()
{
    QFETCH(QString, code);
    QFETCH(QString, userText);
    QFETCH(QStringList, params);
    QFETCH(QString, message);

    DErrorRegistry::instance().registerErrors({ { code, userText, QString(), 1 } });
    QCOMPARE(DErrorInfo(code, params, nullptr, 0).message(), message);
}

// Details are built from the code and the parameters alone, so these rows do not depend on whether
// SEQ-007 is registered.
void TestErrorInfo::details_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("expected");

    QTest::newRow("two parameters") << "SEQ-007" << QStringList({ "a", "b" }) << "(SEQ-007 : a, b)";
    QTest::newRow("one parameter") << "SEQ-007" << QStringList({ "line1" }) << "(SEQ-007 : line1)";
    QTest::newRow("no parameter") << "SEQ-007" << QStringList() << "(SEQ-007)";
    // Without a code there is no error, so the parameter is dropped as well and no empty brackets
    // appear.
    QTest::newRow("no error") << "" << QStringList({ "a" }) << "";
}

void TestErrorInfo::details()
{
    QFETCH(QString, code);
    QFETCH(QStringList, params);
    QFETCH(QString, expected);
    QCOMPARE(DErrorInfo(code, params, nullptr, 0).details(), expected);
}

// Parameters and source position are left out when absent. Strings appear in the quotes QDebug
// puts around a QString, whereas the source position is written without any.
void TestErrorInfo::debugOutput_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<bool>("withSource");
    QTest::addColumn<QString>("expected");

    QTest::newRow("code and log text only") << QStringList() << false << "[\"DBG-001\"] \"Debug failure\" ";
    QTest::newRow("parameters") << QStringList({ "a", "b" }) << false << "[\"DBG-001\"] \"Debug failure\" (\"a, b\") ";
    QTest::newRow("parameters and source")
        << QStringList({ "a" }) << true << "[\"DBG-001\"] \"Debug failure\" (\"a\") @ /src/seq.cpp:42 ";
}

void TestErrorInfo::debugOutput()
{
    QFETCH(QStringList, params);
    QFETCH(bool, withSource);
    QFETCH(QString, expected);

    const DErrorInfo error(
        QStringLiteral("DBG-001"), params, withSource ? "/src/seq.cpp" : nullptr, withSource ? 42 : 0);
    QCOMPARE(debugText(error), expected);
}

// A second definition must not change the first, whether it comes in a later call or further on in
// the same one. Each rejected definition logs one critical line.
void TestErrorInfo::firstRegistrationWins()
{
    LogCapture capture;
    DErrorRegistry &registry = DErrorRegistry::instance();
    registry.registerErrors({ { QStringLiteral("SEQ-007"), QStringLiteral("first"), QStringLiteral("first log") } });
    QVERIFY(capture.lines().isEmpty());
    // Kept to check below that the same definition is still at the same address after more codes
    // have been registered, not just that its text is equal.
    const DErrorDef *first = registry.find(QStringLiteral("SEQ-007"));

    // Rejected twice: by an earlier call and again earlier in the same vector.
    registry.registerErrors({ { QStringLiteral("SEQ-007"), QStringLiteral("second"), QString() },
        { QStringLiteral("SEQ-008"), QStringLiteral("eight"), QString() },
        { QStringLiteral("SEQ-008"), QStringLiteral("eight again"), QString() } });

    QCOMPARE(registry.find(QStringLiteral("SEQ-007")), first);
    QCOMPARE(DErrorInfo(QStringLiteral("SEQ-007"), {}, nullptr, 0).message(), QStringLiteral("first"));
    QCOMPARE(DErrorInfo(QStringLiteral("SEQ-008"), {}, nullptr, 0).message(), QStringLiteral("eight"));

    const QList<LogCapture::Line> lines = capture.lines();
    // Four definitions were passed in all and two rejected, so two lines are expected, in the
    // order of the rejections.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].type, QtCriticalMsg);
    QCOMPARE(lines[0].text, c_duplicateLine.arg(QStringLiteral("SEQ-007")));
    QCOMPARE(lines[1].text, c_duplicateLine.arg(QStringLiteral("SEQ-008")));
}

// A definition without a code is skipped with a log line, but does not stop the rest: the codes
// before and after it are both registered.
void TestErrorInfo::emptyCodeIsSkipped()
{
    LogCapture capture;
    DErrorRegistry::instance().registerErrors({ { QStringLiteral("EMP-001"), QString(), QStringLiteral("one") },
        { QString(), QStringLiteral("no code"), QString() },
        { QStringLiteral("EMP-002"), QString(), QStringLiteral("two") } });
    QCOMPARE(capture.lines().size(), 1);
    QCOMPARE(capture.lines().first().type, QtCriticalMsg);
    QCOMPARE(capture.lines().first().text, c_emptyCodeLine);
    QVERIFY(DErrorRegistry::instance().contains(QStringLiteral("EMP-001")));
    QVERIFY(DErrorRegistry::instance().contains(QStringLiteral("EMP-002")));
    QVERIFY(!DErrorRegistry::instance().contains(QString()));
}

// Six threads register 200 codes each and look up every one right away, then all register one
// shared code. That makes 1200 separate codes and one contested code.
void TestErrorInfo::concurrentRegistration()
{
    LogCapture capture;
    constexpr int threadCount = 6;
    constexpr int codesPerThread = 200;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < threadCount; ++t) {
        // Takes t by value, because the loop changes it while the threads run. codesPerThread
        // needs no capture, as it is a compile-time constant.
        threads.emplace_back(QThread::create([t] {
            for (int i = 0; i < codesPerThread; ++i) {
                const QString code = QStringLiteral("THR-%1-%2").arg(t).arg(i);
                DErrorRegistry::instance().registerErrors({ { code, code, QString() } });
                // Readers run alongside the writers.
                if (DErrorInfo(code, {}, nullptr, 0).message() != code)
                    qFatal("a registered code was not found");
            }
            // The user text is the thread's number, so the definitions differ. Which thread gets
            // there first is open, so the test does not check the text.
            DErrorRegistry::instance().registerErrors(
                { { QStringLiteral("THR-SHARED"), QString::number(t), QString() } });
        }));
        threads.back()->start();
    }
    // All threads must be done before the codes are counted and before capture and the thread
    // objects go away.
    for (const auto &thread : threads)
        QVERIFY(thread->wait(30000));

    for (int t = 0; t < threadCount; ++t) {
        for (int i = 0; i < codesPerThread; ++i)
            QVERIFY(DErrorRegistry::instance().contains(QStringLiteral("THR-%1-%2").arg(t).arg(i)));
    }
    // One thread wins and the other five are logged as duplicates. The quotes match the code as it
    // appears in the duplicate message.
    QCOMPARE(capture.count(QStringLiteral("\"THR-SHARED\"")), threadCount - 1);
}

// QML reads a record through the properties of its meta object, so their names and values are
// checked there and not through the C++ getters.
void TestErrorInfo::gadgetPropertiesForQml()
{
    DErrorRegistry::instance().registerErrors({ { QStringLiteral("QML-001"), QStringLiteral("Shown"), QString() } });
    const DErrorInfo error(QStringLiteral("QML-001"), { QStringLiteral("x") }, nullptr, 0);
    const QMetaObject &meta = DErrorInfo::staticMetaObject;
    // Gives an invalid QVariant for a property that is missing, writable or not constant, so such
    // a property fails the comparison below. An unknown name leads to index -1 and from there to
    // an invalid property.
    const auto read = [&](const char *name) {
        const QMetaProperty property = meta.property(meta.indexOfProperty(name));
        if (!property.isValid() || property.isWritable() || !property.isConstant())
            return QVariant();
        return property.readOnGadget(&error);
    };
    QCOMPARE(read("code"), QVariant(QStringLiteral("QML-001")));
    QCOMPARE(read("message"), QVariant(QStringLiteral("Shown")));
    QCOMPARE(read("details"), QVariant(QStringLiteral("(QML-001 : x)")));
    QCOMPARE(read("userVisible"), QVariant(true));
    QCOMPARE(read("params"), QVariant(QStringList({ "x" })));
}

// Sends a record to an object living in another thread and checks that code, parameters and source
// position all arrive.
void TestErrorInfo::travelsThroughQueuedSignals()
{
    // The test does not register the type itself; the name has to be known already.
    QVERIFY(QMetaType::type("DErrorInfo") != QMetaType::UnknownType);

    ErrorSender sender;
    QThread receiverThread;
    QObject receiver;
    // The receiver's thread decides where a queued call runs, so the lambda is executed in
    // receiverThread and not in the test's thread.
    receiver.moveToThread(&receiverThread);
    DErrorInfo received;
    // Also the signal that the record has arrived. The lambda writes received first and this
    // second, so once it is not null the copy is complete. Swapping the two would let the test
    // read a record still being written.
    std::atomic<QThread *> deliveredIn { nullptr };
    connect(
        &sender, &ErrorSender::sigSetError, &receiver,
        [&](const DErrorInfo &error) {
            received = error;
            deliveredIn = QThread::currentThread();
        },
        Qt::QueuedConnection);

    // Starts the thread's event loop, which delivers the queued call; without it the wait below
    // would run into its limit.
    receiverThread.start();
    emit sender.sigSetError(DErrorInfo(QStringLiteral("SIG-001"), { QStringLiteral("p") }, "here.cpp", 3));
    QTRY_VERIFY_WITH_TIMEOUT(deliveredIn != nullptr, StationTest::c_eventuallyMs);
    receiverThread.quit();
    // Waiting for the thread to end also means that no other thread uses receiver or received when
    // they are read and destroyed.
    QVERIFY(receiverThread.wait(StationTest::c_eventuallyMs));

    QCOMPARE(deliveredIn.load(), &receiverThread);
    QCOMPARE(received.code(), QStringLiteral("SIG-001"));
    QCOMPARE(received.params(), QStringList({ "p" }));
    // Compares the file name as text; the record hands it out as a plain character pointer.
    QCOMPARE(QByteArray(received.sourceFile()), QByteArray("here.cpp"));
    QCOMPARE(received.sourceLine(), 3);

    const QVariant variant = QVariant::fromValue(received);
    QCOMPARE(variant.value<DErrorInfo>().code(), QStringLiteral("SIG-001"));
}

QTEST_GUILESS_MAIN(TestErrorInfo)
#include "tst_d_error_info.moc"
