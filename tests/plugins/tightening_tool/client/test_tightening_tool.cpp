/*
 * Carries a test's calls over to the tool instance's thread by blocking invocations, so a script
 * or a count is settled when the call returns, and brings sigRecorded back as a queued slot call
 * that fills m_records on this object's thread. The static builders shape the answer maps that
 * setAnswer() hands over. New records come in while this thread handles its events, which the wait
 * functions see to. The blocking calls need the instance to live on another thread with a running
 * event loop; on the same thread they would deadlock.
 */
#include "test_tightening_tool.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QCoreApplication>

namespace StationTest {

// A null instance is accepted and leaves the object without a connection, so no record would ever
// come in.
TestTighteningTool::TestTighteningTool(DAbstractPlugin *instance, QObject *parent)
    : QObject(parent)
    , m_instance(instance)
{
    // The signal belongs to the plug-in's own class, known here just as a DAbstractPlugin, so it
    // is matched by its text at run time: a change to sigRecorded's parameters has to be repeated
    // in both strings.
    if (instance)
        connect(instance, SIGNAL(sigRecorded(QString, QVariantMap, int, qint64)), this,
                SLOT(sltRecorded(QString, QVariantMap, int, qint64)), Qt::QueuedConnection);
}

QString TestTighteningTool::pluginFile()
{
    return StationTest::pluginFile(QStringLiteral("plgn_test_tightening_tool"));
}

QUuid TestTighteningTool::pluginId()
{
    return QUuid(QStringLiteral(TEST_TIGHTENING_TOOL_UUID));
}

// For example, reply({"doneOk": true}, 300) gives {"replies": [{"doneOk": true}], "delayMs": 300};
// a delay of zero or less leaves the "delayMs" key out.
QVariantMap TestTighteningTool::reply(const QVariantMap &reply, int delayMs)
{
    QVariantMap answer = replies({ reply });
    if (delayMs > 0)
        answer.insert(QStringLiteral("delayMs"), delayMs);
    return answer;
}

QVariantMap TestTighteningTool::replies(const QList<QVariantMap> &replies)
{
    QVariantList list;
    for (const QVariantMap &one : replies)
        list.append(one);
    return { { QStringLiteral("replies"), list } };
}

QVariantMap TestTighteningTool::silence()
{
    return { { QStringLiteral("silent"), true } };
}

QVariantMap TestTighteningTool::error(int code)
{
    return { { QStringLiteral("error"), code } };
}

// The answer is in place on the tool's side when this returns, so an instruction sent afterwards
// meets it.
void TestTighteningTool::setAnswer(const QString &command, const QVariantMap &answer)
{
    QMetaObject::invokeMethod(m_instance, "setAnswer", Qt::BlockingQueuedConnection, Q_ARG(QString, command),
                              Q_ARG(QVariantMap, answer));
}

void TestTighteningTool::clearAnswers()
{
    QMetaObject::invokeMethod(m_instance, "clearAnswers", Qt::BlockingQueuedConnection);
}

void TestTighteningTool::setSilent(bool silent)
{
    QMetaObject::invokeMethod(m_instance, "setSilent", Qt::BlockingQueuedConnection, Q_ARG(bool, silent));
}

int TestTighteningTool::push(const QString &command, const QVariantMap &reply)
{
    // Stays 0 when the call cannot be delivered, for instance once the instance is gone and
    // m_instance is null.
    int reached = 0;
    QMetaObject::invokeMethod(m_instance, "push", Qt::BlockingQueuedConnection, Q_RETURN_ARG(int, reached),
                              Q_ARG(QString, command), Q_ARG(QVariantMap, reply));
    return reached;
}

int TestTighteningTool::endOrders(const QString &command)
{
    int ended = 0;
    QMetaObject::invokeMethod(m_instance, "endOrders", Qt::BlockingQueuedConnection, Q_RETURN_ARG(int, ended),
                              Q_ARG(QString, command));
    return ended;
}

int TestTighteningTool::openOrders(const QString &command) const
{
    int count = 0;
    QMetaObject::invokeMethod(m_instance, "openOrders", Qt::BlockingQueuedConnection, Q_RETURN_ARG(int, count),
                              Q_ARG(QString, command));
    return count;
}

bool TestTighteningTool::waitForOpenOrder(const QString &command, int count, int timeoutMs) const
{
    // Each check is a round trip to the tool's thread, and more open orders than asked for also
    // satisfy it.
    return waitUntil([&] { return openOrders(command) >= count; }, timeoutMs);
}

QList<TestTighteningTool::Record> TestTighteningTool::records(const QString &command) const
{
    QList<Record> selected;
    for (const Record &record : m_records) {
        if (record.command == command)
            selected.append(record);
    }
    return selected;
}

TestTighteningTool::Record TestTighteningTool::last(const QString &command) const
{
    const QList<Record> selected = records(command);
    return selected.isEmpty() ? Record() : selected.last();
}

QStringList TestTighteningTool::commands() const
{
    QStringList names;
    for (const Record &record : m_records)
        names.append(record.command);
    return names;
}

// Counts the records held since the last clear, not new ones: with one "stopTightening" already
// in, waiting for 1 succeeds at once, and a test that expects another asks for 2 or clears first.
bool TestTighteningTool::waitForRecords(const QString &command, int count, int timeoutMs) const
{
    return waitUntil([&] { return records(command).size() >= count; }, timeoutMs);
}

void TestTighteningTool::clearRecords()
{
    // A round trip through the tool's thread puts every record it made so
    // far in this thread's queue, where they are taken in before the clear.
    QMetaObject::invokeMethod(m_instance, [] {}, Qt::BlockingQueuedConnection);
    // Restricted to this object's queued slot calls, so other events waiting on the thread do not
    // run in the middle of the clear.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    m_records.clear();
}

// Qt's normalised signature drops the const references, which is why this matches the plain value
// types written in the SLOT() text.
void TestTighteningTool::sltRecorded(const QString &command, const QVariantMap &parameters, int replyTimeout,
                                     qint64 atMs)
{
    m_records.append({ command, parameters, replyTimeout, atMs });
}

} // namespace StationTest
