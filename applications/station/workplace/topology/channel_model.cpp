/*
 * Builds channel records, the longer constructor filling the fields straight through the
 * initialiser list, so sigChannelChanged is not emitted for them; the short one leaves the strings
 * null.
 */
#include <station/workplace/topology/channel_model.h>

ChannelModel::ChannelModel(QObject *parent)
    : QObject(parent)
{
}

ChannelModel::ChannelModel(const QString &id, const QString &role, const QString &name, const QString &type,
                           const QString &value, const QString &visibility, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_role(role)
    , m_name(name)
    , m_type(type)
    , m_value(value)
    , m_visibility(visibility)
{
}

void ChannelModel::registerClass()
{
    __qobjectsqmllist::registerQmlTypesOnce<ChannelModel, OLM_ChannelModel>();
}
