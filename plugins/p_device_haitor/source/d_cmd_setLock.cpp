#include "d_cmd_setLock.h"

#include "haitor_timings.h"
#include "p_device_haitor.h"

#include <QTimer>

namespace HaitorDevice {

namespace {
const QString c_cmdSuccess = QStringLiteral("cmd_success");
} // namespace

DCmdSetLock::DCmdSetLock(const QVariantMap &parameters, QObject *parent)
    : DHaitorLinkCommand(QStringLiteral("setLock"), QString(), parameters, parent)
    , m_answerTimer(new QTimer(this))
{
    setDescription(QStringLiteral("Set tool lock state (Data Transmission mode)"));
    declareAParameter(QStringLiteral("lock"), QStringLiteral("bool"),
        QStringLiteral("True to lock (DT:1), false to unlock (DT:0)"));
    declareAResult(c_cmdSuccess, QStringLiteral("bool"), QStringLiteral("Command success status"), false);
    m_answerTimer->setSingleShot(true);
    connect(m_answerTimer, &QTimer::timeout, this, [this] { endWith(false); });
}

DCmdSetLock::DCmdSetLock(QObject *parent)
    : DCmdSetLock(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetLock::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetLock>(new DCmdSetLock(parameters, parent()));
}

bool DCmdSetLock::executeTheCommand()
{
    if (!commandExecute() || !plugin())
        return false;
    m_requestedLock = getParameterValue(QStringLiteral("lock")).toBool();
    resetLink();
    subscribe();
    m_answerTimer->start(Timings::lockAnswer.ms());
    writeText(m_requestedLock ? QStringLiteral("DT:1") : QStringLiteral("DT:0"), true,
        DReplyCallback(this, &DCmdSetLock::onWritten));
    return true;
}

bool DCmdSetLock::onWritten(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (!reply.value(c_cmdSuccess).toBool())
        endWith(false);
    return true;
}

bool DCmdSetLock::takeLine(const QString &line)
{
    if (line.isEmpty() || line == lastSentWrenchFrame())
        return true;
    if (line.startsWith(QLatin1String("OK"))) {
        plugin()->setProperty(QStringLiteral("lock"), m_requestedLock, true);
        endWith(true);
        return false;
    }
    if (line.contains(QLatin1String("ERR"))) {
        endWith(false);
        return false;
    }
    return true;
}

void DCmdSetLock::endWith(bool success)
{
    if (runEnded())
        return;
    commandUpdateResult(c_cmdSuccess, success);
    endRun(true);
}

void DCmdSetLock::beforeFinish()
{
    m_answerTimer->stop();
}

} // namespace HaitorDevice
