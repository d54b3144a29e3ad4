/*
 * Edits the maintenance data of a tool's element record: serial number, validity date and days of
 * alert. A setter checks the record through hasElement, writes to it, then has store() keep the
 * same value under its key and notify. The kept values are the edits to hand over later, and
 * resetBackend drops them together with the hold on the record.
 */
#include <tool_panel/be_tool_maintenance_backend.h>

#include <utilities/logging/d_utilities_log.h>

namespace ToolPanel {

const QString BeToolMaintenanceBackend::c_serialNumberKey = QStringLiteral("serialNumber");
const QString BeToolMaintenanceBackend::c_validityDateKey = QStringLiteral("validityDate");
const QString BeToolMaintenanceBackend::c_alertBeforeExpirationKey = QStringLiteral("alertBeforeExpiration");

BeToolMaintenanceBackend::BeToolMaintenanceBackend(const QString &moduleName, const QString &className,
                                                   const char *permanentTextId, QObject *parent)
    : DAbstractPluginBackend(moduleName, parent)
    , m_className(className)
    , m_permanentTextId(permanentTextId)
{
}

BeToolMaintenanceBackend::~BeToolMaintenanceBackend() = default;

QString BeToolMaintenanceBackend::serialNumber() const
{
    return element ? element->serialNumber() : QString();
}

// Gives the stored text unparsed. An empty one is shown as the translated permanent text, if the
// tool has one; without a record the result is empty.
QString BeToolMaintenanceBackend::validity() const
{
    if (!element)
        return QString();
    const QString validityDate = element->validityDate();
    if (!validityDate.isEmpty() || m_permanentTextId.isEmpty())
        return validityDate;
    return qtTrId(m_permanentTextId.constData());
}

int BeToolMaintenanceBackend::daysBeforeExpiration() const
{
    return element ? element->stbExpiredDelay() : 0;
}

// No record counts as permanent, just as an empty date does.
bool BeToolMaintenanceBackend::isPermanent() const
{
    return !element || element->validityDate().isEmpty();
}

bool BeToolMaintenanceBackend::hasElement(const char *operation)
{
    if (element)
        return true;
    if (m_operationLogLines)
        D_LOG(critical) << qUtf8Printable(m_className + QStringLiteral("::") + QLatin1String(operation)
                                          + QStringLiteral(": null element"));
    else
        D_LOG(critical) << "ERROR: Failure to get element pointer";
    return false;
}

// One value is kept per key, so setting "A" then "B" leaves "B". The notification goes out even
// when the value is the same as before.
void BeToolMaintenanceBackend::store(const QString &key, const QVariant &value)
{
    m_modifiedParameters.insert(key, value);
    maintenanceDataChanged();
}

void BeToolMaintenanceBackend::setSerialNumber(const QString &serialNumber)
{
    if (!hasElement("setSerialNumber"))
        return;
    // The record is written before store() notifies, so whoever reads back on the notification
    // gets the new value.
    element->setSerialNumber(serialNumber);
    store(c_serialNumberKey, serialNumber);
}

void BeToolMaintenanceBackend::setDaysBeforeExpiration(int daysBeforeExpiration)
{
    if (!hasElement("setDaysBeforeExpiration"))
        return;
    // No range is applied here: 400 is stored as 400.
    element->setStbExpiredDelay(daysBeforeExpiration);
    store(c_alertBeforeExpirationKey, daysBeforeExpiration);
}

void BeToolMaintenanceBackend::setValidityDate(const QDate &validityDate, bool isPermanent)
{
    if (!hasElement("setValidityDate"))
        return;
    // An invalid date would turn into an empty text, which isPermanent() reads as permanent, so it
    // is refused before anything changes.
    if (!isPermanent && !validityDate.isValid()) {
        if (m_operationLogLines)
            D_LOG(critical) << qUtf8Printable(m_className
                                              + QStringLiteral("::setValidityDate: invalid date refused, the validity stays"))
                            << element->validityDate();
        else
            D_LOG(critical) << "ERROR: Invalid validity date refused, the validity stays" << element->validityDate();
        return;
    }
    // 31 January 2030 becomes "2030-01-31"; with isPermanent the date passed is ignored.
    const QString text = isPermanent ? QString() : validityDate.toString(Qt::ISODate);
    element->setValidityDate(text);
    store(c_validityDateKey, text);
}

void BeToolMaintenanceBackend::resetBackend()
{
    // Setters store nothing without a record, so a repeated reset has nothing to clear.
    if (!element)
        return;
    element.reset();
    releaseChannels();
    m_modifiedParameters.clear();
}

} // namespace ToolPanel
