#pragma once

#include <plugins_management/pluginframework_global.h>

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantMap>

/*!
 * \file
 * The message format of the in-process bus.
 *
 * A bus message is the argument list of one signal: its id, the sending
 * endpoint, the addressed endpoint, its type and its body. It is never
 * serialised; queued calls carry it from thread to thread through the
 * relay, which hands it to the endpoints it is for and re-emits it to those
 * that watch the whole bus.
 */

/*!
 * The bus interface, shared by the endpoints and by the relay that carries
 * their messages.
 *
 * Each side implements the slot that takes one message and the signal that
 * puts one on the bus; the implementing class declares them as its Qt slot
 * and signal.
 */
class PLUGINFRAMEWORK_EXPORT IMessenger
{
public:
    //! What a message is; the number travels in every message.
    enum EnMessageType : int {
        Instruction = 0, //!< asks the destination to run one of its commands
        Acknowledge = 1, //!< confirms an Instruction, a Reply or an Initialization
        Reply = 2, //!< results of a running order, back to the instruction's sender
        Error = 3, //!< reports a failure, always to the error id
        Initialization = 4, //!< hands an element its lower elements and parameters
        Diffusion = 5, //!< one-way notification with a code and data
        Command = 6, //!< one-way request with a code and data
        MaxNbr = 7, //!< end of the relayed types; never sent
        Undefined = 8, //!< never sent
        HelloWord = 9, //!< announces an endpoint's name to the relay
    };

    //! The error codes an Error message carries in "errorCode".
    enum EnErrorCode : int {
        CeNoError = 0,
        CeGeneralError = 1, //!< any other failure, and every received code outside 0 to 7
        CeNotAcknowledged = 2, //!< an Instruction was not acknowledged in time
        CeReplyTimeout = 3, //!< no reply came within an instruction's reply time-out
        CeUnassignedError = 4,
        CeUnknownOrder = 5, //!< an instruction names an order that is not running
        CeUnknownCommand = 6, //!< the destination has no command of that name
        CeMissingParameter = 7, //!< a required instruction parameter is missing
    };

    //! Takes one bus message.
    virtual void sltReceiveMessage(qulonglong msgId, const QUuid &src, const QUuid &dst,
                                   IMessenger::EnMessageType msgType, const QVariantMap &message) = 0;
    //! Puts one bus message on the bus.
    virtual void sigSendMessage(qulonglong msgId, const QUuid &src, const QUuid &dst,
                                IMessenger::EnMessageType msgType, const QVariantMap &message) = 0;

    /*!
     * The name of a message type as log lines write it: "Instruction" …
     * "HelloWord" for 0 to 9, "---" for 10, and "Unknown" for any other value.
     */
    static QString messageTypeName(int type);

    /*!
     * The code a receiver keeps for a received "errorCode": 0 to 7 stay,
     * every other value (negative ones too) becomes CeGeneralError.
     */
    static EnErrorCode errorCodeFromValue(int value);

protected:
    ~IMessenger() = default;
};

#define IMessenger_iid "fr.velmar.rd.box.IMessenger/1.0"
Q_DECLARE_INTERFACE(IMessenger, IMessenger_iid)
Q_DECLARE_METATYPE(IMessenger::EnMessageType)
Q_DECLARE_METATYPE(IMessenger::EnErrorCode)

//! Broadcast: every endpoint takes what is sent here and reads it as a diffusion.
inline const QUuid C_busBroadcastId { QStringLiteral("{514cc6a5-b445-4172-a0d2-70069a718787}") };
//! Destination of every Error message; no endpoint owns it.
inline const QUuid C_busErrorId { QStringLiteral("{0d2e15cc-fc96-4e5b-a5f3-878058fa6b13}") };
//! Destination of the "AddLog" diffusion and of the display diffusions of orders.
inline const QUuid C_busDisplayId { QStringLiteral("{ea4ac49d-b7a6-4b93-bb3d-43eb79c900e9}") };
//! Destination of the report diffusions of orders.
inline const QUuid C_busReportId { QStringLiteral("{e658de89-b203-4f61-8acb-786b4776e4ab}") };
//! The sequencer's endpoint; destination of the sequencer diffusions of orders.
inline const QUuid C_busSequencerId { QStringLiteral("{08ce786e-b99a-4895-b8a5-c0177acfdde6}") };
