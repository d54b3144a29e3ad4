/*
 * Finds, inspects and kills processes through /proc. childrenOf() reads one level, and
 * descendantsOf() and programBelow() build the deeper searches on it. Each call reads /proc
 * afresh, so a result is a snapshot that may be outdated at once.
 */
#include <station/shell/tests/process/process_tree.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

namespace StationTest {

QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    // The kernel lists children under the thread that created them, so every thread is read.
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/children")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : file.readAll().split(' '))
            if (!child.trimmed().isEmpty())
                children.append(child.trimmed().toLongLong());
    }
    return children;
}

QList<qint64> descendantsOf(qint64 pid)
{
    QList<qint64> found = childrenOf(pid);
    // The list grows while it is walked, so size() must be read anew each round.
    for (int i = 0; i < found.size(); ++i)
        found += childrenOf(found.at(i));
    return found;
}

qint64 programBelow(qint64 pid, const QString &program, qint64 *parent)
{
    for (qint64 child : childrenOf(pid)) {
        // The slash makes the whole file name match: "app" does not find "/opt/myapp".
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(child)).symLinkTarget().endsWith(QLatin1Char('/') + program)) {
            if (parent)
                *parent = pid;
            return child;
        }
        if (const qint64 found = programBelow(child, program, parent))
            return found;
    }
    return 0;
}

QByteArray environmentOf(qint64 pid, const QByteArray &name)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // With the '=', "PATH" does not match an entry "PATH_X=1".
    for (const QByteArray &entry : file.readAll().split('\0'))
        if (entry.startsWith(name + '='))
            return entry.mid(name.size() + 1);
    return {};
}

// Zero and negative numbers are refused first because kill() takes them for process groups.
bool isRunningProcess(qint64 pid)
{
    // A process that ended keeps its number until it is reaped, but no executable.
    return pid > 0 && ::kill(pid_t(pid), 0) == 0 && QFileInfo::exists(QStringLiteral("/proc/%1/exe").arg(pid));
}

void killTree(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // Listed before the kill: orphans get another parent and could no longer be found from here.
    const QList<qint64> tree = descendantsOf(process.processId());
    process.kill();
    for (qint64 pid : tree)
        ::kill(pid_t(pid), SIGKILL);
    process.waitForFinished(5000);
}

} // namespace StationTest
