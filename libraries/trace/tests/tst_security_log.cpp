/*
 * Checks security events from the logging call to the file: the line built for an event, the
 * writing and rotation of the log, and the error reports. All tests share the one DTracesManager
 * instance, set up once in initTestCase(), so each calls start() to give it its own settings.
 * Events go in through securityLog() or, as raw text, logSecurityEvent(). A LineRecorder has the
 * line as soon as the call returns, while the file is written on another thread and has to be
 * waited for.
 */
#include <trace/d_traces_manager.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/standard_output_capture.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>


namespace {

// Collects the event lines, from whatever thread logged the event.
class LineRecorder : public QObject
{
public:
    LineRecorder()
    {
        // The direct connection runs the lambda on the logging thread, inside the emit. Tests can
        // therefore read lines() right after logging without an event loop, and the list needs the
        // mutex.
        connect(&DTracesManager::instance(), &ILogEmitter::sendLogMessage, this,
                [this](const QString &line) {
                    QMutexLocker locker(&m_mutex);
                    m_lines.append(line);
                },
                Qt::DirectConnection);
    }
    // Returns a copy made under the lock, so the caller can go through it while other threads keep
    // logging.
    QStringList lines() const
    {
        QMutexLocker locker(&m_mutex);
        return m_lines;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// Takes everything after the first " - - ", so the same characters later in a message do no harm.
// A line without that separator, or with broken JSON, gives an empty object whose values read as
// empty strings.
QJsonObject recordOf(const QString &line)
{
    return QJsonDocument::fromJson(line.section(" - - ", 1).toUtf8()).object();
}

// A missing file reads as empty, so one wait for contents covers both the creation of the file and
// the first write.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Plays the access control: the logged user changes on the test's thread.
struct LoggedUser
{
    QString name = "alice";
    QString group = "operators";
};

} // namespace

// The security event log: the event line, its writers, their reports and
// the user copies that tracing threads read.
class TestSecurityLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void eventLineHasSyslogFormAndRecord();
    void priorityComesFromSeverity_data();
    void priorityComesFromSeverity();
    void withoutGettersUserAndGroupAreUndefined();
    void separatorInTextKeepsTheRest();
    void charactersThatChangeHowALineReadsAreEscaped_data();
    void charactersThatChangeHowALineReadsAreEscaped();
    void messageWithoutFourItemsIsDropped();
    void percentInHostNameIsWrittenLiterally();
    void hostFieldIsOneWord_data();
    void hostFieldIsOneWord();
    void maxLogFileSizeFallsBackBelow4096_data();
    void maxLogFileSizeFallsBackBelow4096();
    void emptyPathIsReportedInsideTheCall();
    void fileWriterErrorsCarryItsServiceName();
    void threadsLogWhileTheUserChanges();

private:
    void start(const QString &host, const QVariantMap &settings, bool withGetters = true);
    QString securityLogPath() const { return m_dir->filePath("logs/security.log"); }

    QScopedPointer<QTemporaryDir> m_dir;
    LoggedUser m_user;
};

void TestSecurityLog::initTestCase()
{
    initTraces(QString());
}

void TestSecurityLog::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // The user and the pre-configuration outlive a test, and some tests change them, so both go
    // back to known values here.
    m_user = LoggedUser();
    // The fallback size of the security log file.
    PreConfiguration::m_instance.m_values.insert("logger", QVariantMap { { "maxLogFileSize", 1000000 } });
}

void TestSecurityLog::start(const QString &host, const QVariantMap &settings, bool withGetters)
{
    // Left empty without getters; the record then says "Undefined" for user and group.
    DTraceTextGetter userName;
    DTraceTextGetter group;
    if (withGetters) {
        // Reads m_user without a lock, so the getters must run on the test's thread. Logging
        // threads depend on the manager's own copies instead.
        userName = [this] { return m_user.name; };
        group = [this] { return m_user.group; };
    }
    initSecurityLogger(host, userName, group, settings);
}

