#include "d_object.h"

#include <QThread>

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
    const int underscore = classPart.lastIndexOf(QLatin1Char('_'));
    const int dash = classPart.lastIndexOf(QLatin1Char('-'));
    QString core;
    if (underscore < 0)
        core = dash < 0 ? classPart : classPart.left(dash);
    else
        core = dash > underscore ? classPart.mid(underscore, dash - underscore) : classPart.mid(underscore);

    QString name = parentName.isEmpty() ? core : parentName + QLatin1Char('_') + core;
    if (!suffix.isEmpty())
        name += QLatin1Char('-') + suffix;
    return name;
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
    updateObjectNameSuffix(QStringLiteral("%1(%2)").arg(QString::number(id), text));
}

void DObject::updateObjectNameSuffix(const QUuid &uuid, const QString &text)
{
    // The braced text is "{xxxxxxxx-…}": the first group identifies the object well enough for a trace.
    updateObjectNameSuffix(QStringLiteral("%1(%2)").arg(uuid.toString().mid(1, 8), text));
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
    setMyObjectName(formatObjectName(m_parentName, m_classPart, m_suffix));
}
