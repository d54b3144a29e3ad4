/*
 * Sets up surroundings in which name lookups and one folder hang instead of failing. The
 * constructor writes a resolver file and a launcher script, and binds a UDP socket to port 53 on a
 * loopback address without ever reading from it. The launcher command then starts a program that
 * sees that resolver file and a FUSE mount nobody serves. The object has to outlive the launched
 * program, because its destructor closes the socket and lookups would then be refused at once.
 */
#include "unanswering_network.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace StationTest {

namespace {

// Mounts the resolver file and the dead share in the launcher's own mount
// namespace, then becomes the station program. A child keeps the share's
// end, reading nothing, until the program ends; were it closed, the share
// would fail at once instead of hanging.
const char c_launcherScript[] = R"(import ctypes, os, signal, sys
resolver, dead, program = sys.argv[1], sys.argv[2], sys.argv[3:]
libc = ctypes.CDLL(None, use_errno=True)
def mount(source, target, kind, flags, data):
    if libc.mount(source.encode(), target.encode(), kind.encode() if kind else None, flags,
                  data.encode() if data else None) != 0:
        sys.stderr.write("cannot mount %s: %s\n" % (target, os.strerror(ctypes.get_errno())))
        sys.exit(97)
MS_BIND = 4096
mount(resolver, "/etc/resolv.conf", None, MS_BIND, None)
share = os.open("/dev/fuse", os.O_RDWR)
mount("unanswering", dead, "fuse", 0, "fd=%d,rootmode=40000,user_id=0,group_id=0" % share)
station = os.getpid()
if os.fork() == 0:
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG: goes with the program
    if os.getppid() != station:
        os._exit(0)
    null = os.open(os.devnull, os.O_RDWR)
    for stream in (0, 1, 2):
        os.dup2(null, stream)
    while True:
        signal.pause()
os.close(share)
os.execv(program[0], program)
)";

bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace

// A failed step returns early and leaves no socket open, yet the paths are already set, so
// launcher() returns a command even then.
UnansweringNetwork::UnansweringNetwork(const QString &folder, const QString &deadFolder)
{
    const QDir dir(folder);
    m_resolverFile = dir.filePath(QStringLiteral("resolv.conf"));
    m_deadFolder = deadFolder.isEmpty() ? dir.filePath(QStringLiteral("dead-share")) : deadFolder;
    m_script = dir.filePath(QStringLiteral("unanswering_launcher.py"));
    if (!QDir().mkpath(folder) || !QDir().mkpath(m_deadFolder) || !writeText(m_script, c_launcherScript))
        return;

    // A free address of the loopback network: other tests may hold one.
    for (int attempt = 0; attempt < 20 && m_socket < 0; ++attempt) {
        const quint32 host = (127u << 24) | (QRandomGenerator::global()->bounded(1u, 250u) << 16)
            | (QRandomGenerator::global()->bounded(1u, 250u) << 8) | QRandomGenerator::global()->bounded(2u, 250u);
        // Close-on-exec keeps started programs from inheriting the descriptor and holding the port
        // after this object is gone.
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // Another address would not help here, so this ends the search, while a failed bind only
        // moves on to the next draw.
        if (fd < 0)
            return;
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(53);
        address.sin_addr.s_addr = htonl(host);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
        m_address = QString::fromLatin1(text);
        m_socket = fd;
    }
    if (m_socket < 0)
        return;
    // One attempt of 30 s per question: longer than any stop may take.
    if (!writeText(m_resolverFile,
            QByteArrayLiteral("nameserver ") + m_address.toLatin1() + QByteArrayLiteral("\noptions timeout:30 attempts:1\n"))) {
        ::close(m_socket);
        // Marks the setup as failed and keeps the destructor from closing the descriptor twice.
        m_socket = -1;
    }
}

UnansweringNetwork::~UnansweringNetwork()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

// Writes the reason to why only when returning false; the pointer must not be null.
bool UnansweringNetwork::isAvailable(QString *why)
{
    if (::geteuid() != 0) {
        *why = QStringLiteral("needs root: port 53, a mount namespace and /dev/fuse");
        return false;
    }
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        *why = QStringLiteral("/dev/fuse is missing");
        return false;
    }
    // Tries a real mount namespace around a harmless command, since even root may be denied one,
    // for instance in a container.
    QProcess unshare;
    unshare.start(QStringLiteral("unshare"), { QStringLiteral("--mount"), QStringLiteral("true") });
    if (!unshare.waitForFinished(10000) || unshare.exitStatus() != QProcess::NormalExit || unshare.exitCode() != 0) {
        *why = QStringLiteral("no mount namespace: ") + QString::fromLocal8Bit(unshare.readAllStandardError());
        return false;
    }
    return true;
}

// The caller appends the program and its arguments. The program needs a path, as execv does not
// search PATH, and the order here must match the script's sys.argv.
QStringList UnansweringNetwork::launcher() const
{
    return { QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("--"), QStringLiteral("python3"),
        m_script, m_resolverFile, m_deadFolder };
}

} // namespace StationTest
