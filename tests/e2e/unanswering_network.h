#pragma once

#include <QString>
#include <QStringList>

namespace StationTest {

/*!
 * A network that stops answering, for a station program started through
 * launcher():
 *
 * - a name server that takes every question and never answers: the
 *   program's resolver file names it (30 s per question), so that a lookup
 *   of any name outside /etc/hosts hangs as it does when the plant's name
 *   server is gone;
 * - a share that never answers: deadFolder() is a filesystem (FUSE) whose
 *   server never replies, so that anything that looks into it (a stat, a
 *   listing, a read) waits, as on a network share whose server went away.
 *
 * Both exist only for the program: the launcher runs it in a mount
 * namespace of its own, where the resolver file and the dead folder are
 * mounted; the machine's own files and mounts are not touched, and both go
 * with the program. It needs root (port 53, the namespace, /dev/fuse);
 * isAvailable() says whether this machine allows it.
 */
class UnansweringNetwork
{
public:
    /*!
     * Makes the name server and the files in \a folder; see isValid(). The
     * dead share is mounted on \a deadFolder, made if missing ("dead-share"
     * in \a folder by default): a folder the program browses may lie on it.
     */
    explicit UnansweringNetwork(const QString &folder, const QString &deadFolder = QString());
    ~UnansweringNetwork();
    UnansweringNetwork(const UnansweringNetwork &) = delete;
    UnansweringNetwork &operator=(const UnansweringNetwork &) = delete;

    //! Whether this machine lets a test make it; \a why says what is missing.
    static bool isAvailable(QString *why);

    bool isValid() const { return m_socket >= 0; }
    //! The name server's address, somewhere in 127.0.0.0/8.
    QString nameServer() const { return m_address; }
    //! The folder that never answers, once the program runs.
    QString deadFolder() const { return m_deadFolder; }
    //! The launcher for ProcessStation::setLauncher().
    QStringList launcher() const;

private:
    int m_socket = -1;
    QString m_address;
    QString m_resolverFile;
    QString m_deadFolder;
    QString m_script;
};

} // namespace StationTest
