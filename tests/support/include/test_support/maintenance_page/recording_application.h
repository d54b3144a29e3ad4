#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace StationTest {

/*!
 * The station's `application` as a maintenance panel sees it, recording
 * each call in order, as (name, arguments): what a panel hands over when
 * it closes, and when it marks the configuration changed.
 */
class RecordingApplication : public QObject
{
    Q_OBJECT

public:
    using Call = QPair<QString, QVariantList>;

    Q_INVOKABLE void updatePluginParameters(const QString &objectId, const QVariantMap &parameters)
    {
        calls.append({ QStringLiteral("updatePluginParameters"), { objectId, parameters } });
    }
    Q_INVOKABLE void saveMaintenanceToFile() { calls.append({ QStringLiteral("saveMaintenanceToFile"), {} }); }
    Q_INVOKABLE void setConfigChanged() { calls.append({ QStringLiteral("setConfigChanged"), {} }); }
    Q_INVOKABLE QString getCurrentISO639LngCode() const { return QStringLiteral("en"); }

    //! The names of the calls, in their order.
    QStringList names() const
    {
        QStringList names;
        for (const Call &call : calls)
            names << call.first;
        return names;
    }

    QList<Call> calls;
};

} // namespace StationTest
