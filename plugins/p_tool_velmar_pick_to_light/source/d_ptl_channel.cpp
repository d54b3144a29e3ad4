/*
 * Holds one position's state for QML and turns loosely typed input into it. create fills the id
 * and name from a channel entry; the channel ids, label and light state are left to later setter
 * calls. The id, name and label setters signal real changes only, while setEnableStatus and an
 * accepted setValue signal each time.
 */
#include "d_ptl_channel.h"

#include "d_ptl_channels.h"

namespace PickToLightTool {

DPtlChannel::DPtlChannel(QObject *parent)
    : DObject(QStringLiteral("DPtlChannel"), parent)
{
}

QSharedPointer<DPtlChannel> DPtlChannel::create(const QVariantMap &entry)
{
    if (entry.isEmpty())
        return {};
    auto channel = QSharedPointer<DPtlChannel>::create();
    QString position;
    QString suffix;
    // "X1.EN" and "X1.ST" both give the id "X1", so the two entries of one position yield equal
    // ids.
    channel->setId(DPtlChannels::splitId(entry.value(QStringLiteral("id")).toString(), &position, &suffix) ? position
                                                                                                      : QString());
    channel->setName(entry.value(QStringLiteral("name")).toString());
    return channel;
}

void DPtlChannel::setId(const QString &id)
{
    if (m_id == id)
        return;
    m_id = id;
    emit idChanged();
}

void DPtlChannel::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

void DPtlChannel::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    emit labelChanged();
}

void DPtlChannel::setEnChannel(const QString &channel)
{
    m_enChannel = channel;
}

void DPtlChannel::setStChannel(const QString &channel)
{
    m_stChannel = channel;
}

void DPtlChannel::setEnableStatus(bool enableStatus)
{
    m_enableStatus = enableStatus;
    emit enStatusChanged();
}

bool DPtlChannel::setValue(const QVariant &value)
{
    // Text is kept out of the list branch, so that "1" is tried as a number below. A list [1] sets
    // true, while [] and [0, 1] leave the value alone.
    if (value.canConvert<QVariantList>() && value.userType() != QMetaType::QString
        && value.userType() != QMetaType::QByteArray) {
        const QVariantList list = value.toList();
        if (list.size() == 1) {
            m_value = list.first().toBool();
            emit valueChanged();
        }
        return true;
    }
    bool isNumber = false;
    value.toLongLong(&isNumber);
    if (isNumber) {
        m_value = value.toBool();
        emit valueChanged();
    }
    return true;
}

} // namespace PickToLightTool
