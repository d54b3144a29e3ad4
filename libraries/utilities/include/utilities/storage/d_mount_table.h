#pragma once

#include <utilities/utilslib_global.h>

#include <QString>
#include <QVector>

#include <optional>

/*!
 * \file
 * Reading the system's mount table.
 *
 * The table is a text file in the form of /proc/mounts: one mount a line,
 * fields separated by blanks (source, mount point, type, options, ...),
 * with blanks, tabs, line feeds and back-slashes in a field written as the
 * octal escapes "\040", "\011", "\012" and "\134".
 */

//! The system's mount table, read unless setMountTablePath() names another file.
inline constexpr char DefaultMountTablePath[] = "/proc/mounts";

/*!
 * One mount of the table, its fields decoded. A CIFS share appears with the
 * source "//server/share" and the type "cifs", "smb3" or "smbfs".
 */
struct UTILSLIB_EXPORT DMountEntry
{
    //! What is mounted: a device, "//server/share", "tmpfs", ...
    QString source;
    //! Where it is mounted: an absolute, cleaned path.
    QString mountPoint;
    //! The file-system type, such as "ext4" or "cifs".
    QString type;

    //! Whether the mount is a Windows (SMB) share: the types "cifs", "smb3" and "smbfs".
    bool isSmbShare() const;
    //! Whether the files live on another machine: an SMB share, "nfs", "nfs4" or "fuse.sshfs".
    bool isNetworkMount() const;
    /*!
     * Whether \a absolutePath is the mount point or lies below it, cut at
     * path components ("/mnt/share2" is not below "/mnt/share"). The path is
     * compared as given: make it absolute and clean it first.
     */
    bool holds(const QString &absolutePath) const;
};

/*!
 * The mounts of the table, in the order it lists them (a later mount on the
 * same point covers the earlier one). Lines with fewer than three fields
 * are skipped.
 */
class UTILSLIB_EXPORT DMountTable
{
public:
    /*!
     * The table at mountTablePath(), read whole; no value when it cannot be
     * read (missing, a folder, no read right).
     */
    static std::optional<DMountTable> read();
    //! The table written in \a text, in the form of /proc/mounts.
    static DMountTable parse(const QByteArray &text);

    const QVector<DMountEntry> &entries() const { return m_entries; }

    /*!
     * The mount that holds \a absolutePath (see DMountEntry::holds()): the
     * one with the longest mount point, the later one of equal points. No
     * value when none holds it, as for a relative path.
     */
    std::optional<DMountEntry> mountHolding(const QString &absolutePath) const;

    //! The first SMB share (DMountEntry::isSmbShare()) whose source is \a source, ignoring case.
    std::optional<DMountEntry> smbShareWithSource(const QString &source) const;

private:
    QVector<DMountEntry> m_entries;
};

/*!
 * Whether \a path is the mount point of an entry of the mount table. The
 * path is compared in its absolute, cleaned form (a relative path is taken
 * from the current folder; no doubled separators, no "." or ".." parts, no
 * trailing separator). False for an empty path and when the table cannot
 * be read.
 */
UTILSLIB_EXPORT bool isActiveMountPoint(const QString &path);

//! The mount table that DMountTable::read() and isActiveMountPoint() read.
UTILSLIB_EXPORT QString mountTablePath();

//! Makes the mount table readers read \a path; an empty path restores DefaultMountTablePath.
UTILSLIB_EXPORT void setMountTablePath(const QString &path);
