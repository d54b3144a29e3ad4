#pragma once

#include "accessguard_global.h"

#include <QString>

/*!
 * The station settings of access control, provisioned with each station
 * and read once per process, at the first use (program start-up).
 *
 * They live in the INI file fileName() (QSettings' system scope:
 * "/etc/xdg/station/access_control.ini" on Debian), readable by the
 * station's account only:
 *
 * \code
 * [accessControl]
 * userGroupSet=default          ; default, ravik or brenmor (any letter case)
 * defaultAdminName=........     ; the default administrator's reserved name
 * \endcode
 *
 * The reserved name has no built-in value: when it is missing or empty the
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

    //! Reads the settings of the INI file \a filePath; a missing file gives the defaults.
    static AccessControlSettings readFile(const QString &filePath);

    //! The station's settings: the station file, read at the first call.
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
