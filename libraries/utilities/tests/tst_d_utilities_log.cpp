/*
 * Checks the log statements and helper functions of the logging header by running them and reading
 * back what they wrote. Most tests create a LogCapture first, run one statement or helper, then
 * compare the captured type, the text and the items the line splits into. The emitter classes
 * supply the member and static contexts that the macros are used from. The filter rules, the
 * message handler, the streamed-value counter and the recorded context are global state, so each
 * test that touches them resets or restores them around its statement.
 */
#include <utilities/logging/d_utilities_log.h>
#include <test_support/log_capture.h>

#include <QHostAddress>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using StationTest::LogCapture;

namespace {

class Emitter : public QObject
{
    Q_OBJECT
public:
    void logFromMember() { D_LOG(warning) << "WARNING: member" << 42; }
    static void logFromStatic() { D_STATIC_LOG(info) << "INFO: static" << QStringLiteral("text"); }
};

// A value that counts how often a log statement formats it.
struct Counted
{
    // Static because the operator below receives only a temporary Counted. It lives on between
    // data rows, so a test must zero it before it logs.
    static int s_streamed;
};
int Counted::s_streamed = 0;

// Runs only if the log statement evaluates its stream operands, which makes the counter show
// whether formatting was skipped or done.
QDebug operator<<(QDebug debug, const Counted &)
{
    ++Counted::s_streamed;
    return debug << "counted";
}

// The forms of the log statement, each streaming a Counted value at \a level.
enum class Form { Member, Static, Object, Plain };

// The level is a bare word inside the macro, so a level known only at run time has to be mapped to
// one of sixteen written-out statements. The first word of each message differs by level, which
// lets the test see that the right branch ran.
class FormEmitter : public QObject
{
    Q_OBJECT
public:
    // The owner is used by the Object form alone. Any level other than debug, info and warning
    // lands in the critical branch.
    void log(Form form, QtMsgType level, const QObject *owner)
    {
        switch (form) {
        case Form::Member:
            switch (level) {
            case QtDebugMsg: D_LOG(debug) << "DEBUG:" << Counted(); break;
            case QtInfoMsg: D_LOG(info) << "INFO:" << Counted(); break;
            case QtWarningMsg: D_LOG(warning) << "WARNING:" << Counted(); break;
            default: D_LOG(critical) << "ERROR:" << Counted(); break;
            }
            break;
        case Form::Static:
            switch (level) {
            case QtDebugMsg: D_STATIC_LOG(debug) << "DEBUG:" << Counted(); break;
            case QtInfoMsg: D_STATIC_LOG(info) << "INFO:" << Counted(); break;
            case QtWarningMsg: D_STATIC_LOG(warning) << "WARNING:" << Counted(); break;
            default: D_STATIC_LOG(critical) << "ERROR:" << Counted(); break;
            }
            break;
        case Form::Object:
            switch (level) {
            case QtDebugMsg: D_OBJECT_LOG(debug, owner) << "DEBUG:" << Counted(); break;
            case QtInfoMsg: D_OBJECT_LOG(info, owner) << "INFO:" << Counted(); break;
            case QtWarningMsg: D_OBJECT_LOG(warning, owner) << "WARNING:" << Counted(); break;
            default: D_OBJECT_LOG(critical, owner) << "ERROR:" << Counted(); break;
            }
            break;
        case Form::Plain:
            switch (level) {
            case QtDebugMsg: D_PLAIN_LOG(debug) << "DEBUG:" << Counted(); break;
            case QtInfoMsg: D_PLAIN_LOG(info) << "INFO:" << Counted(); break;
            case QtWarningMsg: D_PLAIN_LOG(warning) << "WARNING:" << Counted(); break;
            default: D_PLAIN_LOG(critical) << "ERROR:" << Counted(); break;
            }
            break;
        }
    }
};

// Logging rules for the default category while it lives.
class DefaultCategoryRules
{
public:
    // setFilterRules replaces the rules set through an earlier call, for the whole process. The
    // destructor installs an empty set rather than the previous one, so two of these objects must
    // not be nested: the end of the inner one would also drop the outer one's rules.
    explicit DefaultCategoryRules(const QString &rules) { QLoggingCategory::setFilterRules(rules); }
    ~DefaultCategoryRules() { QLoggingCategory::setFilterRules(QString()); }
};

// A socket whose addresses and names the test sets directly.
class StagedSocket : public QTcpSocket
{
public:
    // The setters are protected in QAbstractSocket, hence the subclass. No connection is opened;
    // the socket merely reports the given values.
    StagedSocket(const QString &local, quint16 localPort, const QString &peer, quint16 peerPort,
                 const QString &peerName)
    {
        setLocalAddress(QHostAddress(local));
        setLocalPort(localPort);
        setPeerAddress(QHostAddress(peer));
        setPeerPort(peerPort);
        setPeerName(peerName);
    }
};

// The context of the last message, as a message handler receives it.
struct LoggedContext
{
    // Byte arrays take copies, because the pointers in the message context need not outlive the
    // handler call. A null pointer becomes a null array, which the test can tell from an empty
    // string.
    QByteArray category;
    QByteArray file;
    QByteArray function;
    // A handler sees 0 when a message carries no line, so -1 marks that no message arrived at all.
    int line = -1;
    bool categoryIsNull = false;
};

// A Qt message handler is a plain function pointer without user data, so its result has to go
// through a global.
LoggedContext s_context;

void recordContext(QtMsgType, const QMessageLogContext &context, const QString &)
{
    s_context.categoryIsNull = context.category == nullptr;
    s_context.category = context.category;
    s_context.file = context.file;
    s_context.function = context.function;
    s_context.line = context.line;
}

} // namespace

