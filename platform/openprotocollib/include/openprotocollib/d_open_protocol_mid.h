#pragma once

#include <openprotocollib/openprotocollib_global.h>

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>

class DOpenProtocolMid;

//! One Open Protocol message, shared between the link that carries it and whoever waits for its answer.
using mid_ptr = QSharedPointer<DOpenProtocolMid>;
//! Data fields by parameter id; -1 holds the whole data of a message without a known layout.
using DataFields = QMap<int, QByteArray>;

/*!
 * One Open Protocol message (a "MID"): its number, revision, spindle and
 * data, as sent to a controller or as received from it.
 *
 * Outgoing messages are made by the factories of DOpenProtocolMap from a
 * payload of data fields; incoming ones by fromFrame(), which splits the
 * data into fields where the message's revision 1 layout is known.
 *
 * A message handed to DOpenProtocol::sendMid() that expects an answer
 * emits onResponse() exactly once: when the answer came (getResponse() then
 * holds it) or when the answer time-out ran out (getResponse() stays
 * empty). A message dropped with a lost link emits nothing.
 */
class OPENPROTOCOLLIB_EXPORT DOpenProtocolMid : public QObject
{
    Q_OBJECT

public:
    DOpenProtocolMid(int midNumber, int revision, int spindleId, const QByteArray &data, const DataFields &fields,
        QObject *parent = nullptr);

    int midNumber() const { return m_midNumber; }
    int revision() const { return m_revision; }
    //! The header's spindle; 0 when blank.
    int getSpindleId() const { return m_spindleId; }
    DataFields getDataFields() const { return m_fields; }
    //! The raw data part, between the header and the closing NUL.
    QByteArray data() const { return m_data; }
    //! The message that answered this one; empty until an answer comes.
    mid_ptr getResponse() const { return m_response; }
    //! Whether a controller answers this message; acknowledgements and the controller's own messages are not.
    bool expectsAnswer() const;
    /*!
     * Whether a received message's data fits the layout of its number and
     * revision (DOpenProtocolMidFactory::fits()); its fields are then what
     * the controller meant. One that does not fit is no answer to read:
     * its fields hold what could be cut, and whoever takes it refuses it.
     * Always true for a message made to be sent.
     */
    bool isReadable() const { return m_readable; }

    //! A trace text such as "MID 0041 rev 1 spindle 1 data=…".
    QString toQString() const;
    //! The whole frame, closing NUL excluded.
    QByteArray toFrame() const;
    //! The message in \a frame (a closing NUL is allowed); empty when the frame is malformed.
    static mid_ptr fromFrame(const QByteArray &frame);

signals:
    void onResponse();

private:
    friend class DOpenProtocol;
    //! Records the answer, empty on a time-out, and emits onResponse().
    void respond(const mid_ptr &response);

    int m_midNumber;
    int m_revision;
    int m_spindleId;
    QByteArray m_data;
    DataFields m_fields;
    mid_ptr m_response;
    bool m_readable = true;
};

Q_DECLARE_METATYPE(mid_ptr)
Q_DECLARE_METATYPE(DataFields)

//! Registers mid_ptr and DataFields with the meta-type system; cheap after the first call.
OPENPROTOCOLLIB_EXPORT void registerOpenProtocolTypes();
