/*
 * Turns a key/value description of one action into an object with its own id, label, status and
 * retry count, and keeps the whole map as parameters. The constructor copies the values out of the
 * map once; after that, fields and map change independently, so setStatus() leaves the "status"
 * parameter as it was. Changes to label, display info, status and parameters share one signal,
 * sigStatusChanged, while the retry setters emit nothing.
 */
#include <sequencer/run/action.h>

#include <utilities/logging/d_utilities_log.h>

#include <QHash>

Action::Action(const QVariantMap &action)
    : QObject(nullptr)
    , m_id(action.value(QStringLiteral("id")).toString())
    , m_label(action.value(QStringLiteral("label")).toString())
    , m_parameters(action)
    , m_status(statusFromText(action.value(QStringLiteral("status")).toString()))
    , m_retries(action.value(QStringLiteral("retries"), 0).toInt())
{
}

Action::Status Action::statusFromText(const QString &text)
{
    static const QHash<QString, Status> statuses {
        { QStringLiteral("FAILED"), ACTION_FAILURE },
        { QStringLiteral("NOK"), ACTION_FAILURE },
        { QStringLiteral("OK"), ACTION_SUCCESS },
        { QStringLiteral("DONE"), ACTION_SUCCESS },
        { QStringLiteral("SKIP"), ACTION_SKIPPED },
        { QStringLiteral("PENDING"), ACTION_NOT_STARTED },
        { QStringLiteral("IN_PROGRESS"), ACTION_RUNNING },
    };
    // Matching is exact and case-sensitive: "OK" gives ACTION_SUCCESS, but "ok", like an absent
    // status, ends as ACTION_NOT_STARTED.
    return statuses.value(text, ACTION_NOT_STARTED);
}

QString Action::id() const
{
    return m_id;
}

const QString &Action::getLabel() const
{
    return m_label;
}

void Action::setLabel(const QString &label)
{
    m_label = label;
    emit sigStatusChanged();
}

QString Action::getDisplayInfo() const
{
    return m_displayInfo;
}

void Action::setDisplayInfo(const QString &displayInfo)
{
    m_displayInfo = displayInfo;
    emit sigStatusChanged();
}

Action::Status Action::getStatus() const
{
    return m_status;
}

void Action::setStatus(Status status)
{
    m_status = status;
    emit sigStatusChanged();
}

int Action::getRetries() const
{
    return m_retries;
}

void Action::setRetries(int retries)
{
    m_retries = retries;
}

bool Action::getRetryMode() const
{
    return m_retryMode;
}

void Action::setRetryMode(bool retryMode)
{
    m_retryMode = retryMode;
}

QVariantMap Action::getParameters() const
{
    return m_parameters;
}

QVariant Action::getParameter(const QString &key) const
{
    return m_parameters.value(key);
}

bool Action::containsParameter(const QString &key) const
{
    return m_parameters.contains(key);
}

// An empty key is logged and dropped without a signal. An existing key is overwritten, and
// listeners are told even when the value is equal.
void Action::setParameter(const QString &key, const QVariant &value)
{
    if (key.isEmpty()) {
        D_LOG(critical) << "ERROR: parameters key is empty";
        return;
    }
    m_parameters.insert(key, value);
    emit sigStatusChanged();
}