// QtTest runs the private slots in the order declared here. A slot ending in _data is not a test
// itself but fills the rows for the slot of the same name.
class TestLogStatement : public QObject
{
    Q_OBJECT

private slots:
    void memberStatementItems();
    void staticStatementItems();
    void plainStatementHasMessageOnly();
    void levelsOffFormatNothing_data();
    void levelsOffFormatNothing();
    void securityAndErrorLinesFollowTheirLevels();
    void noquoteAfterTheStatement();
    void statementKeepsAnElseToItsIf();
    void loggerHasNoSourceContext_data();
    void loggerHasNoSourceContext();
    void getDateFormat();
    void securityLine();
    void retError();
    void jsErrorIsUndefined();
    void isRetError_data();
    void isRetError();
    void socketLink();
    void socketLinkWithScopedAddress();
};

void TestLogStatement::memberStatementItems()
{
    LogCapture capture;
    Emitter emitter;
    emitter.setObjectName(QStringLiteral("Emitter-1"));
    emitter.logFromMember();

    QCOMPARE(capture.lines().size(), 1);
    const LogCapture::Line logged = capture.lines().first();
    QCOMPARE(logged.type, QtWarningMsg);
    // The line starts with a line break, so the text as a whole can't be compared with the first
    // item.
    QVERIFY(logged.text.startsWith(QLatin1Char('\n')));

    const QStringList items = logged.items();
    // The six items are time, thread, object, file, line number and message, in that order.
    QCOMPARE(items.size(), 6);
    // The time carries quotation marks because it is streamed as a QString, for example
    // "09:05:07.042" with the quotes included.
    QVERIFY2(QRegularExpression(QStringLiteral("^\"\\d{2}:\\d{2}:\\d{2}\\.\\d{3}\"$")).match(items[0]).hasMatch(),
             qPrintable(items[0]));
    QVERIFY(items[1].startsWith(QLatin1String("Thread = QThread(0x")));
    QVERIFY2(items[2].startsWith(QLatin1String("This = Emitter(0x")), qPrintable(items[2]));
    QVERIFY(items[2].contains(QLatin1String("name = \"Emitter-1\"")));
    QVERIFY(items[3].endsWith(QLatin1String("tst_d_utilities_log.cpp")));
    bool isNumber = false;
    // Only the form is checked, since the statement sits in Emitter and its line number moves with
    // edits above it.
    items[4].toInt(&isNumber);
    QVERIFY(isNumber);
    // The stream puts the space between the text and 42.
    QCOMPARE(items[5], QStringLiteral("WARNING: member 42"));
}

