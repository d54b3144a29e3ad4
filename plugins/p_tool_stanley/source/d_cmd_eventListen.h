#pragma once

#include <stanley_tool/d_stanley_event_listen.h>

namespace StanleyTool {

/*!
 * The nutrunner's "startListening": each tightening as "eventData" with,
 * beside the shared entries, "convertedTorque" (data field 15, the torque
 * in hundredths as the controller sends it) and "snugTorqueAngle" (field
 * 19, the angle).
 */
class DCmdEventListen : public StanleyToolCore::DStanleyEventListen
{
    Q_OBJECT

public:
    DCmdEventListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdEventListen(QObject *parent);
    ~DCmdEventListen() override;

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    void addMeasurements(QVariantMap &event, const QVariantMap &fields) const override;
};

} // namespace StanleyTool
