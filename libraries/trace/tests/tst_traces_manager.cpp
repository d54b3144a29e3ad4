/*
 * Checks a process-wide Qt message handler from its outputs: one log file in a temporary folder,
 * UDP datagrams sent to a local socket, and a display list handed to a callback. initTestCase()
 * aims all three at this object. Each test then issues messages through Qt's logging calls and
 * compares what came out. File lines and display calls are read straight after a message, while
 * datagrams arrive through the event loop and are waited for. Log file, received datagrams and
 * configuration are shared by the whole run, so tests measure against a baseline, tolerate late
 * datagrams and put changed settings back.
 */
#include <trace/d_traces_manager.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

namespace {

// Collects what the display callback reports, from any thread.
class DisplayRecorder
{
public:
    void record(const QList<QVariant> &list)
    {
        QMutexLocker locker(&m_mutex);
        m_calls.append(list);
    }
    // Returns a copy made under the lock, so a test can walk through it while other threads still
    // record.
    QList<QList<QVariant>> calls() const
    {
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }
    void clear()
    {
        QMutexLocker locker(&m_mutex);
        m_calls.clear();
    }

private:
    // Mutable because calls() is const and still has to lock.
    mutable QMutex m_mutex;
    // One element per callback call, each the whole list as reported then: the size counts the
    // reports, and the last element is the latest state of the display.
    QList<QList<QVariant>> m_calls;
};

// Issues traces from a thread of its own.
class TracingThread : public QThread
{
public:
    TracingThread(int number, int count)
        : m_number(number)
        , m_count(count)
    {
    }

protected:
    // Starts no event loop, so the thread finishes by itself after its last trace;
    // manyThreadsTraceAtOnce() waits for that.
    void run() override
    {
        for (int index = 0; index < m_count; ++index)
            qInfo("USER: thread %d trace %d", m_number, index);
    }

private:
    const int m_number;
    const int m_count;
};

} // namespace

// The message handler and its outputs, with the handler installed for the
// whole process: configuration, routing, UDP datagrams, the display list.
class TestTracesManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs this before every test function and before every data row.
    void init();
    void cleanupTestCase();

    // Qt Test runs the slots in the order declared here, and later tests count on it:
    // emptyMessageSendsNoDatagram() names the endings of datagrams that earlier tests may have
    // left on the way.
    void messagesAreRoutedByTypeAndLevel_data();
    void messagesAreRoutedByTypeAndLevel();
    void displayNumberLimitOneKeepsTheLatestEntry();
    void clearingTheListReportsAnEmptyList();
    void udpDatagramHoldsEightFields();
    void categoryLinesGetTheStatementItems_data();
    void categoryLinesGetTheStatementItems();
    void emptyMessageSendsNoDatagram();
    void udpSendFailureIsReportedAsUnknownService();
    void manyThreadsTraceAtOnce();
    void qmlSeesTheTraceVocabulary();

private:
    // The oldest datagram not yet taken, or an empty array when none comes in time. A received
    // datagram without content looks the same to the caller.
    QByteArray nextDatagram();
    //! The next datagram with that end, skipping those of earlier tests still arriving.
    QByteArray datagramEndingWith(const QByteArray &end);
    // The lines of the one log file, or an empty list when there is not exactly one or it cannot
    // be opened.
    QStringList logFileLines() const;

    QTemporaryDir m_dir;
    QUdpSocket m_receiver;
    // Filled by the readyRead handler and emptied from the front by nextDatagram(). init() leaves
    // it alone, so leftovers pass from test to test unless a test clears them.
    QList<QByteArray> m_datagrams;
    DisplayRecorder m_display;
};

