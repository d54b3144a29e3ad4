/*
 * Fetches the tool's job profiles, turns the reply lines into numbered entries, and both answers
 * with them and stores them on the device instance. executeTheCommand() prepares the members and
 * starts the exchange; onDataReady() or onError() ends it. The stored listing is what
 * DCmdGetPresetData and DCmdSetProgram work from.
 */
#include "d_cmd_list_programs.h"

#include "hytorc_hcp_comm.h"
#include "hytorc_hcp_text.h"
#include "hytorc_program.h"
#include "p_device_hytorc.h"

namespace HytorcDevice {

DCmdListPrograms::DCmdListPrograms(const QVariantMap &parameters, QObject *parent)
    : DHcpCommand(QStringLiteral("listProgram"), parameters, parent)
{
    setDescription(QStringLiteral("List all programs from HYTORC device"));
    declareAResult(QStringLiteral("programList"), QStringLiteral("varL"),
                   QStringLiteral("List of programs found on the device"));
    declareAResult(QStringLiteral("cmd_success"), QStringLiteral("bool"), QStringLiteral("Command success status"),
                   false);
}

DCmdListPrograms::DCmdListPrograms(QObject *parent)
    : DCmdListPrograms(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdListPrograms::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdListPrograms>(new DCmdListPrograms(parameters, parent()));
}

bool DCmdListPrograms::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Kept for onDataReady(). A null device does not stop the run: the programs are then answered
    // but not stored.
    m_device = device();
    m_programList.clear();
    return startExchange(QVariantMap(), QString::fromUtf8(HytorcHcpText::jobsProfileListCommand()));
}

void DCmdListPrograms::onDataReady(QStringList payloadLines)
{
    m_programList.clear();
    for (const QString &line : qAsConst(payloadLines)) {
        // The number offered is the next free position, so skipped lines leave no gap: a good, a
        // bad and a good line give programs 1 and 2. DCmdSetProgram depends on this when it uses
        // the id as an index.
        const QVariantMap entry = HytorcProgram::parseProgramLine(line, m_programList.size() + 1);
        if (!entry.isEmpty())
            m_programList.append(entry);
    }
    if (m_device) {
        // An empty listing is stored too and replaces the former one, with a count of 0; only the
        // current program number is then left alone.
        m_device->setProperty(HytorcProgram::listProperty(), m_programList, true);
        m_device->setProperty(HytorcProgram::countProperty(), m_programList.size(), true);
        if (!m_programList.isEmpty())
            m_device->setProperty(HytorcProgram::currentProperty(), 1, true);
    }
    if (link())
        link()->resetExchange();
    commandUpdateResults({ { QStringLiteral("programList"), m_programList }, { QStringLiteral("cmd_success"), true } });
    finish();
}

void DCmdListPrograms::onError(QString errorMsg)
{
    Q_UNUSED(errorMsg)
    commandUpdateResult(QStringLiteral("cmd_success"), false);
    finish();
}

} // namespace HytorcDevice