void TestLogStatement::staticStatementItems()
{
    LogCapture capture;
    // Must stay directly above the log statement: the + 1 names the next line, and a line inserted
    // between them would make the item 4 check fail.
    const int line = __LINE__ + 1;
    D_STATIC_LOG(critical) << "ERROR: failed:" << QStringLiteral("a \"b\"");

    const LogCapture::Line logged = capture.lines().value(0);
    QCOMPARE(logged.type, QtCriticalMsg);
    const QStringList items = logged.items();
    QCOMPARE(items.size(), 6);
    QCOMPARE(items[2], QStringLiteral("static"));
    QCOMPARE(items[4], QString::number(line));
    // QString values are quoted and escaped by the stream, literals are not.
    QCOMPARE(items[5], QStringLiteral("ERROR: failed: \"a \\\"b\\\"\""));

    // Without this, index 0 would still give the critical line from above.
    capture.clear();
    Emitter::logFromStatic();
    QCOMPARE(capture.lines().value(0).type, QtInfoMsg);
    QCOMPARE(capture.lines().value(0).items().value(2), QStringLiteral("static"));
}

void TestLogStatement::plainStatementHasMessageOnly()
{
    LogCapture capture;
    D_PLAIN_LOG(critical) << "DErrorRegistry: something" << 3;
    QCOMPARE(capture.lines().value(0).text, QStringLiteral("DErrorRegistry: something 3"));
}

void TestLogStatement::levelsOffFormatNothing_data()
{
    // Form and level travel as int and are cast back in the test, which spares Form a metatype
    // declaration.
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("written");

    const QList<QPair<QtMsgType, QString>> levels { { QtDebugMsg, QStringLiteral("debug") },
        { QtInfoMsg, QStringLiteral("info") }, { QtWarningMsg, QStringLiteral("warning") },
        { QtCriticalMsg, QStringLiteral("critical") } };
    const QList<QPair<Form, QString>> forms { { Form::Member, QStringLiteral("member") },
        { Form::Static, QStringLiteral("static") }, { Form::Object, QStringLiteral("object") },
        { Form::Plain, QStringLiteral("plain") } };
    // Four forms by four levels by three rules give 48 rows. For member and debug the rules are
    // default.debug=false (nothing written), default.info=false (written) and station.*=false
    // (written).
    for (const auto &form : forms) {
        for (const auto &level : levels) {
            const QByteArray tag = (form.second + QLatin1Char(' ') + level.second).toLatin1();
            QTest::newRow(QByteArray(tag + ", its level off").constData())
                << int(form.first) << int(level.first) << QStringLiteral("default.%1=false").arg(level.second)
                << false;
            // Another level off, or another category's, leaves the line as it was.
            QTest::newRow(QByteArray(tag + ", other levels off").constData())
                << int(form.first) << int(level.first)
                << QStringLiteral("default.%1=false").arg(level.second == QLatin1String("debug") ? "info" : "debug")
                << true;
            QTest::newRow(QByteArray(tag + ", another category off").constData())
                << int(form.first) << int(level.first) << QStringLiteral("station.*=false") << true;
        }
    }
}

