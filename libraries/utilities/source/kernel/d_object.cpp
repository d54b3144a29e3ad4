#include <utilities/kernel/d_object.h>

#include <QStringBuilder>
#include <QThread>

namespace {

//! The core of \a classPart: up to its last "-", from its last "_" on when it holds one.
QString coreOf(const QString &classPart)
{
    const int underscore = classPart.lastIndexOf(QLatin1Char('_'));
    const int dash = classPart.lastIndexOf(QLatin1Char('-'));
    if (underscore < 0)
        return dash < 0 ? classPart : classPart.left(dash);
    return dash > underscore ? classPart.mid(underscore, dash - underscore) : classPart.mid(underscore);
}

// One allocation per name: objects made for every message are named, and renamed, all the time.
QString joinName(const QString &parentName, const QString &core, const QString &suffix)
{
    if (parentName.isEmpty())
        return suffix.isEmpty() ? core : QString(core % QLatin1Char('-') % suffix);
    if (suffix.isEmpty())
        return parentName % QLatin1Char('_') % core;
    return parentName % QLatin1Char('_') % core % QLatin1Char('-') % suffix;
}

} // namespace

DObject::DObject(const QString &classPart, const QString &suffix, const QString &parentName, QObject *parent)
    : QObject(parent)
    , m_parentName(parentName)
    , m_classPart(classPart)
    , m_suffix(suffix)
{
    if (!parent) {
        pSltUpdateObjectName(QString());
        return;
    }
    // Qt refuses the parent relation across threads, yet the name still
    // follows the parent and the object still joins the parent's thread.
    connect(parent, &QObject::objectNameChanged, this, &DObject::pSltUpdateObjectName);
    pSltUpdateObjectName(parent->objectName());
    if (parent->thread() != thread())
        moveToThread(parent->thread());
}

DObject::DObject(const QString &classPart, const QString &suffix, QObject *parent)
    : DObject(classPart, suffix, QString(), parent)
{
}

DObject::DObject(const QString &classPart, QObject *parent)
    : DObject(classPart, QString(), QString(), parent)
{
}

DObject::DObject(QObject *parent)
    : DObject(QString(), QString(), QString(), parent)
{
}

QString DObject::formatObjectName(const QString &parentName, const QString &classPart, const QString &suffix)
{
    return joinName(parentName, coreOf(classPart), suffix);
}

void DObject::updateObjectNameSuffix(const QString &suffix)
{
    if (suffix == m_suffix)
        return;
    m_suffix = suffix;
    composeObjectName();
}

void DObject::updateObjectNameSuffix(const quint64 &id, const QString &text)
{
    updateObjectNameSuffix(QString::number(id) % QLatin1Char('(') % text % QLatin1Char(')'));
}

void DObject::updateObjectNameSuffix(const QUuid &uuid, const QString &text)
{
    // The braced text is "{xxxxxxxx-…}": the first group identifies the object well enough for a trace.
    updateObjectNameSuffix(uuid.toString().mid(1, 8) % QLatin1Char('(') % text % QLatin1Char(')'));
}

void DObject::setMyObjectName(const QString &name)
{
    if (name != objectName())
        setObjectName(name);
}

void DObject::moveToThreadWithChildren(QThread *thread)
{
    moveToThread(thread);
    for (QObject *child : children()) {
        if (auto *object = qobject_cast<DObject *>(child))
            object->moveToThreadWithChildren(thread);
        else
            child->moveToThread(thread);
    }
}

void DObject::pSltUpdateObjectName(const QString &parentObjectName)
{
    if (parentObjectName == m_parentName)
        return;
    m_parentName = parentObjectName;
    composeObjectName();
}

void DObject::composeObjectName()
{
    // The usual class parts ("DOrder") hold no separator: their core is the part itself, shared.
    setMyObjectName(joinName(m_parentName, coreOf(m_classPart), m_suffix));
}
