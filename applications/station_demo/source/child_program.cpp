#include "child_program.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace StationDemo {

ChildProgram::ChildProgram(QObject *parent)
    : QProcess(parent)
    , m_demo(::getpid())
{
}

void ChildProgram::setupChildProcess()
{
    // In the child, between fork and exec: only async-signal-safe calls.
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The demo gone before the request was made: nobody would send it.
    if (::getppid() != m_demo)
        ::_exit(1);
}

} // namespace StationDemo
