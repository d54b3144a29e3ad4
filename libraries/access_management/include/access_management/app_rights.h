#pragma once

#include <access_management/accessguard_global.h>

#include <QObject>
#include <QString>

#include <initializer_list>

// One constant as a read-only, constant QML property of type QString.
#define D_APP_RIGHTS_PROPERTY_(name)                                                                                   \
    Q_PROPERTY(QString name READ name##_property CONSTANT)                                                             \
    QString name##_property() const                                                                                    \
    {                                                                                                                  \
        return QString(name);                                                                                          \
    }

/*!
 * The single-letter rights of the station and the one-letter sequence
 * statuses.
 *
 * A role string is the concatenation of right letters (for example "ORTQ");
 * a request is granted when the logged user's role string holds "F" or any
 * one of the requested letters (AccessControlManager::isLoggedUserAllowed).
 * Letters are case-sensitive: lower-case letters are no rights. The same
 * letter means different things in the three families (T is a right and an
 * edit status, O a right and a production status); where a letter is used
 * says which family it belongs to.
 *
 * QML reaches the constants through the singleton "AppRights" of module
 * "App" 1.0, each one a constant QString property of the same name.
 */
class ACCESSGUARD_EXPORT AppRights : public QObject
{
    Q_OBJECT

    // Every constant is also a constant QString property of the same name.
    // User rights, in the order of their declaration below.
    D_APP_RIGHTS_PROPERTY_(C_usAccessOperation)
    D_APP_RIGHTS_PROPERTY_(C_usAccessResults)
    D_APP_RIGHTS_PROPERTY_(C_usAccessMaintenance)
    D_APP_RIGHTS_PROPERTY_(C_usAccessJobManager)
    D_APP_RIGHTS_PROPERTY_(C_usAccessWorkspace)
    D_APP_RIGHTS_PROPERTY_(C_usAccessConfig)
    D_APP_RIGHTS_PROPERTY_(C_usAccessGroupsConfig)
    D_APP_RIGHTS_PROPERTY_(C_usAccessParams)
    D_APP_RIGHTS_PROPERTY_(C_usAllowLogout)
    D_APP_RIGHTS_PROPERTY_(C_usSkipAbort)
    D_APP_RIGHTS_PROPERTY_(C_usContinue)
    D_APP_RIGHTS_PROPERTY_(C_usRework)
    D_APP_RIGHTS_PROPERTY_(C_usToolsConfig)
    D_APP_RIGHTS_PROPERTY_(C_usQuitApplication)
    D_APP_RIGHTS_PROPERTY_(C_usDeleteResults)
    D_APP_RIGHTS_PROPERTY_(C_usDeleteFiles)
    D_APP_RIGHTS_PROPERTY_(C_usFullAccess)
    D_APP_RIGHTS_PROPERTY_(C_usNoRestriction)
    // Sequence statuses.
    D_APP_RIGHTS_PROPERTY_(C_sequenceEditStatusTest)
    D_APP_RIGHTS_PROPERTY_(C_sequenceEditStatusActive)
    D_APP_RIGHTS_PROPERTY_(C_sequenceEditStatusControl)
    D_APP_RIGHTS_PROPERTY_(C_sequenceEditStatusInactive)
    D_APP_RIGHTS_PROPERTY_(C_sequenceProdStatusPending)
    D_APP_RIGHTS_PROPERTY_(C_sequenceProdStatusDoneOk)
    D_APP_RIGHTS_PROPERTY_(C_sequenceProdStatusDoneKo)

public:
    explicit AppRights(QObject *parent = nullptr);

    static const QChar C_usAccessOperation;    //!< "O": the production page
    static const QChar C_usAccessResults;      //!< "R": the results page, files in synchronisation error
    static const QChar C_usAccessMaintenance;  //!< "M": the maintenance page
    static const QChar C_usAccessJobManager;   //!< "J": the sequence editor; test and control edit statuses
    static const QChar C_usAccessWorkspace;    //!< "W": device configuration, the workplace page
    static const QChar C_usAccessConfig;       //!< "C": the configuration pages
    static const QChar C_usAccessGroupsConfig; //!< "G": the user-groups page
    static const QChar C_usAccessParams;       //!< "P": parameter pages such as report templates
    static const QChar C_usAllowLogout;        //!< "L": the logout button and automatic logout
    static const QChar C_usSkipAbort;          //!< "S": skip and stop in production
    static const QChar C_usContinue;           //!< "N": continue
    static const QChar C_usRework;             //!< "Z": step rework
    static const QChar C_usToolsConfig;        //!< "T": maintenance pages, report templates page
    static const QChar C_usQuitApplication;    //!< "Q": quitting the application
    static const QChar C_usDeleteResults;      //!< "E": deleting results and reports
    static const QChar C_usDeleteFiles;        //!< "D": deleting files in the file browser
    static const QChar C_usFullAccess;         //!< "F": grants every request
    static const QChar C_usNoRestriction;      //!< "-": a page anyone may open

    static const QString C_sequenceEditStatusTest;     //!< "T"
    static const QString C_sequenceEditStatusActive;   //!< "V"
    static const QString C_sequenceEditStatusControl;  //!< "C"
    static const QString C_sequenceEditStatusInactive; //!< "D"
    static const QString C_sequenceProdStatusPending;  //!< "P"
    static const QString C_sequenceProdStatusDoneOk;   //!< "O"
    static const QString C_sequenceProdStatusDoneKo;   //!< "K"

    /*!
     * The given strings joined in the given order, nothing removed or
     * reordered: groupRights({"W", "C", "P", "T"}) is "WCPT", an empty list
     * gives an empty string.
     */
    static QString groupRights(std::initializer_list<QString> rights);
};
