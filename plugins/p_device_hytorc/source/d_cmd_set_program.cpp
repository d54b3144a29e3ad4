/*
 * Selects a stored program by sending its complete profile to the tool. executeTheCommand() checks
 * the number against the listing on the device, publishes the preset and starts the exchange;
 * onDataReady() then records the selection, while onError() logs and reports failure. The listing
 * must have been stored beforehand, or no number is accepted.
 */
#include "d_cmd_set_program.h"

#include <utilities/logging/d_utilities_log.h>
#include "hytorc_hcp_comm.h"
#include "hytorc_program.h"
#include "p_device_hytorc.h"

namespace HytorcDevice {

DCmdSetProgram::DCmdSetProgram(const QVariantMap &parameters, QObject *parent)
    : DHcpCommand(QStringLiteral("setProgram"), parameters, parent)
{
    setDescription(QStringLiteral("Activate a profile on HYTORC tool"));
    declareAParameter(QStringLiteral("progId"), QStringLiteral("int"), QStringLiteral("Program ID to select"));
    declareAResult(QStringLiteral("cmd_success"), QStringLiteral("bool"), QStringLiteral("Command success status"),
                   false);
    declareAResult(QStringLiteral("presetData"), QStringLiteral("varM"), QStringLiteral("the presets data"));
}

DCmdSetProgram::DCmdSetProgram(QObject *parent)
    : DCmdSetProgram(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetProgram::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetProgram>(new DCmdSetProgram(parameters, parent()));
}

bool DCmdSetProgram::executeTheCommand()
{
    if (!commandExecute())
        return false;
    m_device = device();
    if (!m_device)
        return false;
    // No conversion flag is needed: a value that is no number gives 0, which the range check below
    // refuses.
    m_progId = getParameterValue(QStringLiteral("progId")).toInt();
    // A property that is missing or holds no list gives an empty list, so its size of 0 refuses
    // each number.
    const QVariantList list = m_device->getProperty(HytorcProgram::listProperty()).toList();
    if (m_progId < 1 || m_progId > list.size()) {
        commandUpdateResult(QStringLiteral("cmd_success"), false);
        finish();
        return true;
    }
    // Ids count from 1 and the list from 0, so program 3 is read at index 2. This relies on the
    // gapless numbering made by DCmdListPrograms.
    const QVariantMap entry = list.at(m_progId - 1).toMap();
    // The preset goes with the reply whatever the tool answers.
    commandUpdateResult(QStringLiteral("presetData"), HytorcProgram::selectionPreset(entry));
    return startExchange({ { QStringLiteral("subscription"), true }, { QStringLiteral("validator"), QStringLiteral("prog") } },
                         HytorcProgram::profileText(entry));
}

void DCmdSetProgram::onDataReady(QStringList payloadLines)
{
    Q_UNUSED(payloadLines)
    if (link())
        link()->resetExchange();
    // Set only now that the tool has answered, because DCmdListen stamps events with this number;
    // setting it earlier would label them with a program the tool might still refuse.
    if (m_device)
        m_device->setProperty(HytorcProgram::currentProperty(), m_progId, true);
    commandUpdateResult(QStringLiteral("cmd_success"), true);
    finish();
}

void DCmdSetProgram::onError(QString errorMsg)
{
    // The message goes to the log only; the caller gets the flag, next to the preset published
    // when the run began.
    D_PLAIN_LOG(warning) << "[HYTORC-SET_PROG] Failed after retries:" << errorMsg;
    commandUpdateResult(QStringLiteral("cmd_success"), false);
    finish();
}

} // namespace HytorcDevice
