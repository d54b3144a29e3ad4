#include "station_bootstrap.h"

#include "access_control_manager.h"
#include "d_be_configuration.h"
#include "d_traces_manager.h"
#include "d_utilities_log.h"
#include "pre_configuration_management.h"

#include <QVariantMap>

namespace {

const QString c_maxLogFileSizeKey = QStringLiteral("maxLogFileSize");
const QString c_securityLogFilePathKey = QStringLiteral("securityLogFilePath");

} // namespace

StationBootstrap::StationBootstrap(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("StationBootstrap"));

    m_accessControl = AccessControlManager::getInstance(QStringLiteral("AccessControlManager"));
    if (!m_accessControl) {
        D_LOG(critical) << "ERROR: Failure to get accessControlManager object";
        return;
    }
    m_configuration = DBeConfiguration::initInstance(m_accessControl);
    if (!m_configuration) {
        D_LOG(critical) << "ERROR: Failure to get configuration object";
        return;
    }
    // The configuration is made without a parent; it ends with the start-up object.
    m_configuration->setParent(this);

    if (!PreConfiguration::isEditorOnly())
        startSecurityLogger();
}

StationBootstrap::~StationBootstrap() = default;

DBeConfiguration *StationBootstrap::configuration() const
{
    return m_configuration;
}

void StationBootstrap::startSecurityLogger()
{
    QVariantMap section = m_configuration->getLoggerSection();
    if (section.isEmpty())
        section = PreConfiguration::getData(QStringLiteral("logger")).toMap();
    // The size and the path always, an absent one as an invalid value,
    // which the security log replaces by its own default; the number of
    // kept copies only when the section sets it.
    QVariantMap settings {
        { c_maxLogFileSizeKey, section.value(c_maxLogFileSizeKey) },
        { c_securityLogFilePathKey, section.value(c_securityLogFilePathKey) },
    };
    if (section.contains(DTracesManager::c_securityBackupCountKey))
        settings.insert(DTracesManager::c_securityBackupCountKey, section.value(DTracesManager::c_securityBackupCountKey));

    // The trace manager asks the getters on the main thread only, and keeps
    // copies for the events of the other threads.
    const QPointer<AccessControlManager> accessControl = m_accessControl;
    const DTraceTextGetter userName = [accessControl] {
        return accessControl ? accessControl->getUserName() : QString();
    };
    const DTraceTextGetter userGroup = [accessControl] {
        return accessControl ? accessControl->getUserGroup() : QString();
    };
    initSecurityLogger(m_configuration->workplaceName(), userName, userGroup, settings);
    connect(m_accessControl, &AccessControlManager::sigCurrentLoggedUserChanged, &DTracesManager::instance(),
        &DTracesManager::refreshLoggedUser, Qt::UniqueConnection);
    m_securityLoggerStarted = true;
}
