/*
 * Feeds status reports, maps with a "state" key, to a DFolderNotificationItem and checks the
 * values it ends with as well as the order of its change signals. stateOf() reads the item through
 * its meta-object and state() builds the map to expect, so one comparison covers all the changing
 * properties. A SignalRecorder is attached after the set-up steps and hears the tested step alone.
 * The message texts depend on the translation that initTestCase() installs. Later tests call the
 * setters directly to reach combinations of flags that the reports here do not produce.
 */
#include <station/common/d_folder_notification_item.h>
#include <test_support/log_capture.h>
#include <test_support/tree_paths.h>
#include <station/common/tests/meta_interface.h>

#include <QMetaProperty>
#include <QTranslator>
#include <QtTest>

#include <memory>

using StationTest::LogCapture;

namespace {

using Report = QVariantMap;
using Signal = void (DFolderNotificationItem::*)();

// The order is part of the test: metaObjectInterface() compares these names with the signals the
// class declares, so a signal added or moved there must be added or moved here.
const QList<QPair<QString, Signal>> c_signals = {
    { "statusMessageChanged", &DFolderNotificationItem::statusMessageChanged },
    { "isConnectedChanged", &DFolderNotificationItem::isConnectedChanged },
    { "isDetectingChanged", &DFolderNotificationItem::isDetectingChanged },
    { "isRetryingChanged", &DFolderNotificationItem::isRetryingChanged },
    { "hasErrorChanged", &DFolderNotificationItem::hasErrorChanged },
    { "isPermanentErrorChanged", &DFolderNotificationItem::isPermanentErrorChanged },
    { "retryAttemptChanged", &DFolderNotificationItem::retryAttemptChanged },
    { "maxRetryAttemptsChanged", &DFolderNotificationItem::maxRetryAttemptsChanged },
    { "nextRetryDelayChanged", &DFolderNotificationItem::nextRetryDelayChanged },
};

// The names of the item's change signals, in the order they come.
class SignalRecorder
{
public:
    explicit SignalRecorder(DFolderNotificationItem *item)
    {
        for (const auto &entry : c_signals) {
            const QString name = entry.first;
            // The name is copied into the handler because the loop's variable is gone by the time
            // a signal comes. Capturing this ties the handler to the recorder's lifetime.
            m_connections.append(QObject::connect(item, entry.second, [this, name] { heard.append(name); }));
        }
    }
    ~SignalRecorder()
    {
        // These connections have no receiver object and would last as long as the item. Without
        // the disconnect, a signal after the recorder's end would append to a destroyed list.
        for (const QMetaObject::Connection &connection : qAsConst(m_connections))
            QObject::disconnect(connection);
    }

    // Open to the tests, which clear it between two steps to hear the second one alone.
    QStringList heard;

private:
    QList<QMetaObject::Connection> m_connections;
};

// Every readable value of the item but its constant ones.
QVariantMap stateOf(const DFolderNotificationItem &item)
{
    QVariantMap state;
    const QMetaObject *meta = item.metaObject();
    // Starting at propertyOffset() leaves out QObject's objectName. A new changing property adds a
    // key here, and comparisons with state() then fail until it has that key too.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isConstant())
            state.insert(QString::fromLatin1(property.name()), property.read(&item));
    }
    return state;
}

// The arguments follow the order of c_signals. All nine keys are needed, since the maps are
// compared whole.
QVariantMap state(const QString &statusMessage, bool isConnected, bool isDetecting, bool isRetrying, bool hasError,
    bool isPermanentError, int retryAttempt, int maxRetryAttempts, int nextRetryDelay)
{
    return QVariantMap { { "statusMessage", statusMessage }, { "isConnected", isConnected },
        { "isDetecting", isDetecting }, { "isRetrying", isRetrying }, { "hasError", hasError },
        { "isPermanentError", isPermanentError }, { "retryAttempt", retryAttempt },
        { "maxRetryAttempts", maxRetryAttempts }, { "nextRetryDelay", nextRetryDelay } };
}

const QString c_server = QStringLiteral("192.168.10.7");

Report detecting(int nextRetryMs)
{
    return Report { { "state", "detecting" }, { "serverIp", c_server }, { "nextRetryMs", nextRetryMs } };
}

// Leaves the delay's key out instead of sending 0: the item then keeps its stored delay and shows
// the connecting text.
Report detectingNoDelay()
{
    return Report { { "state", "detecting" }, { "serverIp", c_server } };
}

