#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <test_support/wait_helpers.h>

class DAbstractPlugin;

namespace StationTest {

/*!
 * The test's hold on an instance of the test tightening tool, which runs
 * on its own thread (see PTestTighteningTool for its roles and answers):
 * scripts its answers, pushes replies on its open orders ("startListening",
 * "pollPointState") and keeps, on the test's thread, every instruction it
 * received.
 *
 * \code
 * tool.setAnswer("stopTightening", TestTighteningTool::silence());
 * QVERIFY(tool.waitForOpenOrder("startListening"));
 * tool.push("startListening", { { "eventData", QVariantMap { { "eventCountNo", 1 }, { "status", 1 } } } });
 * QVERIFY(tool.waitForRecords("stopTightening", 1));
 * QCOMPARE(tool.records("startTightening").first().parameters.value("program"), QVariant(5));
 * \endcode
 */
class TestTighteningTool : public QObject
{
    Q_OBJECT

public:
    struct Record
    {
        //! The instruction's name, or the stop command's name for a stop.
        QString command;
        QVariantMap parameters;
        //! The reply time-out the sending command gave it; 0 for a stop.
        int replyTimeout = 0;
        //! When it came, on TighteningTest::monotonicMs()'s clock.
        qint64 atMs = 0;
    };

    explicit TestTighteningTool(DAbstractPlugin *instance, QObject *parent = nullptr);

    //! The built plug-in file and its plug-in id.
    static QString pluginFile();
    static QUuid pluginId();

    //! An answer of one reply, \a delayMs after the instruction came when positive.
    static QVariantMap reply(const QVariantMap &reply, int delayMs = 0);
    //! An answer of several replies, sent in order.
    static QVariantMap replies(const QList<QVariantMap> &replies);
    //! No answer at all: the order stays open.
    static QVariantMap silence();
    //! An Error of \a code about the instruction, and no reply.
    static QVariantMap error(int code);

    void setAnswer(const QString &command, const QVariantMap &answer);
    void clearAnswers();
    //! While \a silent, no instruction gets an answer.
    void setSilent(bool silent);
    //! Sends \a reply on every open order of \a command; the number of orders reached.
    int push(const QString &command, const QVariantMap &reply);
    //! Ends every open order of \a command from the tool's side; the number ended.
    int endOrders(const QString &command);
    int openOrders(const QString &command) const;
    //! Runs the event loop until \a count orders of \a command are open.
    bool waitForOpenOrder(const QString &command, int count = 1, int timeoutMs = StationTest::c_eventuallyMs) const;

    QList<Record> records() const { return m_records; }
    QList<Record> records(const QString &command) const;
    //! The last record of \a command; an empty record when none.
    Record last(const QString &command) const;
    //! The names of the records, in arrival order.
    QStringList commands() const;
    //! Runs the event loop until \a count records of \a command are in.
    bool waitForRecords(const QString &command, int count = 1, int timeoutMs = StationTest::c_eventuallyMs) const;
    //! Forgets the records, those still on their way to this thread included.
    void clearRecords();

private slots:
    void sltRecorded(const QString &command, const QVariantMap &parameters, int replyTimeout, qint64 atMs);

private:
    QPointer<DAbstractPlugin> m_instance;
    QList<Record> m_records;
};

} // namespace StationTest