void TestTracesManager::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Without a configuration file the defaults hold.
    initTraces(m_dir.filePath("missing_config_logs.json"));
    // Has to come before the init() call below, which replaces the UDP destination checked here.
    QCOMPARE(DTracesManager::instance().getConfig(),
             QString("Display (< 86400 s | < 1000 items), Std active, UDP (255.255.255.255:23456), File inactive"));

    // The port must be one the configuration accepts.
    quint16 port = 0;
    // Tries random ports until a bind succeeds; port stays 0 until then, which ends the loop on
    // success and fails the check below after 200 misses.
    for (int attempt = 0; attempt < 200 && !port; ++attempt) {
        const quint16 candidate = quint16(QRandomGenerator::global()->bounded(20000, 49151));
        if (m_receiver.bind(QHostAddress::LocalHost, candidate))
            port = candidate;
    }
    QVERIFY(port);
    connect(&m_receiver, &QUdpSocket::readyRead, this, [this] {
        // Drains the socket completely: Qt does not emit readyRead again for later datagrams while
        // one is left unread.
        while (m_receiver.hasPendingDatagrams()) {
            // Sized to the waiting datagram, because readDatagram() discards whatever does not
            // fit. An empty datagram is appended too, so that a test can notice it.
            QByteArray datagram(int(m_receiver.pendingDatagramSize()), '\0');
            m_receiver.readDatagram(datagram.data(), datagram.size());
            m_datagrams.append(datagram);
        }
    });

    // Sends the datagrams to the port bound above and puts the log into the temporary folder,
    // under the base name that logFileLines() searches for.
    DTracesManager::instance().init({ { "tracePrmUdpDestinationHost", "127.0.0.1" },
                                      { "tracePrmUdpDestinationPort", port },
                                      { "tracePrmActiveOutputUdp", true },
                                      { "tracePrmLogFileBaseName", m_dir.filePath("trace") } });
    QVERIFY(DTracesManager::instance().getConfig().contains(QString("UDP (127.0.0.1:%1)").arg(port)));
    // The callback captures this object, so it must be withdrawn before the object goes;
    // cleanupTestCase() does that.
    initLogsDiffusionCallback([this](const QList<QVariant> &list) { m_display.record(list); });
    // The info line that announces the output is its first datagram.
    QVERIFY(nextDatagram().endsWith(QString(";INFO;Active trace UDP output on 127.0.0.1:%1\n").arg(port).toUtf8()));
}

void TestTracesManager::init()
{
    // Lets each test and row count its own display calls from zero.
    m_display.clear();
}

void TestTracesManager::cleanupTestCase()
{
    // The handler stays installed after this object is destroyed, and a later message would
    // otherwise call into it.
    initLogsDiffusionCallback({});
}

QByteArray TestTracesManager::datagramEndingWith(const QByteArray &end)
{
    // An empty result from nextDatagram() ends the search, so a missing datagram costs one timeout
    // rather than an endless loop. Datagrams passed over are gone for later calls.
    for (QByteArray datagram = nextDatagram(); !datagram.isEmpty(); datagram = nextDatagram()) {
        if (datagram.endsWith(end))
            return datagram;
    }
    return QByteArray();
}

QByteArray TestTracesManager::nextDatagram()
{
    if (!StationTest::waitUntil([this] { return !m_datagrams.isEmpty(); }))
        return QByteArray();
    return m_datagrams.takeFirst();
}