void TestSecurityLog::eventLineHasSyslogFormAndRecord()
{
    start("ST-01", { { "securityLogFilePath", securityLogPath() }, { "maxLogFileSize", 4096 } });
    LineRecorder recorder;
    securityLog(5, "USER_CHANGED", "alice logged in");

    const QStringList lines = recorder.lines();
    QCOMPARE(lines.size(), 1);
    // The \1 demands that the record repeats the header's time exactly. The record's keys stand in
    // alphabetical order because QJsonObject sorts them, and the line carries its own newline at
    // the end.
    const QRegularExpression form(
        R"(^<13>(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ) ST-01 Halvo_Corvel - - \{"event_type":"USER_CHANGED",)"
        R"("group":"operators","host":"ST-01","message":"alice logged in","source":"Halvo_Corvel",)"
        R"("timestamp":"\1","username":"alice"\}\n$)");
    QVERIFY2(form.match(lines.first()).hasMatch(), qPrintable(lines.first()));

    // In the file every event is a line followed by an empty line.
    QVERIFY(StationTest::waitUntil([this] { return !readFile(securityLogPath()).isEmpty(); }));
    // The line already ends with a newline and the writer adds another, which makes the empty
    // line.
    QCOMPARE(readFile(securityLogPath()), lines.first().toUtf8() + "\n");
}

// The priority is 8 plus the severity: 8 + 5 gives <13>, also with blanks around the 5. Text that
// is not a number counts as 0 and gives <8>.
void TestSecurityLog::priorityComesFromSeverity_data()
{
    QTest::addColumn<QString>("severity");
    QTest::addColumn<QString>("priority");
    QTest::newRow("4") << "4" << "<12>";
    QTest::newRow("5") << " 5 " << "<13>";
    QTest::newRow("6") << "6" << "<14>";
    QTest::newRow("not a number") << "high" << "<8>";
}

void TestSecurityLog::priorityComesFromSeverity()
{
    QFETCH(QString, severity);
    start("ST-01", {});
    LineRecorder recorder;
    // Hands over the raw message, its items parted by ";\t", so that the severity can be any text.
    DTracesManager::instance().logSecurityEvent("[SECURITY] ;\t" + severity + ";\t CONFIG_CHANGED ;\t Configuration modified");
    QFETCH(QString, priority);
    QCOMPARE(recorder.lines().size(), 1);
    const QString line = recorder.lines().first();
    // The year must follow the priority directly, so nothing can slip in between.
    QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(priority) + "\\d{4}-").match(line).hasMatch(),
             qPrintable(line));
}

void TestSecurityLog::withoutGettersUserAndGroupAreUndefined()
{
    start("ST-01", {}, false);
    LineRecorder recorder;
    securityLog(6, "APPLICATION", "Quit application");
    // value(0) gives an empty string when no line came, so the comparisons below fail instead of
    // an index going out of range.
    const QJsonObject record = recordOf(recorder.lines().value(0));
    QCOMPARE(record.value("username").toString(), QString("Undefined"));
    QCOMPARE(record.value("group").toString(), QString("Undefined"));
    QCOMPARE(record.value("message").toString(), QString("Quit application"));
}

void TestSecurityLog::separatorInTextKeepsTheRest()
{
    start("ST-01", {});
    LineRecorder recorder;
    // The text contains the separator itself. Only the first three separators part the items;
    // cutting at the fourth would leave just "bob" as the message.
    securityLog(5, "USER_CHANGED", "bob;\tadmin logged in");
    QCOMPARE(recorder.lines().size(), 1);
    const QJsonObject record = recordOf(recorder.lines().first());
    QCOMPARE(record.value("message").toString(), QString("bob;\tadmin logged in"));
    QCOMPARE(record.value("event_type").toString(), QString("USER_CHANGED"));
    // Escaped in the line: one event is one line.
    QVERIFY(recorder.lines().first().contains(R"("message":"bob;\tadmin logged in")"));
}

