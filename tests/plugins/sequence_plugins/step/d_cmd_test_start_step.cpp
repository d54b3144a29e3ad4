/*
 * Plays a list of scripted replies for one running order. executeTheCommand() chooses the script
 * and schedules playScript(), which runs until an entry has to wait and is called again by the
 * delay timer or by a special command. m_next, m_delayDone and m_received carry the position
 * between these calls, and finishTheCommand() moves the position to the end so that nothing more
 * is played.
 */
#include "d_cmd_test_start_step.h"

#include <plugins_management/commands/d_order.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace STATION_PLUGIN_NAMESPACE {

namespace {

// These names serve both as keys of a script entry and as names of the declared results.
const QString c_eventType = QStringLiteral("eventType");
const QString c_returns = QStringLiteral("returns");
const QString c_replyNumber = QStringLiteral("replyNumber");
const char c_scriptsFileVariable[] = "SEQUENCE_TEST_STEP_SCRIPTS";

//! The script of \a stepId in the file that SEQUENCE_TEST_STEP_SCRIPTS names ({step id: script}); empty without one.
QVariantList scriptFromFile(const QString &stepId)
{
    const QString path = qEnvironmentVariable(c_scriptsFileVariable);
    if (path.isEmpty())
        return QVariantList();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QVariantList();
    // Content that is not valid JSON, a root that is not an object and an unknown step id all end
    // in an empty list, just as a missing file does.
    return QJsonDocument::fromJson(file.readAll()).object().value(stepId).toVariant().toList();
}

} // namespace

DCmdTestStartStep::DCmdTestStartStep(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startStep"), QStringLiteral("stopStep"), parameters, parent)
{
    declareAParameter(QStringLiteral("stepExecOrder"), QStringLiteral("vart"), QStringLiteral("Execution order"));
    declareAResult(c_eventType, QStringLiteral("vart"), QStringLiteral("Reply command"));
    declareAResult(c_returns, QStringLiteral("vart"), QStringLiteral("Reply data"));
    // Two equal replies in a row would be sent once: the number keeps them apart.
    declareAResult(c_replyNumber, QStringLiteral("vart"), QStringLiteral("Reply number"));
    // The number -1 cannot meet that of a scripted reply, as sendReply() counts from 1. The
    // keep-alive leaves m_replyCount alone.
    declareAKeepAliveCallback(DKeepAliveCallback(this, [this] {
        return QVariantMap { { c_eventType, QStringLiteral("running") },
                             { c_returns, QVariantMap { { QStringLiteral("stepId"), stepId() } } },
                             { c_replyNumber, -1 } };
    }));

    m_delay.setSingleShot(true);
    // The flag is set before playing on; without it playScript() would start the same delay again.
    connect(&m_delay, &QTimer::timeout, this, [this] {
        m_delayDone = true;
        playScript();
    });
}

QSharedPointer<ICommand> DCmdTestStartStep::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdTestStartStep>(new DCmdTestStartStep(parameters, parent()));
}

bool DCmdTestStartStep::executeTheCommand()
{
    commandExecute();
    for (const QString &code : DOrder::specialCommandCodes())
        declareSpecialCommand(code, DSpecialCommandHandler(this, &DCmdTestStartStep::receiveSpecialCommand));
    // A step saved by the editor carries only its type's own members: its
    // script then comes from the test's scripts file.
    const QVariant script = getParameterValue(QStringLiteral("script"), QVariant());
    // A "script" that is present but empty still wins over the file and plays nothing.
    m_script = script.isValid() ? script.toList() : scriptFromFile(stepId());
    // The first replies follow the acknowledgement, never precede it.
    QTimer::singleShot(0, this, &DCmdTestStartStep::playScript);
    return true;
}

bool DCmdTestStartStep::finishTheCommand(bool &done)
{
    // A call of playScript() that is still queued, or a late special command, then finds no entry
    // left and sends nothing after the stop.
    m_delay.stop();
    m_next = m_script.size();
    return DAbstractCommand::finishTheCommand(done);
}

void DCmdTestStartStep::playScript()
{
    // Take an entry with "waitFor": "skipStep" and "delayMs": 200. The first pass returns at the
    // wait; the arrival of "skipStep" brings a second pass, which starts the timer; its timeout
    // brings a third, which sends the reply and moves on. The delay thus runs from the command,
    // not from the previous reply.
    while (m_next < m_script.size()) {
        const QVariantMap entry = m_script.at(m_next).toMap();
        const QString waitFor = entry.value(QStringLiteral("waitFor")).toString();
        if (!waitFor.isEmpty() && !m_received.contains(waitFor))
            return;
        const int delayMs = entry.value(QStringLiteral("delayMs")).toInt();
        if (delayMs > 0 && !m_delayDone) {
            // Any special command received during the delay leads here again; starting the timer
            // anew would prolong the wait.
            if (!m_delay.isActive())
                m_delay.start(delayMs);
            return;
        }
        m_delayDone = false;
        // The code is used up, so a later entry waiting for it needs it again. m_received is a
        // set: a repeat that arrives before this point counts once.
        m_received.remove(waitFor);
        ++m_next;
        if (entry.contains(c_eventType))
            sendReply(entry);
    }
}

void DCmdTestStartStep::sendReply(const QVariantMap &entry)
{
    // Works on a copy, so the script entry stays as it was written.
    QVariantMap returns = entry.value(c_returns).toMap();
    if (!returns.contains(QStringLiteral("stepId")) && !entry.value(QStringLiteral("keepReturns")).toBool())
        returns.insert(QStringLiteral("stepId"), stepId());
    commandUpdateResults({ { c_eventType, entry.value(c_eventType) },
                           { c_returns, returns },
                           { c_replyNumber, ++m_replyCount } });
}

void DCmdTestStartStep::receiveSpecialCommand(const QUuid &src, const QString &code, const QVariantMap &data)
{
    // The code is kept even when the current entry does not wait for it, so a command that comes
    // early still releases a later entry.
    Q_UNUSED(src)
    Q_UNUSED(data)
    m_received.insert(code);
    playScript();
}

QString DCmdTestStartStep::stepId() const
{
    return getParameterValue(QStringLiteral("id"), QString()).toString();
}

} // namespace STATION_PLUGIN_NAMESPACE