Report retrying()
{
    return Report { { "state", "retrying" }, { "serverIp", c_server } };
}

Report mounting(int attempt, int maxAttempts)
{
    return Report { { "state", "mounting" }, { "attempt", attempt }, { "maxAttempts", maxAttempts } };
}

Report mounted()
{
    return Report { { "state", "mounted" } };
}

Report failed(const QString &errorMessage, const QVariant &isPermanent = QVariant())
{
    Report report { { "state", "failed" }, { "errorMessage", errorMessage } };
    // An invalid variant leaves the key out, so a report that says nothing about permanence can be
    // tested apart from one that says false.
    if (isPermanent.isValid())
        report.insert("isPermanent", isPermanent);
    return report;
}

} // namespace

// Needed for the before column. Report itself is a QVariantMap, which Qt's meta-type system
// already knows.
Q_DECLARE_METATYPE(QList<Report>)

class TestDFolderNotificationItem : public QObject
{
    Q_OBJECT

private:
    // A member because the application keeps using the installed translator by pointer, so it has
    // to outlive the tests.
    QTranslator m_translator;

private Q_SLOTS:
    void initTestCase()
    {
        // QtTest runs this slot before the tests, and a failure here stops them: the texts
        // compared below are those with this translation installed.
        QVERIFY(m_translator.load(
            StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER "/notification_texts.qm"))));
        QCoreApplication::installTranslator(&m_translator);
    }

    void freshItem()
    {
        const DFolderNotificationItem item("share", "samba", "//server/share");
        QCOMPARE(item.objectName(), QStringLiteral("FolderNotif_share"));
        QCOMPARE(item.aliasName(), QStringLiteral("share"));
        QCOMPARE(item.folderType(), QStringLiteral("samba"));
        QCOMPARE(item.displayPath(), QStringLiteral("//server/share"));
        // A new item has an empty message, all flags off and all numbers at 0. The tables count
        // their changes from there.
        QCOMPARE(stateOf(item), state(QString(), false, false, false, false, false, 0, 0, 0));
    }

    // What QML sees, in this order; QML only reads the item.
    void metaObjectInterface()
    {
        const QMetaObject &meta = DFolderNotificationItem::staticMetaObject;
        // Read-only throughout: the setters the tests call are plain C++ methods, which is also
        // why the list of slots below is empty.
        QCOMPARE(StationTest::ownProperties(meta),
            (QStringList { "aliasName (read-only)", "folderType (read-only)", "displayPath (read-only)",
                "statusMessage (read-only)", "isConnected (read-only)", "isDetecting (read-only)",
                "isRetrying (read-only)", "hasError (read-only)", "isPermanentError (read-only)",
                "retryAttempt (read-only)", "maxRetryAttempts (read-only)", "nextRetryDelay (read-only)" }));
        QStringList signalNames;
        // The table holds bare names; with "()" added they match the normalised signatures of
        // signals without arguments.
        for (const auto &entry : c_signals)
            signalNames.append(entry.first + QStringLiteral("()"));
        QCOMPARE(StationTest::ownMethods(meta, QMetaMethod::Signal), signalNames);
        QCOMPARE(StationTest::ownMethods(meta, QMetaMethod::Slot), QStringList());
        const DFolderNotificationItem item("share", "samba", "//server/share");
        QVERIFY(!item.parent());
    }

    // Each row brings a fresh item to a state through earlier reports, then
    // applies one report: the values it ends with, and the change signals
    // in the order they came.
    void statusReports_data()
    {
        QTest::addColumn<QList<Report>>("before");
        QTest::addColumn<Report>("report");
        QTest::addColumn<QVariantMap>("expected");
        QTest::addColumn<QStringList>("heard");

        // The 4999 ms of the report read as 4 s: the delay is cut to whole seconds, where rounding
        // would show 5.
        const QString notResponding = QStringLiteral("Server 192.168.10.7 not responding, retry in 4 s");
        QTest::newRow("detecting with a probe delay")
            << QList<Report> {} << detecting(4999) << state(notResponding, false, true, false, false, false, 0, 0, 4999)
            << QStringList { "isDetectingChanged", "nextRetryDelayChanged", "statusMessageChanged" };
        // The stored 4999 stays, but the text changes to the connecting one: the message follows
        // what this report carries, not the delay kept from before.
        QTest::newRow("detecting without a delay keeps it")
            << QList<Report> { detecting(4999) } << detectingNoDelay()
            << state("Connecting to server 192.168.10.7", false, true, false, false, false, 0, 0, 4999)
            << QStringList { "statusMessageChanged" };
        // A new detection clears both error flags, the permanent one included. The message is
        // signalled last, when the flags and the delay already hold their new values.
        QTest::newRow("detecting after a permanent failure")
            << QList<Report> { failed("Access denied", true) } << detecting(10000)
            << state("Server 192.168.10.7 not responding, retry in 10 s", false, true, false, false, false, 0, 0, 10000)
            << QStringList { "isDetectingChanged", "hasErrorChanged", "isPermanentErrorChanged",
                   "nextRetryDelayChanged", "statusMessageChanged" };
        // Detection also ends a connection; the delay stays 0 because neither report carried one.
        QTest::newRow("detecting while connected")
            << QList<Report> { mounted() } << detectingNoDelay()
            << state("Connecting to server 192.168.10.7", false, true, false, false, false, 0, 0, 0)
            << QStringList { "isDetectingChanged", "isConnectedChanged", "statusMessageChanged" };
        // Retrying takes over from detecting, so one flag falls before the other rises. The delay
        // of 4999 is left as it was.
        QTest::newRow("retrying after detecting")
            << QList<Report> { detecting(4999) } << retrying()
            << state("Server 192.168.10.7 responded, mounting", false, false, true, false, false, 0, 0, 4999)
            << QStringList { "isDetectingChanged", "isRetryingChanged", "statusMessageChanged" };
        // The retrying flag is already on from the earlier report and stays silent; the two
        // counters and the text change.
        QTest::newRow("mounting attempt 2 of 5")
            << QList<Report> { retrying() } << mounting(2, 5)
            << state("Mounting share, attempt 2 of 5", false, false, true, false, false, 2, 5, 0)
            << QStringList { "retryAttemptChanged", "maxRetryAttemptsChanged", "statusMessageChanged" };
        // Without maxAttempts the attempt is ignored too: the counters stay 0 and the text stays
        // "Host down". The flags still change, with retrying on and the error off.
        QTest::newRow("mounting without the attempts allowed")
            << QList<Report> { failed("Host down", false) }
            << Report { { "state", "mounting" }, { "attempt", 3 } }
            << state("Host down", false, false, true, false, false, 0, 0, 0)
            << QStringList { "isRetryingChanged", "hasErrorChanged" };
        // The cycle leaves a delay of 4999 and attempt 2 of 5. Connecting resets the delay and the
        // attempt to 0 but keeps the 5.
        QTest::newRow("mounted after a cycle")
            << QList<Report> { detecting(4999), retrying(), mounting(2, 5) } << mounted()
            << state("Connected", true, false, false, false, false, 0, 5, 0)
            << QStringList { "isRetryingChanged", "retryAttemptChanged", "nextRetryDelayChanged",
                   "isConnectedChanged", "statusMessageChanged" };
        QTest::newRow("mounted after a permanent failure")
            << QList<Report> { failed("Access denied", true) } << mounted()
            << state("Connected", true, false, false, false, false, 0, 0, 0)
            << QStringList { "hasErrorChanged", "isPermanentErrorChanged", "isConnectedChanged",
                   "statusMessageChanged" };
        // A repeated report changes nothing, so no signal is expected.
        QTest::newRow("mounted again")
            << QList<Report> { mounted() } << mounted() << state("Connected", true, false, false, false, false, 0, 0, 0)
            << QStringList {};
        // Here the message and the error come first, and only then does detecting end. The delay
        // of 4999 outlasts the failure.
        QTest::newRow("permanent failure while detecting")
            << QList<Report> { detecting(4999) } << failed("Access denied", true)
            << state("Access denied", false, false, false, true, true, 0, 0, 4999)
            << QStringList { "statusMessageChanged", "hasErrorChanged", "isDetectingChanged",
                   "isPermanentErrorChanged" };
        // A report without isPermanent counts as a passing failure. The attempt was reset to 0 by
        // "mounted", while the 3 allowed stay from the mounting before it.
        QTest::newRow("failure of a mounted folder")
            << QList<Report> { mounting(1, 3), mounted() } << failed("Connection lost")
            << state("Connection lost", false, false, false, true, false, 0, 3, 0)
            << QStringList { "statusMessageChanged", "hasErrorChanged", "isConnectedChanged" };
        // No "mounted" came in between, so attempt 1 of 3 is still there after the failure.
        QTest::newRow("failure while mounting")
            << QList<Report> { mounting(1, 3) } << failed("Mount refused", false)
            << state("Mount refused", false, false, false, true, false, 1, 3, 0)
            << QStringList { "statusMessageChanged", "hasErrorChanged", "isRetryingChanged" };
        // hasError is true before and after and stays silent; the text and the permanent flag are
        // what change.
        QTest::newRow("a permanent failure turns passing")
            << QList<Report> { failed("Access denied", true) } << failed("Timed out", false)
            << state("Timed out", false, false, false, true, false, 0, 0, 0)
            << QStringList { "statusMessageChanged", "isPermanentErrorChanged" };
    }

    void statusReports()
    {
        QFETCH(QList<Report>, before);
        QFETCH(Report, report);
        QFETCH(QVariantMap, expected);
        QFETCH(QStringList, heard);

        DFolderNotificationItem item("share", "samba", "//server/share");
        for (const Report &earlier : before)
            item.updateFromStatusData(earlier);
        // Attached after the earlier reports, so heard holds the signals of the tested report
        // alone.
        SignalRecorder recorder(&item);
        item.updateFromStatusData(report);
        QCOMPARE(stateOf(item), expected);
        QCOMPARE(recorder.heard, heard);
    }

    void failuresAreLogged_data()
    {
        QTest::addColumn<QVariant>("isPermanent");
        QTest::addColumn<QString>("line");
        // The inner quotes belong to the expected text: QDebug puts quotes around a QString when
        // it prints one.
        QTest::newRow("permanent") << QVariant(true) << "\"share\" - Permanent failure: \"Access denied\"";
        QTest::newRow("retry possible") << QVariant(false) << "\"share\" - Failure (retry possible): \"Access denied\"";
        // A missing isPermanent is logged just as false is.
        QTest::newRow("no word") << QVariant() << "\"share\" - Failure (retry possible): \"Access denied\"";
    }

    void failuresAreLogged()
    {
        QFETCH(QVariant, isPermanent);
        QFETCH(QString, line);
        LogCapture log;
        DFolderNotificationItem item("share", "samba", "//server/share");
        item.updateFromStatusData(failed("Access denied", isPermanent));
        const QList<LogCapture::Line> lines = log.linesContaining(QStringLiteral("[DFolderNotificationItem]"));
        QCOMPARE(lines.size(), 1);
        // Even a permanent failure is logged at debug level, whereas an unknown state is logged as
        // critical.
        QCOMPARE(lines.first().type, QtDebugMsg);
        // Only the end of the line is compared, so what comes before the alias may change.
        QVERIFY2(lines.first().message().endsWith(line), qPrintable(lines.first().message()));
    }

    void unknownStateChangesNothing_data()
    {
        QTest::addColumn<Report>("report");
        QTest::addColumn<QString>("shown");
        QTest::newRow("another word") << Report { { "state", "sleeping" }, { "serverIp", c_server } } << "\"sleeping\"";
        // State words are matched by exact case, so "MOUNTED" is not "mounted".
        QTest::newRow("upper case") << Report { { "state", "MOUNTED" } } << "\"MOUNTED\"";
        // Without a state the rest of the report is ignored as well: its delay of 1000 must not
        // replace the 4999 already stored.
        QTest::newRow("no state") << Report { { "serverIp", c_server }, { "nextRetryMs", 1000 } } << "\"\"";
    }

    void unknownStateChangesNothing()
    {
        QFETCH(Report, report);
        QFETCH(QString, shown);
        DFolderNotificationItem item("share", "samba", "//server/share");
        // Gives the item values other than its initial ones, so a report that wrongly reset it
        // would be noticed.
        item.updateFromStatusData(detecting(4999));
        const QVariantMap before = stateOf(item);
        SignalRecorder recorder(&item);
        LogCapture log;
        item.updateFromStatusData(report);
        QCOMPARE(stateOf(item), before);
        QCOMPARE(recorder.heard, QStringList());
        const QList<LogCapture::Line> lines = log.linesContaining(QStringLiteral("- Unknown state received:"));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().type, QtCriticalMsg);
        QVERIFY2(lines.first().message().endsWith(QStringLiteral("\"share\" - Unknown state received: ") + shown),
            qPrintable(lines.first().message()));
    }

    // The explicit steps of "mounted" clear what a connected item still
    // shows, and the connection flag, unchanged, stays silent.
    void mountedOnAConnectedItemClearsTheRest()
    {
        DFolderNotificationItem item("share", "samba", "//server/share");
        item.updateFromStatusData(mounted());
        // Raised one by one on a connected item: the setters accept this mix, and the connection
        // flag stays on meanwhile.
        item.setIsDetecting(true);
        item.setIsRetrying(true);
        item.setHasError(true);
        item.setRetryAttempt(4);
        item.setNextRetryDelay(3000);
        SignalRecorder recorder(&item);
        item.updateFromStatusData(mounted());
        QCOMPARE(stateOf(item), state("Connected", true, false, false, false, false, 0, 0, 0));
        // Neither the connection flag nor the text changes its value, so both are missing from the
        // list.
        QCOMPARE(recorder.heard,
            (QStringList { "isDetectingChanged", "isRetryingChanged", "hasErrorChanged", "retryAttemptChanged",
                "nextRetryDelayChanged" }));
    }

    void dependentFlags_data()
    {
        // Chooses the setter under test: true for setIsConnected(), false for
        // setIsPermanentError().
        QTest::addColumn<bool>("connect");
        QTest::addColumn<QVariantMap>("expected");
        QTest::addColumn<QStringList>("heard");
        // The item starts at attempt 2 of 6 with a delay of 700; after connecting, the 6 is the
        // one number left.
        QTest::newRow("connecting") << true << state("", true, false, false, false, false, 0, 6, 0)
                                    << QStringList { "hasErrorChanged", "isPermanentErrorChanged",
                                           "isDetectingChanged", "isRetryingChanged", "retryAttemptChanged",
                                           "nextRetryDelayChanged", "isConnectedChanged" };
        // The counters and the delay keep their 2, 6 and 700. hasErrorChanged is missing because
        // the set-up has already raised the error.
        QTest::newRow("permanent error") << false << state("", false, false, false, true, true, 2, 6, 700)
                                         << QStringList { "isDetectingChanged", "isRetryingChanged",
                                                "isPermanentErrorChanged" };
    }

    // Connecting clears the error and cycle flags and the counters but the
    // attempts allowed; a permanent error ends the cycle. Each setter's
    // own signal comes last.
    void dependentFlags()
    {
        QFETCH(bool, connect);
        QFETCH(QVariantMap, expected);
        QFETCH(QStringList, heard);
        DFolderNotificationItem item("share", "samba", "//server/share");
        item.setIsDetecting(true);
        item.setIsRetrying(true);
        item.setHasError(true);
        item.setRetryAttempt(2);
        item.setMaxRetryAttempts(6);
        item.setNextRetryDelay(700);
        // Gives connecting a permanent error to clear. In the other row it would leave the tested
        // call nothing to change.
        if (connect)
            item.setIsPermanentError(true);
        // A permanent error switches both cycle flags off, so they are raised again for the tested
        // setter to clear.
        item.setIsDetecting(true);
        item.setIsRetrying(true);

        SignalRecorder recorder(&item);
        if (connect)
            item.setIsConnected(true);
        else
            item.setIsPermanentError(true);
        QCOMPARE(stateOf(item), expected);
        QCOMPARE(recorder.heard, heard);

        // The same call a second time finds its value already set, so neither its own signal nor
        // those of the dependent flags may come.
        recorder.heard.clear();
        if (connect)
            item.setIsConnected(true);
        else
            item.setIsPermanentError(true);
        QCOMPARE(recorder.heard, QStringList());
    }

    void settersSignalOnlyChanges()
    {
        DFolderNotificationItem item("share", "external", "/media/usb0");
        SignalRecorder recorder(&item);
        item.setStatusMessage("x");
        item.setStatusMessage("x");
        item.setMaxRetryAttempts(3);
        item.setMaxRetryAttempts(3);
        // Both flags are false from the start, so this write and the next are silent.
        item.setIsConnected(false);
        item.setIsPermanentError(false);
        // Raises the plain error first, which gives the single hasErrorChanged in the list. The
        // second isPermanentErrorChanged comes from taking the flag back.
        item.setIsPermanentError(true);
        item.setIsPermanentError(false);
        QCOMPARE(recorder.heard,
            (QStringList { "statusMessageChanged", "maxRetryAttemptsChanged", "hasErrorChanged",
                "isPermanentErrorChanged", "isPermanentErrorChanged" }));
        // Leaving a permanent error keeps the error itself.
        QVERIFY(item.hasError());
    }
};

QTEST_MAIN(TestDFolderNotificationItem)
#include "tst_d_folder_notification_item.moc"
