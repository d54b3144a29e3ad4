/*
 * Keeps a plug-in's configuration as a map from top-level key to a parameter object, which holds
 * the value and whatever is nested below it. initWithJson() starts the map afresh and
 * updateWithJson() lays further JSON over it, provided the JSON names the same plug-in. Dotted
 * keys are split into paths: the first part selects an entry here and the parameter object
 * resolves the rest on reading. Map entries may be null, so the methods that use an entry check
 * it, log it and carry on without it.
 */
#include "d_plugin_config.h"

#include "d_utilities_log.h"

namespace {

// A dotted key keeps its empty parts: "a..b" is a, "", b and "" is one empty part.
QStringList splitKey(const QString &key)
{
    return key.split(QLatin1Char('.'), Qt::KeepEmptyParts);
}

} // namespace

DPluginConfig::DPluginConfig(QObject *parent)
    : QObject(parent)
{
}

DPluginConfig::~DPluginConfig() = default;

bool DPluginConfig::initWithJson(const QJsonObject &json)
{
    // Entries of an earlier initialisation go first, so a repeated call replaces the configuration
    // instead of merging into it.
    m_parameters.clear();
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        pDPluginParameter parameter = DPluginParameter::fromJson(it.value());
        if (!parameter) {
            D_LOG(critical) << "DPluginConfig::initWithJson: failed to create parameter for key:" << it.key();
            continue;
        }
        m_parameters.insert(it.key(), parameter);
    }
    // A value that cannot become a parameter is logged and left out, and the remaining keys are
    // still loaded.
    return true;
}

bool DPluginConfig::updateWithJson(const QJsonObject &json)
{
    // A layer has to carry a "plgId" equal to the one already held. The identity must therefore be
    // loaded with initWithJson() before the first update: if "abc" is held, a layer with "abd" or
    // without the key changes nothing.
    if (!json.contains(QLatin1String("plgId")))
        return false;
    const QString ownPluginId = getValue(QStringLiteral("plgId"), QJsonValue()).toString();
    if (json.value(QLatin1String("plgId")).toString() != ownPluginId)
        return false;

    // The result tells whether the existing parameters took their new values. Keys skipped with a
    // log entry leave it as it is.
    bool result = true;
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        const auto existing = m_parameters.constFind(it.key());
        if (existing != m_parameters.constEnd()) {
            if (!existing.value()) {
                D_LOG(critical) << "DPluginConfig::updateWithJson: null parameter for key:" << it.key();
                continue;
            }
            // Every key is applied even after one was refused.
            result = existing.value()->updateFromJson(it.value()) && result;
            continue;
        }
        pDPluginParameter parameter = DPluginParameter::fromJson(it.value());
        if (!parameter) {
            D_LOG(critical) << "DPluginConfig::updateWithJson: failed to create parameter for key:" << it.key();
            continue;
        }
        m_parameters.insert(it.key(), parameter);
    }
    return result;
}

QJsonValue DPluginConfig::getValue(const QStringList &path, bool &found) const
{
    found = false;
    if (path.isEmpty())
        return QJsonValue();
    // For "a.b.c" the map is asked for "a", and that parameter is then asked for the path b, c. A
    // path of one part is answered here with the parameter's whole compact JSON.
    const QString key = path.constFirst();
    const auto it = m_parameters.constFind(key);
    if (it == m_parameters.constEnd())
        return QJsonValue();
    if (!it.value()) {
        D_LOG(critical) << "DPluginConfig::getValue: null parameter for key:" << key;
        return QJsonValue();
    }
    if (path.size() == 1) {
        found = true;
        return it.value()->toJson(true);
    }
    return it.value()->getValue(path.mid(1), found);
}

QJsonValue DPluginConfig::getValue(const QString &key, const QJsonValue &defaultValue) const
{
    // The flag separates a stored null from an absent key: a stored null is returned as it is, and
    // the default stands in for an absent key alone.
    bool found = false;
    const QJsonValue value = getValue(splitKey(key), found);
    return found ? value : defaultValue;
}

bool DPluginConfig::setValue(const QStringList &path, const QJsonValue &json)
{
    if (path.isEmpty())
        return false;
    const QString key = path.constFirst();
    const auto it = m_parameters.constFind(key);
    if (it != m_parameters.constEnd()) {
        if (!it.value()) {
            D_LOG(critical) << "DPluginConfig::setValue: null parameter for key:" << key;
            return false;
        }
        return it.value()->updateFromJson(json);
    }
    pDPluginParameter parameter = DPluginParameter::fromJson(json);
    if (!parameter) {
        D_LOG(critical) << "DPluginConfig::setValue: failed to create parameter for key:" << key;
        return false;
    }
    m_parameters.insert(key, parameter);
    return true;
}

bool DPluginConfig::setValue(const QString &key, const QJsonValue &json)
{
    return setValue(splitKey(key), json);
}

bool DPluginConfig::setValueId(const QString &key, const QJsonValue &json)
{
    // The key is looked up whole, without being split at its dots, so it has to be a top-level
    // key. An unknown key is refused and nothing is created for it.
    const auto it = m_parameters.constFind(key);
    if (it == m_parameters.constEnd())
        return false;
    if (!it.value()) {
        D_LOG(critical) << "DPluginConfig::setValueId: null parameter for key:" << key;
        return false;
    }
    return it.value()->setValueId(json);
}

QVariantMap DPluginConfig::getPlgnPrms() const
{
    QVariantMap result;
    for (auto it = m_parameters.constBegin(); it != m_parameters.constEnd(); ++it) {
        if (!it.value()) {
            D_LOG(critical) << "DPluginConfig::getPlgnPrms: null parameter for key:" << it.key();
            continue;
        }
        // The values are plain variants, the form in which DAbstractPlugin::runInit() merges them
        // into the parameters of its commands.
        result.insert(it.key(), it.value()->toVariant());
    }
    return result;
}

QJsonValue DPluginConfig::toJson(bool compact) const
{
    QJsonObject result;
    for (auto it = m_parameters.constBegin(); it != m_parameters.constEnd(); ++it) {
        if (!it.value()) {
            D_LOG(critical) << "DPluginConfig::toJson: null parameter for key:" << it.key();
            continue;
        }
        result.insert(it.key(), it.value()->toJson(compact));
    }
    return result;
}

void DPluginConfig::clear()
{
    m_parameters.clear();
}

OLM_DPluginParameter *DPluginConfig::getOLMDPP(const QString &key) const
{
    // Null means either that the key is absent or that its entry is null; callers have to check
    // before using the result.
    const auto it = m_parameters.constFind(key);
    if (it == m_parameters.constEnd())
        return nullptr;
    if (!it.value()) {
        D_LOG(critical) << "DPluginConfig::getOLMDPP: null parameter for key:" << key;
        return nullptr;
    }
    return it.value()->getList().data();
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
    // An absent key gives a null pointer and adds no entry to the map.
    return m_parameters.value(key);
}

QStringList DPluginConfig::keys() const
{
    return m_parameters.keys();
}
