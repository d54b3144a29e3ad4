#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <test_support/wait_helpers.h>

class DAbstractPlugin;

namespace StationTest {

/*!
 * The test's hold on an instance of the scripted test driver, which runs
 * on its own thread: writes its answer table, pushes further replies on
 * its open orders, and keeps, on the test's thread, what it recorded.
 *
 * \code
 * driver.setAnswer("sendMid", 30, ScriptedDriver::replies({ { { "response_id", 31 } } }));
 * QVERIFY(driver.waitForRecords("sendMid", 1));
 * QCOMPARE(driver.records("sendMid").first().parameters.value("mid_id"), QVariant(30));
 * \endcode
 */
class ScriptedDriver : public QObject
{
    Q_OBJECT

public:
    struct Record
    {
        QString command;
        QVariantMap parameters;
        int replyTimeout = 0;
    };

    explicit ScriptedDriver(DAbstractPlugin *instance, QObject *parent = nullptr);

    //! The path of the built plug-in file.
    static QString pluginFile();
    //! The file name under which the manager must find it.
    static QString pluginFileName();

    //! An answer that sends \a replies at once.
    static QVariantMap replies(const QList<QVariantMap> &replies);
    //! An answer that sends \a replies \a delayMs after the instruction came.
    static QVariantMap delayedReplies(const QList<QVariantMap> &replies, int delayMs);
    //! An answer that sends an Error of \a code.
    static QVariantMap error(int code);
    //! An answer that sends an Error of \a code naming the order it runs, once it runs.
    static QVariantMap orderError(int code);

    //! The answer of \a command; with a valid \a midId only for instructions of that "mid_id" or "register".
    void setAnswer(const QString &command, const QVariant &midId, const QVariantMap &answer);
    void setAnswer(const QString &command, const QVariantMap &answer) { setAnswer(command, QVariant(), answer); }
    void clearAnswers();
    //! Sends \a reply on every open order of \a command; the number reached.
    int push(const QString &command, const QVariantMap &reply);
    //! Repeats the last reply of every open order of \a command.
    int repeat(const QString &command);
    //! Ends every open order of \a command undone, as a failing driver does.
    int abort(const QString &command);
    //! Ends every open order of \a command well, as an order that ends by itself does.
    int finish(const QString &command);
    int openOrders(const QString &command);

    QList<Record> records() const { return m_records; }
    //! The records of \a command only.
    QList<Record> records(const QString &command) const;
    //! Runs the event loop until \a count records of \a command are in.
    bool waitForRecords(const QString &command, int count, int timeoutMs = c_eventuallyMs) const;
    /*!
     * Forgets the records, those the driver made and that are still on
     * their way to this thread included, so that no earlier record lands
     * among the next ones.
     */
    void clearRecords();

private slots:
    void sltRecorded(const QString &command, const QVariantMap &parameters, int replyTimeout);

private:
    QPointer<DAbstractPlugin> m_instance;
    QList<Record> m_records;
};

} // namespace StationTest
