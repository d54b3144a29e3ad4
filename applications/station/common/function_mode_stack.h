#pragma once

#include <core/d_app_data.h>

#include <QList>

namespace StationApplication {

/*!
 * The station's function modes as a stack: the pages push their mode when
 * they open and quit it when they close, and the top is the mode the
 * station is in. Once anything is pushed the bottom is always
 * DAppData::CeAfmWelcome, so that leaving the last page lands on home.
 *
 * A plain value: the Application emits functionModeChanged() when push()
 * or quit() return true.
 */
class FunctionModeStack
{
public:
    using Mode = DAppData::EnApplicationFunctionMode;

    //! Pushes \a mode, with CeAfmWelcome below it when the stack is empty; true. A value
    //! that names no mode is refused with false.
    bool push(Mode mode);
    //! Pops \a mode when it is on top; false, changing nothing, otherwise.
    bool quit(Mode mode);
    //! The top, CeAfmNone for an empty stack.
    Mode current() const;
    bool isCurrent(Mode mode) const { return current() == mode; }
    //! Bottom first.
    QList<Mode> modes() const { return m_modes; }

private:
    QList<Mode> m_modes;
};

} // namespace StationApplication
