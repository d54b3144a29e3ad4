/*
 * Supplies the Keyence side of the camera listening command: the base class gets the "T2" request,
 * and readAnswer() turns one reply line into the fields of an event, or turns the line down.
 */
#include "d_cmd_eventListen.h"

#include "keyence_camera_utilities.h"
#include "p_tool_keyence_camera.h"

namespace KeyenceCameraTool {

DCmdEventListen::DCmdEventListen(const QVariantMap &parameters, QObject *parent)
    : DCameraEventListen(PToolKeyenceCamera::staticMetaObject, QStringLiteral("T2"),
        QStringLiteral("Event data from Keyence camera"), parameters, parent)
{
}

DCmdEventListen::DCmdEventListen(QObject *parent)
    : DCmdEventListen(QVariantMap(), parent)
{
}

DCmdEventListen::~DCmdEventListen() = default;

QSharedPointer<ICommand> DCmdEventListen::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdEventListen>(new DCmdEventListen(parameters, parent()));
}

// The reading is copied before the line is judged, so `event` is already changed when false is
// returned. The derived keys are written last and replace any key of the same name in the reading.
bool DCmdEventListen::readAnswer(const QString &text, QVariantMap &event) const
{
    const QVariantMap reading = Keyence_camera_utilities::parseResponse(text);
    for (auto it = reading.constBegin(); it != reading.constEnd(); ++it)
        event.insert(it.key(), it.value());
    const QStringList results = reading.value(QStringLiteral("results_list")).toStringList();
    if (Keyence_camera_utilities::hasUndecidedResult(results))
        return false;
    const QString status = reading.value(QStringLiteral("global_status")).toString();
    event.insert(QStringLiteral("status"), Keyence_camera_utilities::isOk(status) ? 1 : 2);
    // An error line has no result number: 0. An unreadable one is -1, which the step ignores.
    event.insert(QStringLiteral("eventCountNo"), reading.value(QStringLiteral("result_number"), 0).toInt());
    // With global status "NG" and results "OK" and "NG" this gives "Status: NG ,OK, NG"; without
    // results the text ends after the comma.
    event.insert(QStringLiteral("abstract"),
        QString(QStringLiteral("Status: ") + status + QStringLiteral(" ,") + results.join(QStringLiteral(", "))));
    return true;
}

} // namespace KeyenceCameraTool
