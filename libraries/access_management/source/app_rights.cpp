/*
 * Defines the one-letter rights and the sequence statuses, and joins rights into the roles text a
 * group carries. A right is tested by looking for its letter in that text.
 */
#include <access_management/app_rights.h>

// Each right needs a letter of its own: two rights sharing one could not be told apart in a roles
// text.
const QChar AppRights::C_usAccessOperation = QLatin1Char('O');
const QChar AppRights::C_usAccessResults = QLatin1Char('R');
const QChar AppRights::C_usAccessMaintenance = QLatin1Char('M');
const QChar AppRights::C_usAccessJobManager = QLatin1Char('J');
const QChar AppRights::C_usAccessWorkspace = QLatin1Char('W');
const QChar AppRights::C_usAccessConfig = QLatin1Char('C');
const QChar AppRights::C_usAccessGroupsConfig = QLatin1Char('G');
const QChar AppRights::C_usAccessParams = QLatin1Char('P');
const QChar AppRights::C_usAllowLogout = QLatin1Char('L');
const QChar AppRights::C_usSkipAbort = QLatin1Char('S');
const QChar AppRights::C_usContinue = QLatin1Char('N');
const QChar AppRights::C_usRework = QLatin1Char('Z');
const QChar AppRights::C_usToolsConfig = QLatin1Char('T');
const QChar AppRights::C_usQuitApplication = QLatin1Char('Q');
const QChar AppRights::C_usDeleteResults = QLatin1Char('E');
const QChar AppRights::C_usDeleteFiles = QLatin1Char('D');
// AccessControlManager looks for this letter before any other, so a group with "F" alone passes
// its rights tests without listing the rest.
const QChar AppRights::C_usFullAccess = QLatin1Char('F');
const QChar AppRights::C_usNoRestriction = QLatin1Char('-');

// Statuses are a separate alphabet that reuses letters of the rights: "C" is the control status
// here and the configuration right above, so the two kinds must not be mixed in one text.
const QString AppRights::C_sequenceEditStatusTest = QStringLiteral("T");
const QString AppRights::C_sequenceEditStatusActive = QStringLiteral("V");
const QString AppRights::C_sequenceEditStatusControl = QStringLiteral("C");
const QString AppRights::C_sequenceEditStatusInactive = QStringLiteral("D");
const QString AppRights::C_sequenceProdStatusPending = QStringLiteral("P");
const QString AppRights::C_sequenceProdStatusDoneOk = QStringLiteral("O");
const QString AppRights::C_sequenceProdStatusDoneKo = QStringLiteral("K");

AppRights::AppRights(QObject *parent)
    : QObject(parent)
{
}

// Letters are joined in the order given, with duplicates kept: O, R and Q give "ORQ". An empty
// list gives an empty text, a group with no rights.
QString AppRights::groupRights(std::initializer_list<QString> rights)
{
    QString roles;
    for (const QString &right : rights)
        roles += right;
    return roles;
}
