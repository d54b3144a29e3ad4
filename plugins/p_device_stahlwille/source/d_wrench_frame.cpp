#include "d_wrench_frame.h"

namespace StahlwilleDevice {

QByteArray wrenchFrame(const QByteArray &serialId, const char *letters, const QList<QByteArray> &arguments)
{
    QByteArray frame = serialId;
    frame.append(letters);
    for (const QByteArray &argument : arguments)
        frame.append(',').append(argument);
    frame.append('\r');
    return frame;
}

QByteArray serialIdBytes(const QString &serialId)
{
    return serialId.toUtf8();
}

bool isStatusAnswer(const QByteArray &line, const QByteArray &serialId, const QByteArray &word)
{
    return line.size() == serialId.size() + word.size() && line.startsWith(serialId) && line.endsWith(word);
}

} // namespace StahlwilleDevice
