#pragma once

#include <utilities/utilslib_global.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

/*!
 * Everything a network-share manager asks of the operating system, in one
 * place: the CIFS mount and lazy unmount commands, the ping program, the
 * mount table and whether the station has a usable network.
 *
 * Commands are argument lists, first the program: they are run through
 * DProcessRunner, never through a shell, and their programs are looked up
 * on PATH when they start, which is where tests put their fakes. The mount
 * table is the one of d_mount_table.h (setMountTablePath() redirects it).
 *
 * The settings are process-wide and may be read from any thread.
 */
class UTILSLIB_EXPORT NetworkShareSystem
{
public:
    //! One network interface as the usable-network rule sees it.
    struct InterfaceRecord
    {
        bool up = false;
        bool loopback = false;
        //! The interface's IPv4 addresses in dotted decimal text.
        QStringList ipv4Addresses;
    };

    /*!
     * The default of excludedLocalAddress(): the unspecified address, which
     * an interface shows while it has no address of its own. A station with
     * a fixed internal link (to a panel or a power board, say) that never
     * reaches a file server sets its address instead.
     */
    static constexpr char DefaultExcludedLocalAddress[] = "0.0.0.0";

    /*!
     * The mount of the share \a sharePath of \a address on \a mountPoint, the
     * account read from \a credentialsPath:
     * "mount -t cifs //address/sharePath mountPoint -o credentials=<path>".
     * No secret is ever part of the command.
     */
    static QStringList mountCommand(const QString &address, const QString &sharePath, const QString &mountPoint,
                                    const QString &credentialsPath);

    //! The lazy unmount of \a mountPoint: "umount -l mountPoint".
    static QStringList umountCommand(const QString &mountPoint);

    //! The ping program; it is run with "-c", "1" and the host, under LC_ALL=C.
    static QString pingProgram();

    //! Whether \a path is an active mount point of the mount table.
    static bool isActiveMountPoint(const QString &path);

    /*!
     * Whether the station has a usable network: checkNetworkInterface() over
     * the system's interfaces, unless setUsableNetworkOverride() answers.
     */
    static bool usableNetwork();

    /*!
     * The usable-network rule: true when an interface that is up and not a
     * loopback has an IPv4 address other than \a excludedLocalAddress. The
     * interfaces are taken in the order given.
     */
    static bool checkNetworkInterface(const QList<InterfaceRecord> &interfaces, const QString &excludedLocalAddress);

    //! The system's interfaces, in the order the system lists them.
    static QList<InterfaceRecord> systemInterfaces();

    //! The one IPv4 address that does not make an interface usable.
    static QString excludedLocalAddress();
    //! Sets excludedLocalAddress(); an empty text restores DefaultExcludedLocalAddress.
    static void setExcludedLocalAddress(const QString &address);

    //! Makes usableNetwork() answer through \a answer; an empty function restores the system's answer.
    static void setUsableNetworkOverride(std::function<bool()> answer);

    /*!
     * Whether \a host may be handed to a command as a host name: not empty,
     * not starting with "-" (it would be read as an option), and free of
     * white space and control characters.
     */
    static bool isValidHost(const QString &host);

    //! Whether \a sharePath may name a share: not empty, not starting with "-", no control characters.
    static bool isValidSharePath(const QString &sharePath);

    //! Whether \a mountPoint may be mounted on: an absolute path without control characters.
    static bool isValidMountPoint(const QString &mountPoint);

    /*!
     * Whether \a field may be written as one line of a credentials file: it
     * holds no line break (CR or LF) and no NUL, which would end or add a line.
     */
    static bool isValidAccountField(const QString &field);
};
