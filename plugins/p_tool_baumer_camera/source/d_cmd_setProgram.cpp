/*
 * Builds the frame that selects a job and judges the answer to it: frameOf() writes the number as
 * hexadecimal text, and takes() compares the task in the status answer with the job asked for.
 */
#include "d_cmd_setProgram.h"

#include "baumer_camera_readers.h"

#include <utilities/logging/d_utilities_log.h>

namespace BaumerCameraTool {

DCmdSetProgram::DCmdSetProgram(const QVariantMap &parameters, QObject *parent)
    : DCameraSetProgram(parameters, parent)
{
}

DCmdSetProgram::DCmdSetProgram(QObject *parent)
    : DCmdSetProgram(QVariantMap(), parent)
{
}

DCmdSetProgram::~DCmdSetProgram() = default;

QSharedPointer<ICommand> DCmdSetProgram::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetProgram>(new DCmdSetProgram(parameters, parent()));
}

QString DCmdSetProgram::frameOf(uint program) const
{
    // The padding keeps the frame at its fixed width: 300 is "12C" and gives "SJ012C". Four digits
    // hold jobs up to 65535.
    return QStringLiteral("SJ") + QString::number(program, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

bool DCmdSetProgram::takes(const QString &answer, int program) const
{
    const QVariantMap status = parseStatusResponse(answer);
    // The sensor answers with the task it runs now: the job is taken only when that is the one asked for.
    const int task = status.value(QStringLiteral("task"), 0).toInt();
    if (task != program)
        D_LOG(info).noquote() << "[Verisens camera] ERROR: cannot select program: " + QString::number(program)
                + QStringLiteral(", current program: ") + QString::number(task);
    // The error is tested too, because an unreadable answer counts as task 0 and would otherwise
    // confirm job 0.
    return !status.contains(QStringLiteral("error")) && task == program;
}

} // namespace BaumerCameraTool
