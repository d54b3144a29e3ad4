#pragma once

#include <QMetaObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QString>
#include <QUrl>

namespace StationTest {

/*!
 * Creates one object of the QML type \a type from the module \a module,
 * version 1.0, in an engine of its own. Returns what went wrong — the
 * component's errors, or the C++ class QML made instead — and an empty
 * text when the type is registered under its own class name, or under
 * \a className when one is given (the name within its namespace: a
 * plug-in's classes sit in a namespace of the plug-in, which QML does not
 * spell).
 */
inline QString createRegisteredType(const QString &module, const QString &type, const QString &className = QString())
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import %1 1.0\n%2 {}\n").arg(module, type).toUtf8(), QUrl());
    QScopedPointer<QObject> object(component.create());
    if (!object)
        return component.errorString();
    const QString created = QString::fromLatin1(object->metaObject()->className());
    const QString ownName = created.section(QStringLiteral("::"), -1);
    return ownName == (className.isEmpty() ? type : className) ? QString()
                                                               : QStringLiteral("created as %1").arg(created);
}

} // namespace StationTest
