#pragma once

#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QStringList>

namespace StationTest {

/*!
 * The properties a class declares itself (not those of its bases), in
 * declaration order, each as its name followed by " (read-only)" when QML
 * cannot write it: the order is the one QML and the meta-object calls see.
 */
inline QStringList ownProperties(const QMetaObject &meta)
{
    QStringList properties;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        QString entry = QString::fromLatin1(property.name());
        if (!property.isWritable())
            entry += QStringLiteral(" (read-only)");
        properties.append(entry);
    }
    return properties;
}

//! The normalised signatures of the signals or slots a class declares itself, in declaration order.
inline QStringList ownMethods(const QMetaObject &meta, QMetaMethod::MethodType type)
{
    QStringList methods;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == type)
            methods.append(QString::fromLatin1(method.methodSignature()));
    }
    return methods;
}

} // namespace StationTest
