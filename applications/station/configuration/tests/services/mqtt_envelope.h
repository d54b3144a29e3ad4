#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace MqttServiceTest {

//! One message of the station as it was seen on the broker.
struct Envelope
{
    QByteArray bytes;
    QJsonObject header;
    QJsonObject payload;

    explicit Envelope(const QByteArray &raw)
        : bytes(raw)
    {
        const QJsonObject root = QJsonDocument::fromJson(raw).object();
        header = root.value(QStringLiteral("header")).toObject();
        payload = root.value(QStringLiteral("payload")).toObject();
    }
    QString type() const { return header.value(QStringLiteral("message_type")).toString(); }
    QString text(const QString &key) const { return payload.value(key).toString(); }
};

} // namespace MqttServiceTest
