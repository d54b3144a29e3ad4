/*
 * Opens a pseudo terminal whose slave a program can use as its serial port, while the test writes
 * and reads at the master. Both descriptors stay open in this object, and -1 marks one that isn't.
 * The slave's descriptor also serves to look at the line from the program's side: the bytes it has
 * not read yet and the settings it made.
 */
#include <test_support/pseudo_terminal.h>

#include <QDir>
#include <QFileInfo>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace StationTest {

PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        // The destructor and the methods that test for a negative descriptor rely on this mark.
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
    // write() may take only part of the bytes, so the loop goes on from what was taken and starts
    // again after a signal.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

QByteArray PseudoTerminal::readAvailable()
{
    QByteArray bytes;
    if (m_master < 0)
        return bytes;
    for (;;) {
        // The timeout of 0 only asks whether bytes are there, so the read below has something to
        // fetch and doesn't wait for more.
        pollfd ready { m_master, POLLIN, 0 };
        const int polled = ::poll(&ready, 1, 0);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0 || !(ready.revents & POLLIN))
            return bytes;
        char chunk[4096];
        const ssize_t got = ::read(m_master, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return bytes;
        bytes.append(chunk, int(got));
    }
}

void PseudoTerminal::closeMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    // Keeps the destructor from closing the number again, which may belong to another file by
    // then.
    m_master = -1;
}

int PseudoTerminal::unreadBytes() const
{
    int pending = 0;
    // The answer -1 keeps an unknown count apart from 0, which means that all was read.
    if (m_slave < 0 || ::ioctl(m_slave, FIONREAD, &pending) != 0)
        return -1;
    return pending;
}

namespace {

// The B constants are codes and not rates on Linux, so they need a table. A speed that isn't
// listed gives 0.
int bitsPerSecond(speed_t speed)
{
    switch (speed) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 0;
    }
}

} // namespace

PseudoTerminal::LineSettings PseudoTerminal::lineSettings() const
{
    LineSettings settings;
    termios attributes {};
    if (m_slave < 0 || tcgetattr(m_slave, &attributes) != 0) {
        settings.baudRate = 0;
        return settings;
    }
    const int in = bitsPerSecond(cfgetispeed(&attributes));
    const int out = bitsPerSecond(cfgetospeed(&attributes));
    // -1 tells that the two directions run at different speeds; 0 stands for settings that can't
    // be read or a speed not in the table.
    settings.baudRate = in == out ? out : -1;
    switch (attributes.c_cflag & CSIZE) {
    case CS5: settings.dataBits = 5; break;
    case CS6: settings.dataBits = 6; break;
    case CS7: settings.dataBits = 7; break;
    default: settings.dataBits = 8; break;
    }
    // CMSPAR turns odd and even into mark and space, so it is tested before PARODD gets its usual
    // meaning.
    const bool odd = attributes.c_cflag & PARODD;
    if (!(attributes.c_cflag & PARENB))
        settings.parity = 'N';
    else if (attributes.c_cflag & CMSPAR)
        settings.parity = odd ? 'M' : 'S';
    else
        settings.parity = odd ? 'O' : 'E';
    settings.stopBits = (attributes.c_cflag & CSTOPB) ? 2 : 1;
    settings.hardwareFlowControl = attributes.c_cflag & CRTSCTS;
    settings.softwareFlowControl = (attributes.c_iflag & (IXON | IXOFF)) != 0;
    return settings;
}

int PseudoTerminal::slaveDescriptors() const
{
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    int count = 0;
    // QDir::System is needed because a terminal is a device file, which QDir leaves out otherwise.
    // The count includes this object's own m_slave.
    for (const QFileInfo &entry : descriptors.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.symLinkTarget() == m_slaveName)
            ++count;
    }
    return count;
}

} // namespace StationTest
