#pragma once

#include <camera_tool/d_camera_event_listen.h>

namespace KeyenceCameraTool {

/*!
 * "startListening" of the Keyence camera: the driver polls the sensor with
 * "T2" every 500 ms and, while the tool is released, each reply line is
 * read by `Keyence_camera_utilities` and becomes one "eventData": the
 * driver's "results", every key of the reading, "status" (1 when
 * "global_status" is exactly "OK", else 2), "eventCountNo" (the result
 * number; 0 for an error line, -1 for an unreadable number), "abstract"
 * ("Status: <global status> ,<tool results joined by ", ">"), "presetNo"
 * and the tool's identity.
 *
 * A line with a tool result other than "OK" or "NG" ("--") is undecided and
 * reported to nobody.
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

} // namespace KeyenceCameraTool
