/*
 * Reaches a scripted driver that runs on another thread. Calls to it block the test's thread until
 * the driver has run them, so their effect and result are there on return. Records travel the
 * other way through queued signals and enter m_records only when this thread handles its events,
 * which is why tests wait for them.
 */
#include "scripted_driver.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QCoreApplication>
#include <QFileInfo>

namespace StationTest {

// The signal is connected by its text because only the base class DAbstractPlugin is known here.
// The queued connection makes sltRecorded() run on this object's thread, so m_records needs no
// lock. Without an instance nothing is connected.
ScriptedDriver::ScriptedDriver(DAbstractPlugin *instance, QObject *parent)
    : QObject(parent)
    , m_instance(instance)
{
    if (instance)
        connect(instance, SIGNAL(sigRecorded(QString, QVariantMap, int)), this,
            SLOT(sltRecorded(QString, QVariantMap, int)), Qt::QueuedConnection);
}

QString ScriptedDriver::pluginFile()
{
    return StationTest::pluginFile(QStringLiteral("plgn_test_scripted_driver"));
}

QString ScriptedDriver::pluginFileName()
{
    return QFileInfo(pluginFile()).fileName();
}

// One reply {"response_id": 31} becomes {"replies": [{"response_id": 31}]}. Each map is wrapped in
// a QVariant, since the driver reads the entry back as a QVariantList.
QVariantMap ScriptedDriver::replies(const QList<QVariantMap> &replies)
{
    QVariantList list;
    for (const QVariantMap &reply : replies)
        list.append(reply);
    return { { QStringLiteral("replies"), list } };
}

QVariantMap ScriptedDriver::delayedReplies(const QList<QVariantMap> &list, int delayMs)
{
    QVariantMap answer = replies(list);
    answer.insert(QStringLiteral("delayMs"), delayMs);
    return answer;
}

QVariantMap ScriptedDriver::error(int code)
{
    return { { QStringLiteral("error"), code } };
}

// The "about" entry is all that tells this answer from that of error().
QVariantMap ScriptedDriver::orderError(int code)
{
    return { { QStringLiteral("error"), code }, { QStringLiteral("about"), QStringLiteral("order") } };
}

// The blocking call must come from a thread other than the driver's, or it would deadlock. Once it
// returns the answer is in the table, so an instruction sent next already meets it.
void ScriptedDriver::setAnswer(const QString &command, const QVariant &midId, const QVariantMap &answer)
{
    QMetaObject::invokeMethod(m_instance, "setAnswer", Qt::BlockingQueuedConnection, Q_ARG(QString, command),
        Q_ARG(QVariant, midId), Q_ARG(QVariantMap, answer));
}

void ScriptedDriver::clearAnswers()
{
    QMetaObject::invokeMethod(m_instance, "clearAnswers", Qt::BlockingQueuedConnection);
}

int ScriptedDriver::push(const QString &command, const QVariantMap &reply)
{
    // This 0 is what the caller gets when the call cannot be made, for example once the instance
    // is gone.
    int reached = 0;
    QMetaObject::invokeMethod(m_instance, "push", Qt::BlockingQueuedConnection, Q_RETURN_ARG(int, reached),
        Q_ARG(QString, command), Q_ARG(QVariantMap, reply));
    return reached;
}

int ScriptedDriver::repeat(const QString &command)
{
    int reached = 0;
    QMetaObject::invokeMethod(
        m_instance, "repeat", Qt::BlockingQueuedConnection, Q_RETURN_ARG(int, reached), Q_ARG(QString, command));
    return reached;
}

int ScriptedDriver::abort(const QString &command)
{
    int ended = 0;
    QMetaObject::invokeMethod(
        m_instance, "abort", Qt::BlockingQueuedConnection, Q_RETURN_ARG(int, ended), Q_ARG(QString, command));
    return ended;
}

int ScriptedDriver::finish(const QString &command)
{
    int ended = 0;
    QMetaObject::invokeMethod(
        m_instance, "finish", Qt::BlockingQueuedConnection, Q_RETURN_ARG(int, ended), Q_ARG(QString, command));
    return ended;
}

int ScriptedDriver::openOrders(const QString &command)
{
    int count = 0;
    QMetaObject::invokeMethod(
        m_instance, "openOrders", Qt::BlockingQueuedConnection, Q_RETURN_ARG(int, count), Q_ARG(QString, command));
    return count;
}

QList<ScriptedDriver::Record> ScriptedDriver::records(const QString &command) const
{
    QList<Record> selected;
    for (const Record &record : m_records) {
        if (record.command == command)
            selected.append(record);
    }
    return selected;
}

bool ScriptedDriver::waitForRecords(const QString &command, int count, int timeoutMs) const
{
    // The count covers all records since the last clearRecords(), not those since this call. More
    // records than asked for also satisfy it.
    return waitUntil([&] { return records(command).size() >= count; }, timeoutMs);
}

void ScriptedDriver::clearRecords()
{
    // A round trip through the driver's thread puts every record it made so
    // far in this thread's queue, where they are taken in before the clear.
    QMetaObject::invokeMethod(m_instance, [] {}, Qt::BlockingQueuedConnection);
    // Only the queued slot calls of this object are delivered, so no other event of the test runs
    // in between.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    m_records.clear();
}

void ScriptedDriver::sltRecorded(const QString &command, const QVariantMap &parameters, int replyTimeout)
{
    m_records.append({ command, parameters, replyTimeout });
}

} // namespace StationTest
