// The remote commands a plant system sends to the station over MQTT: the
// topic and payload of each message the client receives, handed to the
// MQTT service as its client hands them (the service's screen on the
// client's worker thread, then messageReceived for what it delivers),
// through the reading of the command document, the checks of the command
// gate (the history of correlation ids, the accepted senders) and the
// command signals, each answered as the station answers a launch request. The MQTT packets themselves are libmosquitto's.
//
// Input: the first byte chooses the topic; with its low bit clear the
// message comes on the service's command topic, otherwise the topic is the
// text up to the first line feed. The rest is the payload of one message,
// or of two on the same topic when it holds a line feed (the first ends
// there), so that redeliveries reach the correlation id history.

#include <station/configuration/services/d_mqtt_service.h>
#include <station/configuration/services/d_mqtt_service_p.h>

#include "fuzz_stream.h"
#include "fuzz_target.h"
#include "peer_segments.h"

#include <QCoreApplication>

#include <memory>

namespace {

const QString c_sender = QStringLiteral("mes-01");
const QString c_serial = QStringLiteral("P-100");

/*!
 * The one service of the process, made once: a service makes its client,
 * its bus observer and their threads, which cost far more than an input.
 * Each input meets it as a fresh one would: a gate that heard no command
 * yet, no command waiting for its answer, the feedback level of a start.
 */
DMqttService &service()
{
    static DMqttService *const made = [] {
        auto *service = new DMqttService;
        DMqttServicePrivate::get(service)->m_serialNumber = c_serial;
        // The station's answer to a command that passed: a start or
        // continue of a job it knows is accepted, anything else refused, as
        // the launch handshake answers.
        const auto answer = [service](const QString &jobId, const QString &correlationId, const QString &commandId) {
            const bool known = jobId == QLatin1String("J");
            service->sendCommandResponse(
                correlationId, commandId, known, known ? QString() : QStringLiteral("sequence_missing"));
        };
        QObject::connect(service, &DMqttService::commandStartSequence, service,
            [answer](const QString &jobId, const QString &, const QString &, const QString &,
                const QString &correlationId) { answer(jobId, correlationId, QString()); });
        QObject::connect(service, &DMqttService::commandContinueSequence, service,
            [answer](const QString &jobId, const QString &, const QString &, const QString &,
                const QString &correlationId) { answer(jobId, correlationId, QString()); });
        QObject::connect(service, &DMqttService::commandResetSequence, service,
            [answer](const QString &jobId, const QString &, const QString &, const QString &,
                const QString &correlationId) { answer(jobId, correlationId, QString()); });
        QObject::connect(service, &DMqttService::commandStopSequence, service,
            [answer](const QString &correlationId) { answer(QStringLiteral("J"), correlationId, QStringLiteral("stop_sequence")); });
        return service;
    }();
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    StationFuzz::silenceQtLogLines();
    StationFuzz::ensureApplication();
    // The service lives from one input to the next.
    StationFuzz::keepStateAcrossInputs(argc, argv);
    service();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    DMqttServicePrivate *d = DMqttServicePrivate::get(&service());
    // The redelivery history of one input never drops a command of the next.
    d->m_commandGate = std::make_shared<DMqttCommandGate>();
    d->m_commandGate->setAcceptedSenders({ c_sender, QStringLiteral("scada") });
    d->m_pendingCommandLevels.clear();
    d->m_offlineBuffer.clear();
    d->resetFeedbackLevel();

    QByteArray rest(reinterpret_cast<const char *>(data + 1), int(size - 1));
    QString topic = d->buildCommandTopic();
    if (data[0] & 1) {
        const int end = rest.indexOf('\n');
        topic = QString::fromUtf8(rest.left(end < 0 ? rest.size() : end));
        rest = end < 0 ? QByteArray() : rest.mid(end + 1);
    }
    // One message, or two when the payload holds a line feed: the second comes on the same topic.
    const QString commandTopic = d->buildCommandTopic();
    const QString responseTopic = d->buildResponseTopic();
    const auto receive = [&](const QByteArray &payload) {
        QString replyTopic;
        QByteArray reply;
        const DMqttClient::EnScreening screening = DMqttServicePrivate::screenMessage(
            *d->m_commandGate, commandTopic, responseTopic, topic, payload, &replyTopic, &reply);
        if (screening == DMqttClient::CeDeliver)
            d->handleIncomingMessage(topic, payload);
    };
    const int split = rest.indexOf('\n');
    if (split < 0) {
        receive(rest);
    } else {
        receive(rest.left(split));
        receive(rest.mid(split + 1));
    }
    // The client's answers (refused publications while it is not connected) come back queued.
    StationFuzz::deliverPostedEvents();
    return 0;
}
