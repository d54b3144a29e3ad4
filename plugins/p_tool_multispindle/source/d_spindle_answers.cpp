/*
 * Reads the spindle parameters of a command and reduces the states of several spindles to one.
 */
#include "d_spindle_answers.h"

#include "d_abstract_command.h"

#include <algorithm>

namespace Multispindle {

quint16 spindleCount(const DAbstractCommand &command)
{
    // Without the parameter the count is 1; text that is no number gives 0.
    return static_cast<quint16>(command.getParameterValue(QStringLiteral("spindleNumber"), QVariant(1)).toUInt());
}

QVariant spindleId(const DAbstractCommand &command, int spindle)
{
    return command.getParameterValue(QStringLiteral("spindle_Id"), QVariant(spindle));
}

} // namespace Multispindle

DSpindleAnswers::EnState DSpindleAnswers::state() const
{
    // min_element() would return the end iterator here, which must not be dereferenced.
    if (m_states.isEmpty())
        return CeAwaited;
    return *std::min_element(m_states.cbegin(), m_states.cend());
}
