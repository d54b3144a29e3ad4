/*
 * Turns a polled answer into an event: the base class gets the frame "GD" to poll with, and
 * readAnswer() has parseResultResponse() take the answer apart, then fills in the event. It
 * returns false before touching the event when the reading has no judgement.
 */
#include "d_cmd_eventListen.h"

#include "baumer_camera_readers.h"
#include "p_tool_baumer_camera.h"

namespace BaumerCameraTool {

DCmdEventListen::DCmdEventListen(const QVariantMap &parameters, QObject *parent)
    : DCameraEventListen(PToolBaumerCamera::staticMetaObject, QStringLiteral("GD"),
        QStringLiteral("Event data from Baumer camera"), parameters, parent)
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

bool DCmdEventListen::readAnswer(const QString &text, QVariantMap &event) const
{
    const QVariantMap reading = parseResultResponse(text);
    // The failed reading has the number 70 here, whose text is "70" and not "F", so the test below
    // rejects it.
    const QString judgement = reading.value(QStringLiteral("resultat_char")).toString();
    // A failed reading holds no judgement character: nothing to report.
    if (judgement != QLatin1String("P") && judgement != QLatin1String("F"))
        return false;
    event.insert(QStringLiteral("status"), judgement == QLatin1String("P") ? 1 : 2);
    // "RD000312F" has the data field "12F", so the counter text "12" becomes the number 12.
    event.insert(QStringLiteral("eventCountNo"), reading.value(QStringLiteral("eventCountNo")).toString().toInt());
    event.insert(QStringLiteral("abstract"),
        QString(QStringLiteral("Status: ") + reading.value(QStringLiteral("resultat")).toString()));
    return true;
}

} // namespace BaumerCameraTool
