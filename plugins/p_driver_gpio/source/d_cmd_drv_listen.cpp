/*
 * Follows one pin by polling its value file and reports the level when the bytes in that file
 * change. The command first checks the pin, the edge file and the value file, and creates the
 * timer only when all three pass. sltReadFile serves the immediate first read as well as the timed
 * ones, so the path and the inversion must be stored before it is called.
 */
#include "d_cmd_drv_listen.h"

#include "d_gpio_channel.h"
#include "d_gpio_files.h"

#include <utilities/logging/d_utilities_log.h>

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace GpioDriver {

namespace {

const QString c_channel = QStringLiteral("channel");
const QString c_values = QStringLiteral("values");

} // namespace

DCmdDrvListen::DCmdDrvListen(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("listenEvents"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Listen to the GPIO value"));
    declareAParameter(c_channel, QStringLiteral("strg"), QStringLiteral("Pin name"), QString());
    declareAResult(c_values, QStringLiteral("vart"), QStringLiteral("Return the value of the pin"));
}

DCmdDrvListen::DCmdDrvListen(QObject *parent)
    : DCmdDrvListen(QVariantMap(), parent)
{
}

DCmdDrvListen::~DCmdDrvListen()
{
    // The pointer is still null when the command never ran or failed one of its checks. The timer
    // is a child of this object, so it is stopped here and deleted by Qt's parent ownership.
    if (m_pollTimer)
        m_pollTimer->stop();
}

QSharedPointer<ICommand> DCmdDrvListen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvListen>(new DCmdDrvListen(parameters, parent()));
}

bool DCmdDrvListen::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const DGpioChannel channel = DGpioChannel::lookUp(*this, getParameterValue(c_channel).toString());
    if (!channel.hasPin()) {
        D_LOG(critical) << "ERROR: Cannot listen to GPIO channel" << channel.name << ": it has no pin";
        return false;
    }
    m_inverted = channel.inverted;

    const QString base = DGpioFiles::basePath();
    const QString edgePath = DGpioFiles::edgePath(base, channel.pin);
    // Only a file that cannot be opened stops the command; a refused text is accepted, because
    // polling does not depend on edge events.
    if (DGpioFiles::writeText(edgePath, QByteArrayLiteral("none")) == DGpioFiles::WriteOutcome::NotOpened) {
        D_LOG(critical) << "ERROR: Cannot open GPIO edge file" << edgePath << "of channel" << channel.name;
        return false;
    }
    m_valuePath = DGpioFiles::valuePath(base, channel.pin);
    // A listening that could never report is refused rather than left open.
    if (!QFileInfo(m_valuePath).isFile()) {
        D_LOG(critical) << "ERROR: GPIO value file" << m_valuePath << "of channel" << channel.name
                        << "does not exist";
        return false;
    }

    // Reading before the timer starts gives the first level at once instead of after one interval.
    sltReadFile();
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(c_pollMs);
    connect(m_pollTimer, &QTimer::timeout, this, &DCmdDrvListen::sltReadFile);
    m_pollTimer->start();
    return true;
}

void DCmdDrvListen::sltReadFile()
{
    // A file that cannot be opened leaves this empty. Until a first read has succeeded, that
    // equals the empty m_lastContent and nothing is reported.
    QByteArray content;
    QFile file(m_valuePath);
    if (file.open(QIODevice::ReadOnly)) {
        content = file.readAll();
        file.close();
    }
    // Raw bytes are compared, not levels: the reads "0\n", "0\n", "1\n" give a report on the first
    // and the third. The inversion is fixed while listening, so it cannot hide a change.
    if (content == m_lastContent)
        return;
    m_lastContent = content;
    const bool level = DGpioFiles::levelFrom(content, m_inverted);
    // Tools read {"values": {"values": [level]}}. A map held under the result's
    // own name is taken as the whole result set, hence the outer map.
    const QVariantMap result { { c_values, QVariantMap { { c_values, QVariantList { level } } } } };
    commandUpdateResult(c_values, result);
}

} // namespace GpioDriver
