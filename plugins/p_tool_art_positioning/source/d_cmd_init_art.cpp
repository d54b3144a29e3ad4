/*
 * Registers the tool through two timers and one bus instruction. executeTheCommand() prepares both
 * timers and starts the first, sendAddTool() sends "addTool" and starts the second, and then
 * either a reply holding "doneOk" or the end of the second timer leads to settle(). The handlers
 * share m_done: once it is set, a late reply or time-out changes nothing.
 */
#include "d_cmd_init_art.h"

#include "art_command_common.h"
#include <utilities/logging/d_utilities_log.h>

#include <QTimer>

namespace ArtPositioningTool {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
constexpr int c_defaultToolOffset = 20;

} // namespace

DCmdInitArt::DCmdInitArt(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("init"), parameters, parent)
{
    setDescription(QStringLiteral("Init arm tool"));
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdInitArt::DCmdInitArt(QObject *parent)
    : DCmdInitArt(QVariantMap(), parent)
{
}

DCmdInitArt::~DCmdInitArt() = default;

QSharedPointer<ICommand> DCmdInitArt::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdInitArt>(new DCmdInitArt(parameters, parent()));
}

bool DCmdInitArt::executeTheCommand()
{
    // When commandExecute() refuses the start, the command ends here, before a timer exists, and
    // nothing is sent.
    if (!commandExecute())
        return false;
    m_startTimer = new QTimer(this);
    m_startTimer->setSingleShot(true);
    // Coarse timers may fire a little early; the element counts on the full delay.
    m_startTimer->setTimerType(Qt::PreciseTimer);
    m_startTimer->setInterval(c_startDelayMs);
    connect(m_startTimer, &QTimer::timeout, this, &DCmdInitArt::sendAddTool);
    m_fallbackTimer = new QTimer(this);
    m_fallbackTimer->setSingleShot(true);
    m_fallbackTimer->setTimerType(Qt::PreciseTimer);
    m_fallbackTimer->setInterval(c_fallbackDelayMs);
    connect(m_fallbackTimer, &QTimer::timeout, this, &DCmdInitArt::fallback);
    m_startTimer->start();
    return true;
}

void DCmdInitArt::sendAddTool()
{
    const double toolOffset = getParameterValue(QStringLiteral("toolOffset"), c_defaultToolOffset).toDouble();
    const QVariantMap parameters { { QStringLiteral("toolOffset"), toolOffset }, { QStringLiteral("toolName"), artToolName(*this) } };
    addInstruction(c_deviceRole, QStringLiteral("addTool"), { { c_parametersKey, parameters } }, c_artTimeoutMs,
        DReplyCallback(this, &DCmdInitArt::receiveAddTool));
    // The fallback counts from the sending, not from the start of the command: a silent element is
    // settled after 1500 + 2500 = 4000 ms.
    m_fallbackTimer->start();
}

bool DCmdInitArt::receiveAddTool(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    const auto answer = reply.constFind(c_doneOk);
    // A reply without "doneOk" decides nothing and leaves the fallback timer running.
    if (answer == reply.constEnd() || m_done)
        return true;
    if (!answer->toBool())
        D_LOG(critical) << "ERROR: ART addTool refused";
    settle(answer->toBool());
    return true;
}

void DCmdInitArt::fallback()
{
    if (m_done)
        return;
    D_LOG(warning) << "WARNING: the ART element did not confirm addTool within" << c_fallbackDelayMs
                   << "ms; the tool is taken as registered";
    settle(true);
}

void DCmdInitArt::settle(bool ok)
{
    // Set before the result goes out, so that whatever arrives from then on finds the command
    // settled.
    m_done = true;
    if (m_fallbackTimer)
        m_fallbackTimer->stop();
    commandUpdateResult(c_doneOk, ok);
}

} // namespace ArtPositioningTool
