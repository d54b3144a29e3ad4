#include <station/common/function_mode_stack.h>

namespace StationApplication {

bool FunctionModeStack::push(Mode mode)
{
    // QML hands in plain numbers: one that names no mode would be a top nobody recognises.
    if (mode < DAppData::CeAfmNone || mode > DAppData::CeAfmMaintenance)
        return false;
    if (m_modes.isEmpty() && mode != DAppData::CeAfmWelcome)
        m_modes.append(DAppData::CeAfmWelcome);
    m_modes.append(mode);
    return true;
}

bool FunctionModeStack::quit(Mode mode)
{
    if (m_modes.isEmpty() || m_modes.constLast() != mode)
        return false;
    m_modes.removeLast();
    return true;
}

FunctionModeStack::Mode FunctionModeStack::current() const
{
    return m_modes.isEmpty() ? DAppData::CeAfmNone : m_modes.constLast();
}

} // namespace StationApplication