// A statement whose level the default category turns off builds nothing:
// neither its head (time, thread, object) nor what is streamed into it.
// One at its level comes out whole, as without any rule.
void TestLogStatement::levelsOffFormatNothing()
{
    QFETCH(int, form);
    QFETCH(int, level);
    QFETCH(QString, rules);
    QFETCH(bool, written);

    LogCapture capture;
    FormEmitter emitter;
    emitter.setObjectName(QStringLiteral("Emitter-2"));
    QObject owner;
    owner.setObjectName(QStringLiteral("Owner-1"));
    // Earlier rows have left their count here.
    Counted::s_streamed = 0;
    {
        // The inner block limits the rules to the one statement, so they are gone before a failing
        // check can leave the function.
        const DefaultCategoryRules scoped(rules);
        emitter.log(Form(form), QtMsgType(level), &owner);
    }
    // A written line must format the value exactly once; a second evaluation of the operand would
    // give 2 and fail.
    QCOMPARE(Counted::s_streamed, written ? 1 : 0);
    QCOMPARE(capture.lines().size(), written ? 1 : 0);
    // A suppressed row has no line to take apart, and first() below needs one.
    if (!written)
        return;

    const LogCapture::Line logged = capture.lines().first();
    QCOMPARE(int(logged.type), level);
    // The numeric values of QtMsgType don't follow severity, so the level can't index the words
    // directly. QtInfoMsg is 4, for example, but stands at position 1 in this list and so gives
    // "INFO:".
    const QString word = QStringList { "DEBUG:", "INFO:", "WARNING:", "ERROR:" }.value(
        QList<int> { QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg }.indexOf(level));
    // The plain form has no head, so its whole text is the message and there are no further items
    // to check.
    if (Form(form) == Form::Plain) {
        QCOMPARE(logged.text, word + QStringLiteral(" counted"));
        return;
    }
    const QStringList items = logged.items();
    QCOMPARE(items.size(), 6);
    QVERIFY2(QRegularExpression(QStringLiteral("^\"\\d{2}:\\d{2}:\\d{2}\\.\\d{3}\"$")).match(items[0]).hasMatch(),
             qPrintable(items[0]));
    QVERIFY(items[1].startsWith(QLatin1String("Thread = QThread(0x")));
    // The third item tells the forms apart: the word static, the passed owner, or the emitter
    // whose member function logged.
    if (Form(form) == Form::Static)
        QCOMPARE(items[2], QStringLiteral("static"));
    else if (Form(form) == Form::Object)
        QVERIFY2(items[2].startsWith(QLatin1String("This = QObject(0x")) && items[2].contains(QLatin1String("Owner-1")),
                 qPrintable(items[2]));
    else
        QVERIFY2(items[2].contains(QLatin1String("Emitter-2")), qPrintable(items[2]));
    QVERIFY(items[3].endsWith(QLatin1String("tst_d_utilities_log.cpp")));
    QCOMPARE(items[5], word + QStringLiteral(" counted"));
}

// The security line and the error line handed back to QML follow the
// default category as the statements do.
void TestLogStatement::securityAndErrorLinesFollowTheirLevels()
{
    LogCapture capture;
    {
        // The line break separates two rules: debug silences the security line, critical the error
        // line.
        const DefaultCategoryRules scoped(QStringLiteral("default.debug=false\ndefault.critical=false"));
        securityLog(4, QStringLiteral("CONFIG_CHANGED"), QStringLiteral("Configuration modified"));
        // The returned script text doesn't depend on logging: the caller still gets the error
        // while the line is switched off.
        QCOMPARE(setRetError(QStringLiteral("f.cpp"), 1, QString(), nullptr, QStringLiteral("x")).toString(),
                 QStringLiteral("throwError(x);"));
    }
    QCOMPARE(capture.lines().size(), 0);
    // The same two calls without rules show that the rules caused the silence. The capture was
    // empty before, so the two calls account for both lines.
    securityLog(4, QStringLiteral("CONFIG_CHANGED"), QStringLiteral("Configuration modified"));
    setRetError(QStringLiteral("f.cpp"), 1, QString(), nullptr, QStringLiteral("x"));
    QCOMPARE(capture.lines().size(), 2);
}

// noquote() may follow the statement itself: the head keeps its quoted time.
void TestLogStatement::noquoteAfterTheStatement()
{
    LogCapture capture;
    D_STATIC_LOG(warning).noquote() << "WARNING: read" << QStringLiteral("a \"b\"");
    const QStringList items = capture.lines().value(0).items();
    QCOMPARE(items.size(), 6);
    QVERIFY2(items[0].startsWith(QLatin1Char('"')), qPrintable(items[0]));
    // The same QString comes out with quotes and backslashes when noquote() is absent, as
    // staticStatementItems() checks.
    QCOMPARE(items[5], QStringLiteral("WARNING: read a \"b\""));
}