QStringList TestTracesManager::logFileLines() const
{
    const QStringList files = QDir(m_dir.path()).entryList({ "trace_*.log" }, QDir::Files, QDir::Name);
    // value(0) gives an empty name when nothing matched; the size check in the condition comes
    // first, so that path is not opened.
    QFile file(m_dir.filePath(files.value(0)));
    if (files.size() != 1 || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // A traced empty message survives the skipping of empty parts, since its line still holds the
    // index and a semicolon.
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void TestTracesManager::messagesAreRoutedByTypeAndLevel_data()
{
    // type is a QtMsgType kept as int. traced says whether file and UDP get the message, text is
    // the message as UDP and display show it, and displayed says whether the callback is called.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("traced");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("displayed");

    QTest::newRow("level word at info") << int(QtInfoMsg) << "CRITICAL: disk" << true << "CRITICAL" << "disk" << true;
    QTest::newRow("error not displayed") << int(QtCriticalMsg) << "ERROR: Failure to load Fonts" << true << "ERROR"
                                         << "Failure to load Fonts" << false;
    // Taking both "ERROR:" out of "ERROR: a ERROR: b" leaves " a  b"; the ends are trimmed but the
    // two inner spaces stay.
    QTest::newRow("every occurrence removed") << int(QtCriticalMsg) << "ERROR: a ERROR: b" << true << "ERROR"
                                              << "a  b" << false;
    QTest::newRow("warning word at critical") << int(QtCriticalMsg) << "WARNING: low" << true << "WARNING" << "low"
                                              << false;
    // "ERROR:" does occur inside "FATAL_ERROR:", yet the text is expected whole: a level word that
    // is the tail of a longer word is not cut out.
    QTest::newRow("no word without colon") << int(QtCriticalMsg) << "FATAL_ERROR: GUI not loaded" << true << "ERROR"
                                           << "FATAL_ERROR: GUI not loaded" << false;
    QTest::newRow("verbose at debug") << int(QtDebugMsg) << "VERBOSE: Release mode" << true << "VERBOSE"
                                      << "Release mode" << false;
    QTest::newRow("user displayed") << int(QtInfoMsg) << "USER: logged in" << true << "USER" << "logged in" << true;
    QTest::newRow("binding loop dropped") << int(QtWarningMsg)
                                          << "file.qml:3: QML Item: Binding loop detected for property width"
                                          << false << "" << "" << false;
    QTest::newRow("null type error dropped") << int(QtWarningMsg)
                                             << "main.qml:5: TypeError: Cannot read property 'x' of null" << false
                                             << "" << "" << false;
    QTest::newRow("null method type error dropped") << int(QtWarningMsg)
                                                    << "main.qml:9: TypeError: Cannot call method 'open' of null"
                                                    << false << "" << "" << false;
    QTest::newRow("database in use dropped")
        << int(QtWarningMsg)
        << "QSqlDatabasePrivate::removeDatabase: connection 'qt_sql_default_connection' is still in use, all "
           "queries will cease to work."
        << false << "" << "" << false;
    // Pairs with the dropped row of the same text: with something after "of null" the message is
    // no longer filtered.
    QTest::newRow("type error not at the end traced")
        << int(QtWarningMsg) << "main.qml:5: TypeError: Cannot read property 'x' of null (twice)" << true
        << "WARNING" << "main.qml:5: TypeError: Cannot read property 'x' of null (twice)" << false;
    QTest::newRow("fake screen dropped") << int(QtWarningMsg)
                                         << "QGuiApplication: Creating a fake screen in order for Qt not to crash"
                                         << false << "" << "" << false;
    // The same text as a dropped warning, issued at debug: the filter depends on the message type
    // as well as on the text.
    QTest::newRow("null type error at debug traced")
        << int(QtDebugMsg) << "main.qml:5: TypeError: Cannot read property 'x' of null" << true << "DEBUG"
        << "main.qml:5: TypeError: Cannot read property 'x' of null" << false;
    QTest::newRow("security event not traced") << int(QtDebugMsg) << "[SECURITY] ;\t 5 ;\t USER_CHANGED ;\t bob"
                                               << false << "" << "" << false;
    QTest::newRow("security marker at info traced") << int(QtInfoMsg) << "[SECURITY] not an event" << true
                                                    << "INFO" << "[SECURITY] not an event" << true;
}

void TestTracesManager::messagesAreRoutedByTypeAndLevel()
{
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(bool, traced);
    QFETCH(QString, level);
    QFETCH(QString, text);
    QFETCH(bool, displayed);

    const QStringList before = logFileLines();
    QVERIFY(!before.isEmpty());
    // Each line starts with its running index, up to the first semicolon.
    const quint64 lastIndex = before.last().section(';', 0, 0).toULongLong();
    m_datagrams.clear();

    QMessageLogger logger;
    switch (QtMsgType(type)) {
    case QtDebugMsg:
        // The text goes in as an argument, so a percent sign in a row would not be read as a
        // format.
        logger.debug("%s", qPrintable(message));
        break;
    case QtInfoMsg:
        logger.info("%s", qPrintable(message));
        break;
    case QtWarningMsg:
        logger.warning("%s", qPrintable(message));
        break;
    default:
        logger.critical("%s", qPrintable(message));
        break;
    }
    // A marker behind it: whatever the message gave has arrived before it.
    qInfo("VERBOSE: marker");

    const QStringList after = logFileLines();
    QCOMPARE(after.size(), before.size() + (traced ? 2 : 1));
    QCOMPARE(after.last(), QString("%1;VERBOSE: marker").arg(lastIndex + (traced ? 2 : 1)));
    if (traced) {
        // The file keeps the level word in the message, whereas the datagram carries it in a field
        // of its own.
        QCOMPARE(after.at(after.size() - 2), QString("%1;%2").arg(lastIndex + 1).arg(message.trimmed()));
        const QList<QByteArray> fields = nextDatagram().split(';');
        QVERIFY(fields.size() >= 8);
        QCOMPARE(QString::fromUtf8(fields.at(6)), level);
        // A semicolon in the text would split it into further fields; joining from the eighth on
        // restores it.
        QCOMPARE(QString::fromUtf8(fields.mid(7).join(';')), text + "\n");
    }
    // Takes the very next datagram instead of searching, so a datagram sent for a dropped message
    // would fail here.
    QVERIFY(nextDatagram().endsWith(";VERBOSE;marker\n"));

    const QList<QList<QVariant>> calls = m_display.calls();
    // The marker is an info message as well, but its VERBOSE level keeps it off the display, so it
    // adds no call.
    QCOMPARE(calls.size(), displayed ? 1 : 0);
    if (displayed) {
        // New entries are appended, so the message under test is the last one of the reported
        // list.
        const QVariantMap entry = calls.first().last().toMap();
        QCOMPARE(entry.value("level").toString(), level);
        QCOMPARE(entry.value("message").toString(), text);
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(entry.value("time").toString()).hasMatch());
        QCOMPARE(entry.size(), 3);
    }
}

void TestTracesManager::displayNumberLimitOneKeepsTheLatestEntry()
{
    qInfo("USER: first");
    DTracesManager::instance().init({ { "tracePrmDisplayNumberLimit", 1 } });
    // Forgets the report of "first", so the counts below cover the two traces made under the limit
    // of 1.
    m_display.clear();
    qInfo("USER: second");
    qInfo("USER: third");
    // Restores the limit that manyThreadsTraceAtOnce() relies on for its list of 1000.
    DTracesManager::instance().init({ { "tracePrmDisplayNumberLimit", 1000 } });

    const QList<QList<QVariant>> calls = m_display.calls();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).size(), 1);
    QCOMPARE(calls.at(0).first().toMap().value("message").toString(), QString("second"));
    QCOMPARE(calls.at(1).size(), 1);
    QCOMPARE(calls.at(1).first().toMap().value("message").toString(), QString("third"));
}