void TestSecurityLog::charactersThatChangeHowALineReadsAreEscaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");

    QTest::newRow("right-to-left override") << QString::fromUtf8("user \u202Egnp.exe") << "user \\u202egnp.exe";
    QTest::newRow("isolates and marks") << QString::fromUtf8("a\u2066b\u2069c\u200Fd") << "a\\u2066b\\u2069c\\u200fd";
    QTest::newRow("zero width and byte order mark") << QString::fromUtf8("x\u200By\uFEFFz") << "x\\u200by\\ufeffz";
    QTest::newRow("line and paragraph separators") << QString::fromUtf8("one\u2028two\u2029three") << "one\\u2028two\\u2029three";
    QTest::newRow("DEL and C1 controls") << QString::fromUtf8("a\x7F\u0085\u009Bb") << "a\\u007f\\u0085\\u009bb";
    // Above U+FFFF a character takes two UTF-16 units and each is escaped by itself: E0001 less
    // 10000 is D0001, whose upper bits give db40 and whose lower ten bits give dc01.
    QTest::newRow("a format character beyond the first plane")
        << QString::fromUcs4(U"tag\U000E0001end") << "tag\\udb40\\udc01end";
    // Being outside ASCII is no reason to escape: only characters that steer or hide text are, and
    // names in other scripts stay readable.
    QTest::newRow("letters of every script stay") << QString::fromUtf8("caf\u00E9 \u05D0\u05D1 \u4E2D") << QString::fromUtf8("caf\u00E9 \u05D0\u05D1 \u4E2D");
}

void TestSecurityLog::charactersThatChangeHowALineReadsAreEscaped()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    // The host name carries such a character too, as it is written in both the header and the
    // record.
    start(QString::fromUtf8("ST\u202E-01"), { { "securityLogFilePath", securityLogPath() } });
    LineRecorder recorder;
    securityLog(4, "REMOTE_COMMAND_REFUSED", text);

    const QString line = recorder.lines().value(0);
    // Written as escapes, in the record and in the line's header...
    QVERIFY2(line.contains(QStringLiteral("\"message\":\"%1\"").arg(written)), qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral(" ST\\u202e-01 Halvo_Corvel - - ")), qPrintable(line));
    // Goes over the whole line, so a raw character in any field fails, not only in the two
    // compared above. The failure prints the code in hex, since the character itself may not show.
    for (const QChar c : line)
        QVERIFY2(c.category() != QChar::Other_Format && c.unicode() != 0x2028 && c.unicode() != 0x7F
                && (c.unicode() < 0x80 || c.unicode() > 0x9F),
            qPrintable(QString::number(c.unicode(), 16)));
    // ... and read back as they came.
    QCOMPARE(recordOf(line).value("message").toString(), text);
    QCOMPARE(recordOf(line).value("host").toString(), QString::fromUtf8("ST\u202E-01"));
    QVERIFY(StationTest::waitUntil([this] { return !readFile(securityLogPath()).isEmpty(); }));
    QCOMPARE(readFile(securityLogPath()), line.toUtf8() + "\n");
}

void TestSecurityLog::messageWithoutFourItemsIsDropped()
{
    start("ST-01", {});
    LineRecorder recorder;
    // Three items, then none of the separators at all. The recorder is filled inside the call, so
    // an empty list right afterwards is final.
    DTracesManager::instance().logSecurityEvent("[SECURITY] ;\t 5 ;\t USER_CHANGED");
    DTracesManager::instance().logSecurityEvent("[SECURITY] 5 USER_CHANGED text");
    QVERIFY(recorder.lines().isEmpty());
}

void TestSecurityLog::percentInHostNameIsWrittenLiterally()
{
    // QString::arg() also fills placeholders that came in with an earlier argument. A line put
    // together by chained arg() calls would replace the %1 and %2 of this host name.
    start("ST-%1%2", {});
    LineRecorder recorder;
    securityLog(5, "USER_CHANGED", "100%1 sure");
    const QString line = recorder.lines().value(0);
    QVERIFY2(line.contains(" ST-%1%2 Halvo_Corvel - - "), qPrintable(line));
    QCOMPARE(recordOf(line).value("host").toString(), QString("ST-%1%2"));
    QCOMPARE(recordOf(line).value("message").toString(), QString("100%1 sure"));
}

void TestSecurityLog::hostFieldIsOneWord_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("field");
    QTest::newRow("no workplace name") << "" << "-";
    QTest::newRow("blanks only") << "  " << "-";
    // Outer blanks are dropped and each inner run becomes one underscore, so the two blanks before
    // "Station" give a single one.
    QTest::newRow("name with blanks") << " Line 1  Station " << "Line_1_Station";
}

