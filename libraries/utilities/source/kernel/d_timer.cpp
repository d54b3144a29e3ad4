/*
 * A QTimer that carries the id it runs for. sltStart() sets the id and runs the timer; a stop or a
 * time-out clears the id to 0 and reports the old one through sigReseted. The object name follows
 * the parent's name and the current id.
 */
#include <utilities/kernel/d_timer.h>

#include <utilities/kernel/d_object.h>

#include <QStringBuilder>

namespace {
const QString c_classPart = QStringLiteral("DTimer");
}

DTimer::DTimer(const QString &name, QObject *parent)
    : QTimer(parent)
{
    connect(this, &QTimer::timeout, this, &DTimer::sltTimeout);
    if (parent) {
        connect(parent, &QObject::objectNameChanged, this, &DTimer::pSltUpdateObjectName);
        pSltUpdateObjectName(parent->objectName());
    } else {
        setMyObjectName(name);
    }
}

DTimer::DTimer(QObject *parent)
    : DTimer(QString(), parent)
{
}

void DTimer::setId(const quint64 &id)
{
    if (id == m_id)
        return;
    m_id = id;
    composeObjectName();
}

void DTimer::reset()
{
    sltStop(0);
}

void DTimer::setMyObjectName(const QString &name)
{
    if (!name.isEmpty() && m_parentName.isEmpty())
        m_parentName = name;
    composeObjectName();
}

void DTimer::sltStart(const quint64 &id, int interval)
{
    setId(id);
    setInterval(interval);
    start();
}

void DTimer::sltStart(const quint64 &id)
{
    sltStart(id, 0);
}

void DTimer::sltStop(const quint64 &id)
{
    // Id 0 stops the timer whatever id it holds; a late stop for another id is ignored.
    if (id != 0 && id != m_id)
        return;
    // Kept because setId(0) overwrites it; the signal goes last, so receivers find the timer idle.
    const quint64 oldId = m_id;
    stop();
    setId(0);
    emit sigReseted(oldId);
}

void DTimer::sltStop()
{
    sltStop(0);
}

void DTimer::sltTimeout()
{
    emit sigTimeout(m_id);
    // Read only now: a receiver of sigTimeout may have restarted or stopped the timer.
    const quint64 id = m_id;
    // A QTimer repeats by default; stopping it here gives one time-out per start.
    stop();
    setId(0);
    emit sigReseted(id);
}

void DTimer::pSltUpdateObjectName(const QString &parentObjectName)
{
    if (parentObjectName == m_parentName)
        return;
    m_parentName = parentObjectName;
    composeObjectName();
}

// With the parent name "Pool" and id 7 the result is "Pool_DTimer-7", without a parent name
// "DTimer-7".
void DTimer::composeObjectName()
{
    // The class part holds no separator, so the name is the parts joined:
    // a response timer renames its timers at every start and stop.
    const QString name = m_parentName.isEmpty()
        ? QString(c_classPart % QLatin1Char('-') % QString::number(m_id))
        : QString(m_parentName % QLatin1Char('_') % c_classPart % QLatin1Char('-') % QString::number(m_id));
    if (name != objectName())
        setObjectName(name);
}
