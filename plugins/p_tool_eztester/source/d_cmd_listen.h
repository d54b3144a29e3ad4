#pragma once

#include <wrench_tool/d_subscription_listen.h>

#include <QByteArray>
#include <QVariantMap>

namespace EzTesterTool {

/*!
 * "startListening" of the EzTester tool (stop "stopListening"): every
 * result line the device hands on ("frame") becomes one "eventData"
 * update, judged against the virtual preset that "startTightening" left on
 * the tool:
 * - "eventCountNo", "convertedTorque" (the torque in hundredths),
 *   "unit", "sign" ("EQU", "INF", "SUP") and "executionTime", from the line;
 * - "status": 1 when the torque lies within the preset's limits (whole
 *   units, both inclusive), otherwise 2;
 * - "presetNo", "range" ("torqueMin - torqueMax") and the tool's identity.
 *
 * While the tool is locked its lines are dropped without trace. A line
 * that is too short or not of the tester's form, and a virtual preset
 * without both limits, are critical lines and no event; listening goes on.
 */
class DCmdListen : public WrenchTool::DSubscriptionListen
{
    Q_OBJECT

public:
    DCmdListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListen(QObject *parent);
    ~DCmdListen() override;

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    /*!
     * The entries a result line gives ("eventCountNo", "convertedTorque",
     * "unit", "sign", "executionTime"); an empty map, with a critical line,
     * for a line of 30 bytes or fewer or one that is not of the tester's form.
     */
    static QVariantMap frameToEventData(const QByteArray &frame);

protected:
    bool eventDataReceived(quint64 instructionId, const QVariantMap &reply) override;
};

} // namespace EzTesterTool
