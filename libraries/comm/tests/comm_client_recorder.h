#pragma once

#include <comm/d_comm_client.h>

#include <QList>
#include <QSignalSpy>
#include <QStringList>

//! The first arguments of the signals \a spy recorded, as texts.
inline QStringList spiedTexts(const QSignalSpy &spy)
{
    QStringList result;
    for (const QList<QVariant> &arguments : spy)
        result << arguments.at(0).toString();
    return result;
}

/*!
 * Every signal of one communication client from the recorder's creation on,
 * and the client's state at each communicationEstablished().
 */
struct CommClientRecorder
{
    using States = QList<DCommClient::State>;

    explicit CommClientRecorder(DCommClient *client)
        : stateChanges(client, &DCommClient::stateChanged)
        , established(client, &DCommClient::communicationEstablished)
        , received(client, &DCommClient::dataReceived)
        , errors(client, &DCommClient::errorOccurred)
        , disconnections(client, &DCommClient::disconnected)
    {
        QObject::connect(client, &DCommClient::communicationEstablished, client,
                         [this, client] { establishedIn << client->state(); });
    }

    States states() const
    {
        States result;
        for (const QList<QVariant> &arguments : stateChanges)
            result << arguments.at(0).value<DCommClient::State>();
        return result;
    }

    QStringList errorTexts() const { return spiedTexts(errors); }

    QByteArray receivedBytes() const
    {
        QByteArray result;
        for (const QList<QVariant> &arguments : received)
            result += arguments.at(0).toByteArray();
        return result;
    }

    //! How many signals of any kind came.
    int total() const
    {
        return stateChanges.count() + established.count() + received.count() + errors.count()
            + disconnections.count();
    }

    QSignalSpy stateChanges;
    QSignalSpy established;
    QSignalSpy received;
    QSignalSpy errors;
    QSignalSpy disconnections;
    States establishedIn;
};
