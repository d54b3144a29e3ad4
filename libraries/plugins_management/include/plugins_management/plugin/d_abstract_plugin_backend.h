#pragma once

#include <plugins_management/plugin/d_element.h>
#include <plugins_management/bus/d_instruction_runner.h>
#include <plugins_management/bus/d_messenger.h>
#include <plugins_management/bus/i_instruction.h>
#include <plugins_management/pluginframework_global.h>

#include <utilities/kernel/d_object.h>

#include <QMap>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>

/*!
 * The base of the native back-ends of the plug-ins' maintenance panels.
 *
 * A panel creates one back-end and sets its \c name, \c objectId and, in
 * some panels, \c reference. From the moment it knows its element's UUID the
 * back-end is an endpoint of the message bus: it finds its element's record,
 * follows the element's connection state and sends it instructions.
 *
 * Treatments are instructions keyed by a small index (as a rule a channel
 * index): each index has at most one pending at a time, and the derived
 * class applies the replies in applyTreatmentReply(). A treatment that ends
 * in an error or a time-out is released as failed, so its index is free
 * again.
 *
 * Writing a back-end: pass the class name to the constructor, connect
 * abstractBackendInitialized() to the panel's own initialisation, refresh
 * channels with one queueTreatment() per channel (skipping a refresh while
 * hasPendingTreatments()), override applyTreatmentReply() for the commands
 * it knows and fall back to this class's version for the others.
 *
 * The back-end lives on the QML engine's thread; its replies arrive there.
 */
class PLUGINFRAMEWORK_EXPORT DAbstractPluginBackend : public DObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString objectId READ objectId WRITE setObjectId NOTIFY objectIdChanged)
    Q_PROPERTY(QString reference READ reference WRITE setReference NOTIFY referenceChanged)
    Q_PROPERTY(bool isConnected READ isConnected WRITE setIsConnected NOTIFY isConnectedChanged)

public:
    explicit DAbstractPluginBackend(const QString &className, QObject *parent = nullptr);
    ~DAbstractPluginBackend() override;

    QString name() const { return m_name; }
    QString objectId() const { return m_objectId; }
    QString reference() const { return m_reference; }
    bool isConnected() const { return m_isConnected; }

    void setName(const QString &name);
    //! Also initialises the back-end while the last initialisation failed.
    void setObjectId(const QString &objectId);
    void setReference(const QString &reference);
    void setIsConnected(bool isConnected);

    /*!
     * Makes the back-end an endpoint of the bus and finds its element's
     * record; emits abstractBackendInitialized() on success. Without a
     * plug-in manager it succeeds with no runner and no record.
     */
    bool init();
    bool isInitialized() const { return m_initialized; }

    //! Sends \a name to the element; the instruction id, or 0 when nothing was sent.
    quint64 sendAnInstruction(const QString &name, const QVariantMap &parameters, const DReplyCallback &replyCallback,
                              int timeoutMs = -1, const DErrorCallback &errorCallback = DErrorCallback());
    //! As sendAnInstruction(), to \a destination (a UUID as text; empty: the element).
    quint64 sendAnInstructionToDestination(const QString &destination, const QString &name,
                                           const QVariantMap &parameters, const DReplyCallback &replyCallback,
                                           int timeoutMs = -1,
                                           const DErrorCallback &errorCallback = DErrorCallback());
    bool stopTheInstruction(quint64 instructionId);
    bool isReccurrentInstruction(quint64 instructionId) const;

    //! Queues and sends a treatment; false when one of \a index is pending.
    bool queueTreatment(int index, const QString &command, const QVariantMap &parameters);
    bool isTreatmentPending(int index) const;
    bool hasPendingTreatments() const;

    //! Sends the lowest unsent treatment that the runner accepts.
    void sendNextTreatment();
    //! The reply of a treatment; false for an instruction that is not a treatment's.
    bool cbTreatmentReply(quint64 instructionId, const QVariantMap &reply);

Q_SIGNALS:
    void nameChanged();
    void referenceChanged();
    void objectIdChanged();
    void isConnectedChanged();
    void abstractBackendInitialized();

protected:
    //! Applies a treatment's reply; this version answers the reply's "doneOk".
    virtual bool applyTreatmentReply(int index, const QString &command, const QVariantMap &reply);
    //! Told after a treatment has been removed, with the result of its reply (false for an error).
    virtual void treatmentReleased(int index, const QString &command, bool result);

    //! The element's record, found at initialisation; empty without a manager.
    pDElement element;

private Q_SLOTS:
    void sltElementConnectionChanged(const QUuid &objectId, bool isConnected);

private:
    struct Treatment
    {
        QString command;
        QVariantMap parameters;
        quint64 instructionId = 0;
    };

    bool connectToManagerSignals(QObject *manager);
    bool cbTreatmentError(quint64 instructionId, IMessenger::EnErrorCode errorCode, const QVariantMap &errorData);
    void releaseTreatment(quint64 instructionId, int index, const QString &command, bool result);

    QString m_name;
    QString m_objectId;
    QString m_reference;
    bool m_isConnected = false;
    QUuid m_messengerId;
    QSharedPointer<DMessenger> m_messenger;
    QPointer<DInstructionRunner> m_instructionRunner;
    bool m_initialized = false;
    QPointer<QObject> m_messengerManager;
    QPointer<QObject> m_connectedManager;
    QMap<int, Treatment> m_treatments;
    QMap<quint64, int> m_treatmentIndexes;
};
