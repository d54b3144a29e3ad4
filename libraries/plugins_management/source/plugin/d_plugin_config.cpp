#include <plugins_management/plugin/d_plugin_config.h>

DPluginConfig::DPluginConfig(QObject *parent)
    : QObject(parent)
{
}

DPluginConfig::~DPluginConfig() = default;

bool DPluginConfig::initWithJson(const QJsonObject &json)
{
    m_parameters.clear();
    for (auto it = json.constBegin(); it != json.constEnd(); ++it)
        m_parameters.insert(it.key(), DPluginParameter::fromJson(it.value()));
    return true;
}

bool DPluginConfig::updateWithJson(const QJsonObject &json)
{
    if (!json.contains(QLatin1String("plgId")))
        return false;
    const QString ownPluginId = getValue(QStringLiteral("plgId"), QJsonValue()).toString();
    if (json.value(QLatin1String("plgId")).toString() != ownPluginId)
        return false;

    bool result = true;
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        const auto existing = m_parameters.constFind(it.key());
        // A refused key does not stop the keys after it.
        if (existing == m_parameters.constEnd())
            m_parameters.insert(it.key(), DPluginParameter::fromJson(it.value()));
        else
            result = existing.value()->updateFromJson(it.value()) && result;
    }
    return result;
}

QStringList DPluginConfig::keyPath(const QString &dottedKey)
{
    // "" is one empty part, not none.
    return dottedKey.split(QLatin1Char('.'), Qt::KeepEmptyParts);
}

QJsonValue DPluginConfig::getValue(const QStringList &path, bool &found) const
{
    found = false;
    if (path.isEmpty())
        return QJsonValue();
    const QString key = path.constFirst();
    const auto it = m_parameters.constFind(key);
    if (it == m_parameters.constEnd())
        return QJsonValue();
    if (path.size() == 1) {
        found = true;
        return it.value()->toJson(true);
    }
    return it.value()->getValue(path.mid(1), found);
}

QJsonValue DPluginConfig::getValue(const QString &key, const QJsonValue &defaultValue) const
{
    bool found = false;
    const QJsonValue value = getValue(keyPath(key), found);
    return found ? value : defaultValue;
}

QJsonValue DPluginConfig::recordOf(const QString &key) const
{
    const auto it = m_parameters.constFind(key);
    if (it == m_parameters.constEnd() || !it.value())
        return QJsonValue();
    return it.value()->toJson(DPluginParameter::JsonForm::Record);
}

bool DPluginConfig::setValue(const QStringList &path, const QJsonValue &json)
{
    if (path.isEmpty())
        return false;
    const QString key = path.constFirst();
    const auto it = m_parameters.constFind(key);
    if (it != m_parameters.constEnd())
        return it.value()->updateFromJson(json);
    m_parameters.insert(key, DPluginParameter::fromJson(json));
    return true;
}

bool DPluginConfig::setValue(const QString &key, const QJsonValue &json)
{
    return setValue(keyPath(key), json);
}

bool DPluginConfig::setValueId(const QString &key, const QJsonValue &json)
{
    const auto it = m_parameters.constFind(key);
    return it != m_parameters.constEnd() && it.value()->setValueId(json);
}

QVariantMap DPluginConfig::getPlgnPrms() const
{
    QVariantMap result;
    for (auto it = m_parameters.constBegin(); it != m_parameters.constEnd(); ++it)
        result.insert(it.key(), it.value()->toVariant());
    return result;
}

QJsonValue DPluginConfig::toJson(bool compact) const
{
    QJsonObject result;
    for (auto it = m_parameters.constBegin(); it != m_parameters.constEnd(); ++it)
        result.insert(it.key(), it.value()->toJson(compact));
    return result;
}

void DPluginConfig::clear()
{
    m_parameters.clear();
}

OLM_DPluginParameter *DPluginConfig::getOLMDPP(const QString &key) const
{
    const auto it = m_parameters.constFind(key);
    return it == m_parameters.constEnd() ? nullptr : it.value()->getList().data();
}

OLM_DPluginParameter *DPluginConfig::getChannelsOLMDPP() const
{
    return getOLMDPP(QStringLiteral("channels"));
}

OLM_DPluginParameter *DPluginConfig::getParametersOLMDPP() const
{
    return getOLMDPP(QStringLiteral("parameters"));
}

OLM_DPluginParameter *DPluginConfig::getPresetsOLMDPP() const
{
    return getOLMDPP(QStringLiteral("presets"));
}

pDPluginParameter DPluginConfig::getParameter(const QString &key) const
{
    return m_parameters.value(key);
}

QStringList DPluginConfig::keys() const
{
    return m_parameters.keys();
}
