#pragma once

#include <QByteArray>
#include <QList>

class QProcess;

namespace StationTest {

/*!
 * \file
 * The processes a test's program started, read from /proc: a starter
 * script and the programs below it, whatever session or process group
 * each went into.
 */

//! The children of process \a pid.
QList<qint64> childrenOf(qint64 pid);
//! Every descendant of \a pid, children before their own children.
QList<qint64> descendantsOf(qint64 pid);
//! The first descendant of \a pid whose executable is named \a program, and its parent; 0 when there is none.
qint64 programBelow(qint64 pid, const QString &program, qint64 *parent = nullptr);
//! The variable \a name of process \a pid's environment.
QByteArray environmentOf(qint64 pid, const QByteArray &name);
//! Whether \a pid names a running process (not one that ended and waits to be reaped).
bool isRunningProcess(qint64 pid);
//! Kills \a process and everything it started, then waits for it.
void killTree(QProcess &process);

} // namespace StationTest
