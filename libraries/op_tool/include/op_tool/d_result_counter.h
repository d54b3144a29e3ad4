#pragma once

#include <op_tool/op_tool_global.h>

#include <QObject>

namespace OpTool {

/*!
 * The numbers a tool element gives its results ("eventCountNo"), one after
 * the other from 0, so that two results of the tool are never told apart
 * by anything less.
 *
 * The counter belongs to the tool's plug-in instance, not to a listening:
 * it goes on across the tool's listenings, the reconnections of its
 * controller and its restarts, for as long as the station runs. After a
 * restart of the station a listening that knows the last number its run
 * stored has the counter go on after it (continueAfter()).
 *
 * Used on the plug-in instance's thread, as its commands are.
 */
class OP_TOOL_EXPORT DResultCounter : public QObject
{
    Q_OBJECT

public:
    //! The counter of the tool plug-in instance \a tool, made as its child on first use.
    static DResultCounter &of(QObject *tool);

    //! The number of the next result; each call gives the following one.
    quint64 next() { return m_next++; }
    //! The next number is above \a stored, which a run recorded before the station restarted.
    void continueAfter(quint64 stored);

private:
    explicit DResultCounter(QObject *tool);

    quint64 m_next = 0;
};

} // namespace OpTool
