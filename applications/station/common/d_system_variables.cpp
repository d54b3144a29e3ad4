/*
 * Registers the variable names in one model, offers that model through three sorted proxies and
 * fills the variables' tags in texts. staticValues() is the common source: refreshStaticValues()
 * copies its result into the model, while resolve() calls it directly and adds the clock values. A
 * resolved text therefore does not depend on how recent the models are. A change of configuration
 * reaches the models through onConfigurationChanged().
 */
#include <station/common/d_system_variables.h>

#include <configuration/d_be_configuration.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>
#include <station/common/i_application_information.h>
#include <station/common/system_variables_model.h>

#include <QDateTime>
#include <QHostInfo>
#include <QSortFilterProxyModel>

namespace {

// Each name serves both as a row of the model and as a key of the value maps, so both sides must
// use the same constant for a value to find its variable.
const QString c_workplaceName = QStringLiteral("WORKPLACE_NAME");
const QString c_prodLineName = QStringLiteral("PROD_LINE_NAME");
const QString c_halvoSerial = QStringLiteral("HALVO_SERIAL");
const QString c_halvoName = QStringLiteral("HALVO_NAME");
const QString c_hostName = QStringLiteral("HOSTNAME");
const QString c_appVersion = QStringLiteral("APP_VERSION");
const QString c_date = QStringLiteral("DATE");
const QString c_time = QStringLiteral("TIME");
const QString c_timeDate = QStringLiteral("TIMEDATE");

QSortFilterProxyModel *makeSortedProxy(SystemVariablesModel *source, QObject *parent)
{
    auto *proxy = new QSortFilterProxyModel(parent);
    proxy->setSourceModel(source);
    proxy->setSortRole(SystemVariablesModel::NameRole);
    proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    // One call is enough: the proxy sorts dynamically by default and keeps the order when the
    // source changes. Without it the rows would stay in source order.
    proxy->sort(0, Qt::AscendingOrder);
    return proxy;
}

QSortFilterProxyModel *makeCategoryProxy(
    SystemVariablesModel *source, DSystemVariables::Category category, QObject *parent)
{
    QSortFilterProxyModel *proxy = makeSortedProxy(source, parent);
    proxy->setFilterRole(SystemVariablesModel::CategoryRole);
    // The filter looks for the category's number within the role's text, "0" for Static. It is a
    // substring match, so it separates the categories only while their numbers have a single
    // digit; "0" would also accept a 10.
    proxy->setFilterFixedString(QString::number(category));
    return proxy;
}

} // namespace

DSystemVariables::DSystemVariables(QObject *application)
    : QObject(application)
    , m_application(application)
    , m_model(new SystemVariablesModel(this))
{
    if (!application)
        D_PLAIN_LOG(critical) << "DSystemVariables: null Application pointer";

    m_model->appendVariable(c_workplaceName, Static);
    m_model->appendVariable(c_prodLineName, Static);
    m_model->appendVariable(c_halvoSerial, Static);
    m_model->appendVariable(c_halvoName, Static);
    m_model->appendVariable(c_hostName, Static);
    m_model->appendVariable(c_appVersion, Static);
    m_model->appendVariable(c_date, Dynamic);
    m_model->appendVariable(c_time, Dynamic);
    m_model->appendVariable(c_timeDate, Dynamic);

    m_variables = makeSortedProxy(m_model, this);
    m_staticVariables = makeCategoryProxy(m_model, Static, this);
    m_editableVariables = makeCategoryProxy(m_model, Editable, this);

    // No configuration is bound yet, so this first pass gives no workplace or line name;
    // bindConfiguration() brings them.
    refreshStaticValues();
}

DSystemVariables::~DSystemVariables() = default;

void DSystemVariables::bindConfiguration(DBeConfiguration *configuration)
{
    if (configuration == m_configuration)
        return;
    // Without this the former configuration would go on triggering refreshes. One that has been
    // destroyed already reads as null here, and Qt has dropped its connection.
    if (m_configuration)
        disconnect(m_configuration, &DBeConfiguration::sigConfigurationChanged, this,
            &DSystemVariables::onConfigurationChanged);
    m_configuration = configuration;
    if (m_configuration)
        connect(m_configuration, &DBeConfiguration::sigConfigurationChanged, this,
            &DSystemVariables::onConfigurationChanged);
    refreshStaticValues();
}

QString DSystemVariables::resolve(const QString &text) const
{
    if (text.isEmpty())
        return text;
    QVariantMap values = staticValues();
    // One reading of the clock, so that {{DATE}} and {{TIME}} always agree.
    const QDateTime now = QDateTime::currentDateTime();
    values.insert(c_date, now.toString(QStringLiteral("yyyy-MM-dd")));
    values.insert(c_time, now.toString(QStringLiteral("HH:mm:ss")));
    // Holds no colon, unlike the TIME value: at 14:07:09 this text ends in 14-07-09, which a
    // Windows file name accepts.
    values.insert(c_timeDate, now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
    return replaceTagsInText(text, values);
}

void DSystemVariables::refreshStaticValues()
{
    // The model is updated before the signal, so a receiver connected directly already finds the
    // new values.
    m_model->setValues(staticValues());
    emit sigVariablesChanged();
}

void DSystemVariables::onConfigurationChanged()
{
    refreshStaticValues();
}

QVariantMap DSystemVariables::staticValues() const
{
    QVariantMap values;
    // A missing source adds no key at all instead of an empty text, since an empty value would
    // count as known and blank out the tag.
    if (m_configuration) {
        values.insert(c_workplaceName, m_configuration->workplaceName());
        values.insert(c_prodLineName, m_configuration->prodLineName());
    }
    // The cast gives null both for a destroyed application and for one without the interface, so
    // one test covers both.
    if (const auto *information = qobject_cast<IApplicationInformation *>(m_application.data())) {
        const QString serialNumber = information->getHalvoSerialNumber();
        values.insert(c_halvoSerial, serialNumber);
        values.insert(c_halvoName, serialNumber);
        values.insert(c_appVersion, information->version());
    }
    values.insert(c_hostName, QHostInfo::localHostName());
    return values;
}
