/*
 * Builds and updates the panel's view of a single pin. Both public builders go through one private
 * function that sets id, name and kind, and the setters return early when nothing changes.
 */
#include "d_olvan_gpio_channel.h"

#include <QVariantList>

namespace OlvanGpioTool {

DOlvanGpioChannel::DOlvanGpioChannel(QObject *parent)
    : DToolPanelChannel(QStringLiteral("DOlvanGpioChannel"), parent)
{
}

QSharedPointer<DOlvanGpioChannel> DOlvanGpioChannel::build(const QString &id, const QString &name, EnChannelKind kind)
{
    QSharedPointer<DOlvanGpioChannel> channel(new DOlvanGpioChannel());
    channel->setId(id);
    channel->setName(name);
    channel->setKind(kind);
    return channel;
}

QSharedPointer<DOlvanGpioChannel> DOlvanGpioChannel::buildInputChannel(const QString &id, const QString &name)
{
    return build(id, name, CeCkInput);
}

QSharedPointer<DOlvanGpioChannel> DOlvanGpioChannel::buildOutputChannel(const QString &id, const QString &name)
{
    return build(id, name, CeCkOutput);
}

void DOlvanGpioChannel::setKind(EnChannelKind kind)
{
    if (kind == m_kind)
        return;
    // The field is stored before the signal so that a directly connected handler reads the new
    // kind.
    m_kind = kind;
    emit kindChanged();
}

void DOlvanGpioChannel::setWired(bool wired)
{
    if (wired == m_wired)
        return;
    m_wired = wired;
    emit wiredChanged();
}

bool DOlvanGpioChannel::setValue(const QVariant &value)
{
    QVariant level = value;
    if (value.userType() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        // A list holding 1 becomes plain 1, while an empty or longer list is kept as it came.
        if (list.size() == 1)
            level = list.first();
    }
    // Compared after unwrapping, so a one-element list repeating the stored level counts as no
    // change. The this-> is needed because the parameter hides the getter.
    if (level == this->value())
        return false;
    storeValue(level);
    return true;
}

} // namespace OlvanGpioTool
