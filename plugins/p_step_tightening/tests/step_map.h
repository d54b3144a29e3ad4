#pragma once

#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

// Step maps as the sequence runner hands them to a tightening step.
namespace StepMap {

//! A PENDING action \a id running program \a prog.
inline QVariantMap action(const QString &id, int prog, const QString &status = QStringLiteral("PENDING"))
{
    return { { QStringLiteral("id"), id },
             { QStringLiteral("label"), QString(QStringLiteral("Screw ") + id) },
             { QStringLiteral("status"), status },
             { QStringLiteral("prog"), prog },
             { QStringLiteral("pointId"), prog } };
}

//! A sequential "tightening" step "S1" of \a actions on the tool \a tool, with \a extra on top.
inline QVariantMap step(const QUuid &tool, const QVariantList &actions, const QVariantMap &extra = QVariantMap())
{
    QVariantMap map { { QStringLiteral("id"), QStringLiteral("S1") },
                      { QStringLiteral("type"), QStringLiteral("tightening") },
                      { QStringLiteral("sequenceType"), QStringLiteral("sequential") },
                      { QStringLiteral("tools"), QVariantMap { { QStringLiteral("tool"), tool.toString() } } },
                      { QStringLiteral("actions"), actions } };
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

} // namespace StepMap
