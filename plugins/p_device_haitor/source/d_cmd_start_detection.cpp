#include "d_cmd_start_detection.h"

namespace HaitorDevice {

DCmdStartDetection::DCmdStartDetection(const QVariantMap &parameters, QObject *parent)
    : DHaitorLinkCommand(QStringLiteral("startDetection"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Serial device scan"));
    declareAResult(QStringLiteral("lastResults"), QStringLiteral("varL"), QStringLiteral("Found device list"));
    setRepeatSuppression(false);
}

DCmdStartDetection::DCmdStartDetection(QObject *parent)
    : DCmdStartDetection(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdStartDetection::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStartDetection>(new DCmdStartDetection(parameters, parent()));
}

bool DCmdStartDetection::executeTheCommand()
{
    if (!commandExecute())
        return false;
    m_scan.clear();
    resetLink();
    writeText(QStringLiteral("ATS"), false, DReplyCallback(this, &DCmdStartDetection::onScanWritten));
    return true;
}

bool DCmdStartDetection::onScanWritten(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    Q_UNUSED(reply)
    if (!runEnded())
        subscribe();
    return true;
}

bool DCmdStartDetection::takeLine(const QString &line)
{
    m_scan.take(line);
    return true;
}

void DCmdStartDetection::deliveryHandled()
{
    commandUpdateResults({ { QStringLiteral("lastResults"), m_scan.entries() } });
}

void DCmdStartDetection::beforeFinish()
{
    if (isSubscribed())
        writeText(QStringLiteral("ATH"), false);
}

} // namespace HaitorDevice