void TestTracesManager::clearingTheListReportsAnEmptyList()
{
    qInfo("USER: shown");
    clearLogsDiffusionList();
    const QList<QList<QVariant>> calls = m_display.calls();
    // One report for the trace and one for the clearing.
    QCOMPARE(calls.size(), 2);
    QVERIFY(calls.last().isEmpty());

    // The next entry starts a new list.
    qInfo("USER: again");
    QCOMPARE(m_display.calls().last().size(), 1);
}

void TestTracesManager::udpDatagramHoldsEightFields()
{
    m_datagrams.clear();
    // The context is given by hand, so the file, line and function fields have known values.
    QMessageLogger("source.cpp", 42, "void f()").info("USER: over the wire");
    const QList<QByteArray> fields = datagramEndingWith(";over the wire\n").split(';');
    QCOMPARE(fields.size(), 8);
    QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$").match(fields.at(0)).hasMatch());
    QVERIFY2(fields.at(1).startsWith("QThread(0x") && fields.at(1).contains("name = "), fields.at(1).constData());
    // Stands in the object field of a message that names no object.
    QCOMPARE(fields.at(2), QByteArray("Undefined"));
    QCOMPARE(fields.at(3), QByteArray("source.cpp"));
    QCOMPARE(fields.at(4), QByteArray("42"));
    QCOMPARE(fields.at(5), QByteArray("void f()"));
    QCOMPARE(fields.at(6), QByteArray("USER"));
    QCOMPARE(fields.at(7), QByteArray("over the wire\n"));

    // A pattern line gives its own thread and object.
    qInfo().noquote() << "\n12:00:00.000 ;\tThread = worker ;\tThis = Foo(0x1) ;\tfoo.cpp ;\t7 ;\tINFO: patterned";
    // The items keep the ";" that ended them in the line.
    const QByteArray patterned = datagramEndingWith(";patterned\n");
    QVERIFY2(patterned.contains(";worker ;;Foo(0x1) ;;"), patterned.constData());
}