// Syslog receivers cut the header at blanks: an empty or spaced host would
// shift the application word into the wrong field.
void TestSecurityLog::hostFieldIsOneWord()
{
    QFETCH(QString, host);
    QFETCH(QString, field);
    start(host, {});
    LineRecorder recorder;
    securityLog(5, "USER_CHANGED", "alice logged in");
    const QString line = recorder.lines().value(0);
    // \S+ matches one word only, so a host written with blanks, or left out, breaks the match.
    const QRegularExpression header(QStringLiteral(R"(^<13>\S+ (\S+) Halvo_Corvel - - \{)"));
    const QRegularExpressionMatch match = header.match(line);
    QVERIFY2(match.hasMatch(), qPrintable(line));
    QCOMPARE(match.captured(1), field);
    // Only the header field is adapted; the record keeps the host exactly as it was given.
    QCOMPARE(recordOf(line).value("host").toString(), host);
}

void TestSecurityLog::maxLogFileSizeFallsBackBelow4096_data()
{
    // An invalid QVariant stands for a setting that is absent: the test then leaves the key out of
    // the map.
    QTest::addColumn<QVariant>("maxLogFileSize");
    QTest::addColumn<QVariant>("preConfiguredSize");
    QTest::addColumn<bool>("rotated");
    const QVariant preConfigured(1000000);
    // 4096 is the smallest size that is accepted. The prepared file is exactly that long, so only
    // this row rotates; 4095 already falls back to 1000000.
    QTest::newRow("4096 used") << QVariant(4096) << preConfigured << true;
    QTest::newRow("4095") << QVariant(4095) << preConfigured << false;
    QTest::newRow("0") << QVariant(0) << preConfigured << false;
    QTest::newRow("-1") << QVariant(-1) << preConfigured << false;
    QTest::newRow("missing") << QVariant() << preConfigured << false;
    // No size anywhere: not one rotation per event.
    QTest::newRow("missing in both") << QVariant() << QVariant() << false;
    QTest::newRow("pre-configured 0") << QVariant() << QVariant(0) << false;
}

void TestSecurityLog::maxLogFileSizeFallsBackBelow4096()
{
    QFETCH(QVariant, maxLogFileSize);
    QFETCH(QVariant, preConfiguredSize);
    QFETCH(bool, rotated);
    QVariantMap logger;
    if (preConfiguredSize.isValid())
        logger.insert("maxLogFileSize", preConfiguredSize);
    // Replaces the fallback that init() put in, for the rows that have another one or none.
    PreConfiguration::m_instance.m_values.insert("logger", logger);

    // A file of 4096 bytes is full for 4096, not for the pre-configuration's 1000000.
    const QByteArray previous(4096, 'x');
    QVERIFY(QDir().mkpath(m_dir->filePath("logs")));
    QFile file(securityLogPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(previous);
    file.close();

    QVariantMap settings { { "securityLogFilePath", securityLogPath() } };
    if (maxLogFileSize.isValid())
        settings.insert("maxLogFileSize", maxLogFileSize);
    start("ST-01", settings);
    LineRecorder recorder;
    securityLog(4, "CONFIG_CHANGED", "Configuration modified");
    const QByteArray line = recorder.lines().value(0).toUtf8();

    // Looks at the end of the file only, which suits both outcomes: the event alone after a
    // rotation, or behind the 4096 old bytes.
    QVERIFY(StationTest::waitUntil([this, &line] { return readFile(securityLogPath()).endsWith(line + "\n"); }));
    const QStringList backups = QDir(m_dir->filePath("logs")).entryList({ "security.log_*.bak" });
    QCOMPARE(backups.size(), rotated ? 1 : 0);
    QCOMPARE(readFile(securityLogPath()), (rotated ? QByteArray() : previous) + line + "\n");
}

void TestSecurityLog::emptyPathIsReportedInsideTheCall()
{
    // Set up before start(), because the report is made during that call. Nothing waits before the
    // count, so a report that came later would be missed and fail the test.
    QSignalSpy reports(&DTracesManager::instance(), &DTracesManager::internalServiceError);
    StationTest::StandardOutputCapture output(m_dir->filePath("stdout.txt"));
    start("ST-01", { { "securityLogFilePath", "" } });
    const QString printed = QString::fromLocal8Bit(output.release());

    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.first().at(0).toString(), QString("DTracesManager_UnknownService"));
    QCOMPARE(reports.first().at(1).toString(), QString("Security logs can't be saved in a file"));
    // Other output may come before the line, so it may begin after any newline and not just at the
    // start.
    const QRegularExpression line(
        R"((^|\n)\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ \[LOGGING ERROR\] Security logs can't be saved in a file\n)");
    QVERIFY2(line.match(printed).hasMatch(), qPrintable(printed));
}

