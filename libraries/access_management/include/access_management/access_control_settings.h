#pragma once

#include <access_management/accessguard_global.h>

#include <QString>

/*!
 * The station settings of access control, provisioned with each station
 * and read once per process, at the first use (program start-up).
 *
 * They live in the INI file fileName() (QSettings' system scope:
 * "/etc/xdg/station/access_control.ini" on Debian), readable by the
 * station's account only. A station that was not provisioned keeps the
 * reserved name it made for itself on its first start
 * (DefaultAdminProvisioning) in its account's own file localFileName()
 * ("$XDG_CONFIG_HOME/station/access_control.ini"), read when the system
 * file gives no name:
 *
 * \code
 * [accessControl]
 * userGroupSet=default          ; default, ravik or brenmor (any letter case)
 * defaultAdminName=........     ; the default administrator's reserved name
 * \endcode
 *
 * The reserved name has no built-in value: when both files miss it the
 * station has no default administrator, and none is created or restored.
 * It is the one identifier that logs in with full access, so it is never
 * written to a log line; a missing key is reported by name only. A missing
 * or unknown group set selects the default set.
 */
class ACCESSGUARD_EXPORT AccessControlSettings
{
public:
    //! The built-in group sets a station may be provisioned with.
    enum GroupSet {
        DefaultGroupSet,
        RavikGroupSet,
        BrenmorGroupSet,
    };

    //! The settings group and keys of the station file.
    static const QString c_group;
    static const QString c_keyUserGroupSet;
    static const QString c_keyDefaultAdminName;

    //! Settings with the default group set and no reserved name.
    AccessControlSettings() = default;
    AccessControlSettings(GroupSet groupSet, const QString &defaultAdminName);

    //! The station file of the running program.
    static QString fileName();
    //! The station account's own file, used when fileName() gives no reserved name.
    static QString localFileName();

    //! Reads the settings of the INI file \a filePath; a missing file gives the defaults.
    static AccessControlSettings readFile(const QString &filePath);

    /*!
     * The settings of the system file \a systemFile, with the reserved name
     * of \a localFile when the system file has none (the group set too when
     * there is no system file).
     */
    static AccessControlSettings readFiles(const QString &systemFile, const QString &localFile);

    //! The station's settings: readFiles() of the station's two files, read at the first call.
    static const AccessControlSettings &station();

    /*!
     * Replaces the station's settings for the rest of the process, so that
     * tests choose the group set and the reserved name (or its absence)
     * without a file under /etc. Call it before the first use.
     */
    static void overrideStation(const AccessControlSettings &settings);

    GroupSet groupSet() const { return m_groupSet; }
    //! The reserved name, empty when the station has none.
    QString defaultAdminName() const { return m_defaultAdminName; }
    bool hasDefaultAdminName() const { return !m_defaultAdminName.isEmpty(); }

private:
    GroupSet m_groupSet = DefaultGroupSet;
    QString m_defaultAdminName;
};