void TestTracesManager::categoryLinesGetTheStatementItems_data()
{
    QTest::addColumn<QByteArray>("category");
    QTest::addColumn<bool>("completed");

    QTest::newRow("the station's") << QByteArray("station") << true;
    QTest::newRow("below the station's") << QByteArray("station.layer") << true;
    QTest::newRow("Qt's own") << QByteArray("qt.network.ssl") << false;
    // Shares its first letters with "station" but has no dot after them, so it does not count as a
    // category below it.
    QTest::newRow("a name that only begins alike") << QByteArray("stationery") << false;
    QTest::newRow("QML's") << QByteArray("qml") << false;
}

// The layers below the libraries log through categories of the station's
// own, without the log statement: their lines still fill the log file's
// columns and the datagram's fields. Other categories' lines stay as Qt
// wrote them.
void TestTracesManager::categoryLinesGetTheStatementItems()
{
    QFETCH(QByteArray, category);
    QFETCH(bool, completed);

    const QLoggingCategory logCategory(category.constData());
    const QString text = QStringLiteral("WARNING: from the category %1").arg(QString::fromLatin1(category));
    m_datagrams.clear();
    QMessageLogger("layer.cpp", 17, "void g()", category.constData()).warning(logCategory).noquote() << text;
    qInfo("VERBOSE: marker");

    const QStringList lines = logFileLines();
    QVERIFY(lines.size() >= 2);
    // The marker is the last line, so the message is the one before it; section() takes off the
    // index.
    const QString line = lines.at(lines.size() - 2).section(';', 1);
    const QByteArray datagram = datagramEndingWith("category " + category + "\n");
    if (!completed) {
        QCOMPARE(line, text);
        QVERIFY2(datagram.contains(";Undefined;layer.cpp;17;void g();WARNING;from the category"), datagram.constData());
        return;
    }
    // The items keep the ";" that ended them in the line.
    QVERIFY2(datagram.contains(";" + category + " ;;layer.cpp;17;void g();WARNING;from the category"),
             datagram.constData());
    // Six items: time, thread, object, file, line, and the message with its level word. The
    // function name is in the datagram but not in the file line.
    const QStringList items = line.split(QStringLiteral(";\t"));
    QCOMPARE(items.size(), 6);
    QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} $").match(items.at(0)).hasMatch(), qPrintable(line));
    QVERIFY2(items.at(1).startsWith(QLatin1String("Thread = QThread(0x")), qPrintable(line));
    // The category name fills the place that an object has in a log statement.
    QCOMPARE(items.at(2), QStringLiteral("This = %1 ").arg(QString::fromLatin1(category)));
    QCOMPARE(items.at(3), QStringLiteral("layer.cpp "));
    QCOMPARE(items.at(4), QStringLiteral("17 "));
    QCOMPARE(items.at(5), text);
}

void TestTracesManager::emptyMessageSendsNoDatagram()
{
    m_datagrams.clear();
    qInfo("%s", "");
    qInfo("USER: after the empty one");
    // Only the messages before it can still be arriving: none of them is empty.
    const QByteArray after = ";USER;after the empty one\n";
    // Ends even when the awaited datagram never comes: nextDatagram() then returns an empty array,
    // which fails the first check inside.
    for (QByteArray datagram = nextDatagram(); !datagram.endsWith(after); datagram = nextDatagram()) {
        QVERIFY(!datagram.isEmpty());
        // Endings of traces made by earlier tests. A datagram with any other ending fails the
        // test, so a new test placed before this one may need its ending added here.
        QVERIFY2(datagram.endsWith(";USER;again\n") || datagram.endsWith(";patterned\n")
                     || datagram.endsWith(";over the wire\n"),
                 datagram.constData());
    }
    // The empty message is still traced.
    const QStringList lines = logFileLines();
    QCOMPARE(lines.at(lines.size() - 2).section(';', 1), QString());
}

