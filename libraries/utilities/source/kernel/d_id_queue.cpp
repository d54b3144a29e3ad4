#include <utilities/kernel/d_id_queue.h>

#include <QStringList>
#include <QThread>

#include <algorithm>

DIdQueue::DIdQueue(const QString &name, QObject *parent)
    : DObject(QStringLiteral("DIdQueue"), name, parent)
{
}

bool DIdQueue::addToQueue(quint64 id)
{
    const bool wasEmpty = m_ids.empty();
    m_ids.push_back(id);
    if (wasEmpty)
        emit sigQueueNotEmpty();
    return true;
}

bool DIdQueue::takeFromQueue(quint64 &id)
{
    if (m_ids.empty()) {
        id = 0;
        return false;
    }
    id = m_ids.front();
    m_ids.pop_front();
    return true;
}

bool DIdQueue::removeFromQueue(quint64 id)
{
    m_ids.remove(id);
    return true;
}

bool DIdQueue::contains(quint64 id) const
{
    return std::find(m_ids.cbegin(), m_ids.cend(), id) != m_ids.cend();
}

void DIdQueue::checkQuantity()
{
    if (!m_ids.empty())
        emit sigQueueNotEmpty();
}

QString DIdQueue::strList() const
{
    return listToString(m_ids);
}

QString DIdQueue::listToString(const std::list<quint64> &ids)
{
    QStringList texts;
    texts.reserve(int(ids.size()));
    for (quint64 id : ids)
        texts << QString::number(id);
    return QLatin1Char('{') + texts.join(QLatin1String(", ")) + QLatin1Char('}');
}

QDebug operator<<(QDebug debug, const DIdQueue *queue)
{
    debug.nospace();
    if (!queue) {
        debug << "DIdQueue(null)";
        return debug.space();
    }
    const QString address = QStringLiteral("0x%1").arg(quintptr(queue), 8, 16, QLatin1Char('0'));
    debug << "DIdQueue(" << queue->objectName() << ", " << queue->strList() << ", " << address.toLatin1().constData()
          << ", " << queue->thread() << ")";
    return debug.space();
}
