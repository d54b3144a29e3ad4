#include <sequencer/run/d_gui_field.h>

#include <sequencer/run/d_gui_tool.h>

#include <utilities/logging/d_utilities_log.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Stores a non-empty text in \a member.
bool storeText(QString &member, const QVariant &value, bool &changed)
{
    const QString text = value.toString();
    if (text.isEmpty())
        return false;
    if (text != member) {
        member = text;
        changed = true;
    }
    return true;
}

// Stores a valid value's boolean conversion in \a member.
bool storeBool(bool &member, const QVariant &value, bool &changed)
{
    if (!value.isValid())
        return false;
    const bool flag = value.toBool();
    if (flag != member) {
        member = flag;
        changed = true;
    }
    return true;
}

} // namespace

const QHash<QString, DGuiField::Setter> &DGuiField::setters()
{
    static const QHash<QString, Setter> table {
        { QStringLiteral("current"), &DGuiField::setCurrent },
        { QStringLiteral("fieldId"), &DGuiField::setFieldId },
        { QStringLiteral("grouped"), &DGuiField::setGrouped },
        { QStringLiteral("label"), &DGuiField::setLabel },
        { QStringLiteral("proximity"), &DGuiField::setProximity },
        { QStringLiteral("target"), &DGuiField::setTarget },
        { QStringLiteral("visible"), &DGuiField::setVisible },
    };
    return table;
}

const QHash<QString, DGuiField::EnProximityValues> &DGuiField::proximities()
{
    static const QHash<QString, EnProximityValues> table {
        { QStringLiteral("na"), CePvNA },
        { QStringLiteral("out"), CePvOut },
        { QStringLiteral("near"), CePvNear },
        { QStringLiteral("in"), CePvIn },
    };
    return table;
}

DGuiField::DGuiField(const QVariantMap &definition, int index, QObject *parent)
    : QObject(parent)
    , m_index(index)
{
    if (definition.isEmpty())
        return;

    bool allAccepted = true;
    for (auto it = definition.constBegin(); it != definition.constEnd(); ++it) {
        const QVariant value = it.value().isValid() ? it.value() : QVariant(QStringLiteral("-"));
        bool changed = false;
        if (!updateField(it.key(), value, &changed))
            allAccepted = false;
    }
    if (!allAccepted) {
        const QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(definition)).toJson(QJsonDocument::Compact);
        D_LOG(critical).noquote() << "ERROR: Failure to get field properties :" << QString::fromUtf8(text);
        m_visible = false;
    }
}

QSharedPointer<DGuiField> DGuiField::create(const QVariantMap &definition, int index, DGuiTool *tool)
{
    QSharedPointer<DGuiField> field(new DGuiField(definition, index, tool));
    if (tool)
        connect(field.data(), &DGuiField::sigFieldChanged, tool, &DGuiTool::fieldsChanged);
    return field;
}

bool DGuiField::updateField(const QString &key, const QVariant &value, bool *changed)
{
    const Setter setter = setters().value(key, nullptr);
    if (!setter) {
        if (changed)
            *changed = false;
        return false;
    }
    bool localChanged = false;
    const bool accepted = (this->*setter)(value, localChanged);
    if (changed)
        *changed = localChanged;
    else if (localChanged)
        emit sigFieldChanged();
    return accepted;
}

bool DGuiField::setCurrent(const QVariant &value, bool &changed)
{
    return storeText(m_current, value, changed);
}

bool DGuiField::setFieldId(const QVariant &value, bool &changed)
{
    return storeText(m_fieldId, value, changed);
}

bool DGuiField::setGrouped(const QVariant &value, bool &changed)
{
    return storeBool(m_grouped, value, changed);
}

bool DGuiField::setLabel(const QVariant &value, bool &changed)
{
    return storeText(m_label, value, changed);
}

bool DGuiField::setProximity(const QVariant &value, bool &changed)
{
    const auto it = proximities().constFind(value.toString());
    if (it == proximities().constEnd())
        return false;
    if (it.value() != m_proximity) {
        m_proximity = it.value();
        changed = true;
    }
    return true;
}

bool DGuiField::setTarget(const QVariant &value, bool &changed)
{
    return storeText(m_target, value, changed);
}

bool DGuiField::setVisible(const QVariant &value, bool &changed)
{
    return storeBool(m_visible, value, changed);
}