// A statement is one statement: an "else" after it belongs to the "if" before it.
void TestLogStatement::statementKeepsAnElseToItsIf()
{
    LogCapture capture;
    bool elseTaken = false;
    for (const bool condition : { false, true }) {
        // The branches must stay without braces, or the test would prove nothing. If the else
        // attached itself to an "if" inside the macro, the pass with false would skip the whole
        // construct and elseTaken would stay false.
        if (condition)
            D_STATIC_LOG(info) << "INFO: taken";
        else
            elseTaken = true;
    }
    QVERIFY(elseTaken);
    QCOMPARE(capture.lines().size(), 1);
}

void TestLogStatement::loggerHasNoSourceContext_data()
{
    // These numbers are local to this test and matched by its switch; they are not values of the
    // enum Form. 4 is handled by the default branch.
    QTest::addColumn<int>("form");
    QTest::newRow("member") << 0;
    QTest::newRow("static") << 1;
    QTest::newRow("plain") << 2;
    QTest::newRow("security") << 3;
    QTest::newRow("ret error") << 4;
}

// File and line are items of the line itself; a handler that reads the
// category (the trace system's does) must find "default", not null.
void TestLogStatement::loggerHasNoSourceContext()
{
    QFETCH(int, form);
    // Clears the previous row's record, which could otherwise satisfy the checks although nothing
    // was logged.
    s_context = LoggedContext();
    const QtMessageHandler previous = qInstallMessageHandler(recordContext);
    Emitter emitter;
    switch (form) {
    case 0:
        emitter.logFromMember();
        break;
    case 1:
        Emitter::logFromStatic();
        break;
    case 2:
        D_PLAIN_LOG(critical) << "plain";
        break;
    case 3:
        securityLog(1, QStringLiteral("APPLICATION"), QStringLiteral("started"));
        break;
    default:
        setRetError(QStringLiteral("f.cpp"), 3, QString(), nullptr, QStringLiteral("x"));
        break;
    }
    // Restored before the checks, because a failing QVERIFY or QCOMPARE returns at once and would
    // leave recordContext installed for later tests.
    qInstallMessageHandler(previous);

    QVERIFY(!s_context.categoryIsNull);
    QCOMPARE(s_context.category, QByteArray("default"));
    QVERIFY(s_context.file.isNull());
    QVERIFY(s_context.function.isNull());
    QCOMPARE(s_context.line, 0);
}

void TestLogStatement::getDateFormat()
{
    const QString before = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    const QString date = getDate();
    const QString after = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}\\.\\d{3}$")).match(date).hasMatch());
    // The second may change between the calls, so either neighbour is accepted. With 10:15:29
    // before, 10:15:30.001 as the date and 10:15:30 after, the second comparison matches.
    QVERIFY(date.startsWith(before) || date.startsWith(after));
}

void TestLogStatement::securityLine()
{
    LogCapture capture;
    securityLog(4, QStringLiteral("CONFIG_CHANGED"), QStringLiteral("Configuration modified"));
    QCOMPARE(capture.lines().size(), 1);
    const LogCapture::Line logged = capture.lines().first();
    // The security line is written at debug level whatever its first argument, here 4, which
    // appears only as an item.
    QCOMPARE(logged.type, QtDebugMsg);
    QCOMPARE(logged.items(),
             QStringList({"[SECURITY]", "4", "CONFIG_CHANGED", "Configuration modified"}));
}

void TestLogStatement::retError()
{
    LogCapture capture;
    const QVariant result = setRetError(QStringLiteral("/src/file.cpp"), 12, QStringLiteral("void f()"), nullptr,
                                        QStringLiteral("boom"));
    // The type is checked separately because toString() would also convert other variants, such as
    // a byte array.
    QCOMPARE(result.userType(), int(QMetaType::QString));
    QCOMPARE(result.toString(), QStringLiteral("throwError(boom);"));

    QCOMPARE(capture.lines().size(), 1);
    const LogCapture::Line logged = capture.lines().first();
    QCOMPARE(logged.type, QtCriticalMsg);
    const QStringList items = logged.items();
    QCOMPARE(items.size(), 6);
    // A null object pointer is reported like a static statement.
    QCOMPARE(items[2], QStringLiteral("static"));
    // The file arrives as a QString argument and is therefore quoted, unlike the file item of a
    // log statement.
    QCOMPARE(items[3], QStringLiteral("\"/src/file.cpp\""));
    QCOMPARE(items[4], QStringLiteral("12"));
    QCOMPARE(items[5], QStringLiteral("\"boom\""));
    // The function signature is accepted as an argument but must not show up in the line.
    QVERIFY(!logged.text.contains(QLatin1String("void f()")));

    capture.clear();
    // A pointer to a plain int has no class or object name to show, so only its address follows
    // "This = ".
    int object = 0;
    setRetError(QStringLiteral("f.cpp"), 1, QString(), &object, QStringLiteral("x"));
    QVERIFY(capture.lines().value(0).items().value(2).startsWith(QLatin1String("This = 0x")));
}

