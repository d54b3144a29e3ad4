#pragma once

#include <QString>

//! The keys the Open Protocol commands share with their worker.

namespace OpenProtocolDriver {

namespace OpenProtocolKeys {
const QString midId = QStringLiteral("mid_id");
const QString revision = QStringLiteral("revision");
const QString spindleId = QStringLiteral("spindle_Id");
const QString midParam = QStringLiteral("mid_param");
const QString responseId = QStringLiteral("response_id");
const QString parameters = QStringLiteral("parameters");
const QString ui16 = QStringLiteral("ui16");
const QString varM = QStringLiteral("varM");
const QString revisionDescription = QStringLiteral("variant of the anatomy of the message");
const QString spindleDescription = QStringLiteral("Spindle id");
const QString payloadDescription = QStringLiteral("Payload of the message");
const QString responseIdDescription = QStringLiteral("Id of the message received in response");
const QString parametersDescription = QStringLiteral("Parameter representing the payload of the received message");
//! The time-out of every instruction to the worker.
constexpr int workerTimeoutMs = 2000;
} // namespace OpenProtocolKeys

} // namespace OpenProtocolDriver
