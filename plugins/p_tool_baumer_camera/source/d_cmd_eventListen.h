#pragma once

#include <camera_tool/d_camera_event_listen.h>

namespace BaumerCameraTool {

/*!
 * "startListening" of the Baumer camera: the driver polls the sensor with
 * "GD" every 500 ms and, while the tool is released, each result answer
 * ("RD…") with a judgement becomes one "eventData": the driver's "results"
 * with "status" (1 for 'P', 2 for 'F'), "eventCountNo" (the answer's
 * counter, 0 when it is no number), "abstract" ("Status: OK" or "Status:
 * NOK"), "presetNo" and the tool's identity. Answers without a judgement
 * (a status answer, an unreadable one) are reported to nobody.
 */
class DCmdEventListen : public CameraTool::DCameraEventListen
{
    Q_OBJECT

public:
    DCmdEventListen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdEventListen(QObject *parent);
    ~DCmdEventListen() override;

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    bool readAnswer(const QString &text, QVariantMap &event) const override;
};

} // namespace BaumerCameraTool
