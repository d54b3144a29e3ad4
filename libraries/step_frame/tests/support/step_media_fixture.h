#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace StationTest {

/*!
 * A step's "mediaData" as the sequence editor saves it: two rows, the
 * upper one the target panel showing the picture \a targetSource, the
 * lower one the instructions panel showing the text \a instructions (tags
 * such as "{{SERIAL_NUMBER}}" in it are filled in by the step).
 */
inline QVariantMap stepMediaData(const QString &instructions, const QString &targetSource)
{
    const auto panel = [](const QString &roles, int y) {
        return QVariantMap { { QStringLiteral("x"), 0 }, { QStringLiteral("y"), y }, { QStringLiteral("width"), 100 },
                             { QStringLiteral("height"), 50 }, { QStringLiteral("roles"), roles } };
    };
    const QVariantMap picture { { QStringLiteral("type"), QStringLiteral("image") },
                                { QStringLiteral("source"), targetSource }, { QStringLiteral("role"), QStringLiteral("1") } };
    const QVariantMap text { { QStringLiteral("type"), QStringLiteral("text") }, { QStringLiteral("text"), instructions },
                             { QStringLiteral("textSizePx"), 48 }, { QStringLiteral("role"), QStringLiteral("2") } };
    return { { QStringLiteral("template"), QStringLiteral("twoRows") },
             { QStringLiteral("panels"), QVariantList { panel(QStringLiteral("1T"), 0), panel(QStringLiteral("2I"), 50) } },
             { QStringLiteral("stepMedia"), QVariantList { picture, text } } };
}

} // namespace StationTest
