/*
 * Gives a test a raw pseudo-terminal pair: bytes written to the master come out of the slave,
 * where a serial port can be opened by name. Both descriptors are held from construction to
 * destruction; -1 in both marks a pair that failed to open.
 */
#include "pseudo_terminal.h"

#include <QDir>
#include <QFileInfo>

#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace BarcodeTest {

PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    // Raw from the start, so that CR LF crosses untouched whenever it is written.
    termios attributes {};
    tcgetattr(m_slave, &attributes);
    cfmakeraw(&attributes);
    tcsetattr(m_slave, TCSANOW, &attributes);
    m_slaveName = QString::fromLocal8Bit(name);
}

PseudoTerminal::~PseudoTerminal()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

bool PseudoTerminal::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes or be interrupted by a signal, so done moves on
        // by what was taken.
        const ssize_t written = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

int PseudoTerminal::unreadBytes() const
{
    int pending = 0;
    if (m_slave < 0 || ::ioctl(m_slave, FIONREAD, &pending) != 0)
        return -1;
    return pending;
}

int PseudoTerminal::slaveDescriptors() const
{
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    int count = 0;
    // QDir::System is needed, as a terminal is a device and would otherwise be left out. The
    // pair's own slave counts as one.
    for (const QFileInfo &entry : descriptors.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.symLinkTarget() == m_slaveName)
            ++count;
    }
    return count;
}

} // namespace BarcodeTest