void TestLogStatement::jsErrorIsUndefined()
{
    LogCapture capture;
    const QJSValue value = setJSError(QStringLiteral("f.cpp"), 7, QString(), nullptr,
                                      QStringLiteral("ERROR: conversion to JSValue failed"));
    // The JavaScript variant hands back undefined instead of a script text; the message reaches
    // the log alone.
    QVERIFY(value.isUndefined());
    QCOMPARE(capture.lines().size(), 1);
    QCOMPARE(capture.lines().first().message(), QStringLiteral("\"ERROR: conversion to JSValue failed\""));
}

// Only a string of the form throwError(...); counts. The byte array row holds matching text but
// the wrong type, the unterminated row lacks the closing ");" and the capitals row shows that case
// matters.
void TestLogStatement::isRetError_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("empty message") << QVariant(QStringLiteral("throwError();")) << true;
    QTest::newRow("with message") << QVariant(QStringLiteral("throwError(boom);")) << true;
    QTest::newRow("integer") << QVariant(12) << false;
    QTest::newRow("byte array") << QVariant(QByteArray("throwError(x);")) << false;
    QTest::newRow("unterminated") << QVariant(QStringLiteral("throwError(x")) << false;
    QTest::newRow("capitals") << QVariant(QStringLiteral("THROWERROR(x);")) << false;
    QTest::newRow("invalid") << QVariant() << false;
}

void TestLogStatement::isRetError()
{
    QFETCH(QVariant, value);
    QFETCH(bool, expected);
    // The leading :: is needed, since the slot of the same name hides the global function inside
    // this class.
    QCOMPARE(::isRetError(value), expected);
}

void TestLogStatement::socketLink()
{
    QCOMPARE(getSocketLink(nullptr), QStringLiteral("None"));

    QTcpSocket unconnected;
    // An unconnected socket has null addresses, which print as nothing, zero ports and an empty
    // peer name.
    QCOMPARE(getSocketLink(&unconnected), QStringLiteral(":0 <-> :0 ()"));

    QTcpServer server;
    // Port 0 lets the system choose a free port, so the test can't collide with a service already
    // running.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    // The test function runs no event loop, so these blocking waits drive the connection, each for
    // at most 5000 ms.
    QVERIFY(client.waitForConnected(5000));
    QVERIFY(server.waitForNewConnection(5000));

    // The client's own port is chosen by the system as well, so both ports are read back. The name
    // in brackets equals the address because the client connected by address.
    const QString expected = QStringLiteral("127.0.0.1:%1 <-> 127.0.0.1:%2 (127.0.0.1)")
                                 .arg(client.localPort())
                                 .arg(server.serverPort());
    QCOMPARE(getSocketLink(&client), expected);
}

void TestLogStatement::socketLinkWithScopedAddress()
{
    // The "%2" of the scope must stay text, not receive a port.
    StagedSocket socket(QStringLiteral("fe80::5%2"), 4840, QStringLiteral("fe80::1%2"), 502,
                              QStringLiteral("fe80::1%2"));
    QCOMPARE(getSocketLink(&socket),
             QStringLiteral("fe80::5%2:4840 <-> fe80::1%2:502 (fe80::1%2)"));
}

// Creates a QCoreApplication, which the sockets need, without requiring a display. The moc include
// after it is needed because the Q_OBJECT classes are defined in this source file.
QTEST_GUILESS_MAIN(TestLogStatement)
#include "tst_d_utilities_log.moc"