void TestTracesManager::udpSendFailureIsReportedAsUnknownService()
{
    // The count is read without waiting, so the failure has to be signalled while the qInfo() call
    // is still running.
    QSignalSpy reports(&DTracesManager::instance(), &DTracesManager::internalServiceError);
    // No datagram can hold it.
    qInfo("USER: %s", QByteArray(70000, 'x').constData());

    QVERIFY(reports.count() >= 1);
    for (const QList<QVariant> &report : qAsConst(reports))
        QCOMPARE(report.at(0).toString(), QString("DTracesManager_UnknownService"));
    QVERIFY2(reports.last().at(1).toString().startsWith("Failed to send datagram: "),
             qPrintable(reports.last().at(1).toString()));

    // Later traces are sent as usual.
    qInfo("USER: sent again");
    QVERIFY(!datagramEndingWith(";USER;sent again\n").isEmpty());
}

void TestTracesManager::manyThreadsTraceAtOnce()
{
    constexpr int c_threads = 4;
    constexpr int c_traces = 500;
    DTracesManager::instance().init({ { "tracePrmActiveOutputStd", false } });
    // Baseline for cutting off the lines of the tests before.
    const int linesBefore = logFileLines().size();

    QList<TracingThread *> threads;
    for (int number = 0; number < c_threads; ++number)
        threads.append(new TracingThread(number, c_traces));
    for (TracingThread *thread : qAsConst(threads))
        thread->start();
    // The event loop runs meanwhile: the datagrams of other threads go out here.
    QVERIFY(StationTest::waitUntil([&threads] {
        // The threads are deleted right after this wait, and destroying a QThread that still runs
        // aborts the process.
        return std::all_of(threads.cbegin(), threads.cend(), [](QThread *thread) { return thread->isFinished(); });
    }));
    qDeleteAll(threads);
    // Comes before the file is read again, so it must not trace a line itself: the count of 4 *
    // 500 = 2000 is exact.
    DTracesManager::instance().init({ { "tracePrmActiveOutputStd", true } });

    // Every trace has a line of its own with an index of its own.
    const QStringList lines = logFileLines().mid(linesBefore);
    QCOMPARE(lines.size(), c_threads * c_traces);
    // Duplicate indexes collapse in the set, which would leave it with fewer than 2000 entries.
    QSet<quint64> indexes;
    for (const QString &line : lines) {
        // One digit is allowed for the thread number, which holds for up to ten threads. Lines
        // mixed together by two threads would not match.
        QVERIFY2(QRegularExpression("^\\d+;USER: thread \\d trace \\d+$").match(line).hasMatch(), qPrintable(line));
        indexes.insert(line.section(';', 0, 0).toULongLong());
    }
    QCOMPARE(indexes.size(), c_threads * c_traces);

    // Every displayed trace was reported, and the list stayed whole.
    const QList<QList<QVariant>> calls = m_display.calls();
    QCOMPARE(calls.size(), c_threads * c_traces);
    // 2000 entries run through a list limited to 1000, so the entries of earlier tests have been
    // pushed out and every one left has the level USER.
    QCOMPARE(calls.last().size(), 1000);
    for (const QVariant &entry : calls.last())
        QCOMPARE(entry.toMap().value("level").toString(), QString("USER"));
}

void TestTracesManager::qmlSeesTheTraceVocabulary()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport LibTrace 1.0\n"
                      "QtObject { property var words: [Trace.C_logLevelDebug, Trace.C_logLevelVerbose, "
                      "Trace.C_logLevelInfo, Trace.C_logLevelUser, Trace.C_logLevelWarning, Trace.C_logLevelError, "
                      "Trace.C_logLevelCritical, Trace.C_logLevelFatal, Trace.C_logPropertyTime, "
                      "Trace.C_logPropertyLevel, Trace.C_logPropertyMessage] }",
                      QUrl());
    // Declared after the engine and the component, so the object is destroyed before both. It is
    // null when the import or a binding fails to compile, and the error text is then shown.
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("words").toStringList(),
             QStringList({ "DEBUG", "VERBOSE", "INFO", "USER", "WARNING", "ERROR", "CRITICAL", "FATAL", "time",
                           "level", "message" }));
}

// Runs on a QCoreApplication: the socket gets its event loop and no display is needed.
QTEST_GUILESS_MAIN(TestTracesManager)
#include "tst_traces_manager.moc"
