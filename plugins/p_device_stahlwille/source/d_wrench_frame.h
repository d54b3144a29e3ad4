#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace StahlwilleDevice {

/*!
 * The frame of the wrench command \a letters ("CLR", "SET", …) for the
 * wrench whose serial ID is \a serialId: the ID's bytes, the letters, the
 * \a arguments each after a comma, and one carriage return (no line feed:
 * the wrench takes the carriage return alone as the end of a command).
 */
QByteArray wrenchFrame(const QByteArray &serialId, const char *letters, const QList<QByteArray> &arguments = {});

//! The UTF-8 bytes of a "serialId" parameter, which begin every frame and every answer of that wrench.
QByteArray serialIdBytes(const QString &serialId);

/*!
 * Whether \a line is the wrench \a serialId's status answer \a word: the
 * serial ID immediately followed by exactly that word, nothing around it.
 */
bool isStatusAnswer(const QByteArray &line, const QByteArray &serialId, const QByteArray &word);

} // namespace StahlwilleDevice