void TestSecurityLog::fileWriterErrorsCarryItsServiceName()
{
    QFile blocker(m_dir->filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSignalSpy reports(&DTracesManager::instance(), &DTracesManager::internalServiceError);
    const QString directory = m_dir->filePath("blocker/logs");
    start("ST-01", { { "securityLogFilePath", QString(directory + "/security.log") } });

    // This report comes from the writer's thread, so it has to be waited for. No event is logged:
    // starting the writer is enough to cause it.
    QVERIFY(StationTest::waitUntil([&reports] { return reports.count() >= 1; }));
    QCOMPARE(reports.first().at(0).toString(), QString("DTracesManager_SecurityLogger"));
    QCOMPARE(reports.first().at(1).toString(), "Failed to create log directory: " + directory);
}

void TestSecurityLog::threadsLogWhileTheUserChanges()
{
    constexpr int c_threads = 4;
    constexpr int c_events = 300;
    // Gives no size, so the 1000000 from init() applies. The 1200 events stay below 300 bytes
    // each, at most 360000 in all, so no rotation splits the file that is compared at the end.
    start("ST-01", { { "securityLogFilePath", securityLogPath() } });
    LineRecorder recorder;

    QList<QThread *> threads;
    for (int number = 0; number < c_threads; ++number) {
        threads.append(QThread::create([number] {
            for (int index = 0; index < c_events; ++index)
                securityLog(5, "USER_CHANGED", QString("thread %1 event %2").arg(number).arg(index));
        }));
    }
    for (QThread *thread : qAsConst(threads))
        thread->start();

    // The user changes on this thread, by both ways the application has.
    int change = 0;
    // The condition does the work as well: every poll changes the user once more, for as long as a
    // thread is still logging.
    const bool finished = StationTest::waitUntil([&] {
        ++change;
        // Odd changes go through the getters and even ones hand the names over directly. User and
        // group get the same number either way, such as user3 with group3.
        if (change % 2) {
            m_user.name = QString("user%1").arg(change);
            m_user.group = QString("group%1").arg(change);
            DTracesManager::instance().refreshLoggedUser();
        } else {
            DTracesManager::instance().setLoggedUser(QString("user%1").arg(change), QString("group%1").arg(change));
        }
        return std::all_of(threads.cbegin(), threads.cend(), [](QThread *thread) { return thread->isFinished(); });
    });
    QVERIFY(finished);
    // QThread::create() leaves the threads to the caller, and a thread must not be deleted while
    // it runs, hence only after the check above.
    qDeleteAll(threads);

    // Every event is there, with a user and group that belonged together.
    const QStringList lines = recorder.lines();
    QCOMPARE(lines.size(), c_threads * c_events);
    for (const QString &line : lines) {
        const QJsonObject record = recordOf(line);
        const QString user = record.value("username").toString();
        const QString group = record.value("group").toString();
        // Compares the numbers behind "user" and "group": user17 with group17 passes, user4 with
        // group3 was read halfway through a change. The first pair has no numbers and covers
        // events logged before any change.
        QVERIFY2(user.mid(4) == group.mid(5) || (user == "alice" && group == "operators"), qPrintable(line));
    }
    // In the file too, in the order the events were logged.
    QVERIFY(StationTest::waitUntil([this] {
            // Each event ends in two newlines, so counting the pairs counts the events that are
            // written.
            return readFile(securityLogPath()).count("\n\n") == c_threads * c_events;
    }));
    // Every line ends in a newline already: "a\n" and "b\n" become "a\n\nb\n\n". The comparison
    // also fails if the file has the events in another order than the recorder received them.
    const QByteArray expected = lines.join("\n").toUtf8() + "\n";
    QCOMPARE(readFile(securityLogPath()), expected);
}

QTEST_GUILESS_MAIN(TestSecurityLog)
#include "tst_security_log.moc"
