/*
 * Supplies the Keyence side of a program change: the text of the frame and the judgement of the
 * sensor's answer.
 */
#include "d_cmd_setProgram.h"

namespace KeyenceCameraTool {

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
    return QStringLiteral("PW,%1").arg(program);
}

bool DCmdSetProgram::takes(const QString &answer, int program) const
{
    // The echoed number is not compared: "PW" and "PW,5" both succeed. The match is
    // case-sensitive, so "pw" fails.
    Q_UNUSED(program)
    // The sensor echoes the command it took; an error answer begins with "ER".
    return answer.startsWith(QLatin1String("PW"));
}

} // namespace KeyenceCameraTool
