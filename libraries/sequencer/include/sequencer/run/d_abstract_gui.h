#pragma once

#include <sequencer/sequencerlib_global.h>

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWeakPointer>

class Sequencer;

/*!
 * The common base of the objects that show a run to QML: the running
 * sequence, the running step and the running action.
 *
 * Everything such an object knows sits in one string-keyed property map
 * (the node or action object of the sequence file, extended at run time);
 * every change of it is announced by sigPropertiesChanged().
 *
 * The run status changes in two moves. A transition rule (prepareStart(),
 * preparePause(), prepareResume(), prepareStop(), prepareSkip(),
 * prepareLeave(), prepareReset()) checks whether the run command may move
 * the status and makes the new status pending; the caller then performs its
 * own side effects and calls setStatus(_CeGsUseNext), which applies it. A
 * refused rule changes nothing and the caller does nothing further.
 *
 * Final statuses (CeGsSuccess, CeGsFailure) stay final in the function mode
 * "Normal"; the special modes of the sequencer ("StepAmend",
 * "SequenceRework") and objects of type "inputPolling" may run a finished
 * object again, remembering its final status in "previousStatus".
 *
 * The sequencer is held weakly: once it is gone the object behaves as in
 * "Normal" mode and has no pending comment to pass on.
 *
 * Objects of this class live on the thread of the running sequence and are
 * used only there; nothing is locked.
 */
class SEQUENCERLIB_EXPORT DAbstractGui : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int index READ getIndex NOTIFY sigPropertiesChanged)
    Q_PROPERTY(QVariantMap properties READ getProperties NOTIFY sigPropertiesChanged)
    Q_PROPERTY(DAbstractGui::EnGuiStatus status READ getStatus NOTIFY sigStatusChanged)
    Q_PROPERTY(bool amendable READ isAmendable WRITE setAmendable NOTIFY amendableChanged FINAL)
    Q_PROPERTY(bool reworkable READ isReworkable WRITE setReworkable NOTIFY reworkableChanged FINAL)
    Q_PROPERTY(bool reworkToDo READ isReworkToDo WRITE setReworkToDo NOTIFY reworkToDoChanged FINAL)
    Q_PROPERTY(bool reworkDone READ isReworkDone WRITE setReworkDone NOTIFY reworkDoneChanged FINAL)

public:
    //! Run statuses. A status of at least _CeGsFirstDone is final; CeGsStopped is not.
    enum EnGuiStatus : qint32 {
        _CeGsUnset = -3, //!< no status (nothing pending)
        _CeGsUseNext = -2, //!< tells setStatus() to apply the pending status
        _CeGsSpecial = -1, //!< never applied
        CeGsWaiting = 0,
        CeGsRunning = 1,
        CeGsPaused = 2,
        CeGsStopped = 9,
        CeGsSuccess = 10,
        _CeGsFirstDone = 10,
        CeGsFailure = 11,
    };
    Q_ENUM(EnGuiStatus)

    //! The function mode in which final statuses stay final.
    static const QString C_functionModeNormal;
    //! The type whose objects may run again after a final status in every mode.
    static const QString C_typeInputPolling;

    /*!
     * An object showing \a properties (copied), placed at \a index among its
     * siblings; "index" is written without a signal. \a sequencer is only
     * referred to weakly.
     */
    DAbstractGui(const QVariantMap &properties, int index, const QSharedPointer<Sequencer> &sequencer,
        QObject *parent = nullptr);
    ~DAbstractGui() override;

    //! \name Property map
    //! @{
    //! A copy of the whole property map.
    QVariantMap getProperties() const { return m_properties; }

    //! The entry \a propertyName as text, \a defaultValue when absent.
    Q_INVOKABLE QString getProperty(const QString &propertyName, const QString &defaultValue = QString()) const;
    //! The entry \a propertyName as int, \a defaultValue when absent.
    Q_INVOKABLE int getProperty(const QString &propertyName, int defaultValue) const;
    //! The entry \a propertyName as double, \a defaultValue when absent.
    Q_INVOKABLE double getProperty(const QString &propertyName, double defaultValue) const;
    //! The entry \a propertyName as bool, \a defaultValue when absent.
    Q_INVOKABLE bool getProperty(const QString &propertyName, bool defaultValue) const;

    /*!
     * The value at the dotted path \a propertyName, \a defaultValue when it
     * cannot be resolved. Each part names a key of a map or a decimal index
     * of a list. A part that is absent from a map leaves the lookup on that
     * same map, so "a.b" finds "b" when "a" is absent.
     */
    Q_INVOKABLE QVariant getPropertyValue(const QString &propertyName, const QVariant &defaultValue = QVariant()) const;

    /*!
     * Writes one entry. Returns false, storing and emitting nothing, when the
     * entry already holds \a value; else stores it and emits
     * sigPropertiesChanged(\a name).
     */
    bool setPropertyValue(const QString &name, const QVariant &value);

    //! Merges \a values into the map without comparing; emits sigPropertiesChanged("many") once. Always true.
    bool updateProperties(const QVariantMap &values);
    //! @}

    //! \name Identity
    //! Each reads its entry, empty (or -1, false) when absent.
    //! @{
    QString getId() const;
    QString getLabel() const;
    QString getType() const;
    QString getSerialNumber() const;
    int getIndex() const;
    bool setIndex(int index);
    //! @}

    //! \name Rework flags
    //! A setter emits its own signal only when the stored value changed, after sigPropertiesChanged.
    //! @{
    bool isAmendable() const;
    void setAmendable(bool amendable);
    bool isReworkable() const;
    void setReworkable(bool reworkable);
    bool isReworkToDo() const;
    void setReworkToDo(bool reworkToDo);
    bool isReworkDone() const;
    void setReworkDone(bool reworkDone);
    //! @}

    //! \name Run status
    //! @{
    //! The entry "status"; CeGsWaiting when absent.
    EnGuiStatus getStatus() const;

    /*!
     * Applies \a status, or the pending status for _CeGsUseNext. A negative
     * value changes nothing. When "status" changes, sigPropertiesChanged
     * ("status") and then sigStatusChanged() are emitted and nothing is
     * pending any more. Values of 0 or more are applied without any rule.
     */
    void setStatus(int status);

    /*!
     * Checks the move from the current status to \a newStatus and, when it
     * is accepted, makes \a newStatus pending. An empty \a allowedFrom
     * accepts any non-final current status. A move from a final status to a
     * non-final one needs a special function mode or the type "inputPolling".
     * A refusal with a non-empty list is logged.
     */
    bool prepareStatus(const QList<EnGuiStatus> &allowedFrom, EnGuiStatus newStatus);

    //! \name Transition rules of the run commands
    //! \a index addresses one sibling; a negative index addresses every receiver.
    //! @{
    bool prepareStart(int index);
    bool preparePause(int index);
    bool prepareResume(int index);
    bool prepareStop(int index, bool doneOk);
    bool prepareSkip(int index, const QString &comment);
    bool prepareLeave(int index);
    bool prepareReset();
    //! @}
    //! @}

    //! \name Sequencer
    //! @{
    //! The sequencer while it exists, else null; the object never keeps it alive.
    QSharedPointer<Sequencer> sequencer() const;
    //! The sequencer's function mode, "Normal" once the sequencer is gone.
    QString sequencerFunctionMode() const;
    //! Whether the function mode is anything but "Normal" (step amend or sequence rework).
    bool isSpecialFunctionMode() const;
    //! \a data with the sequencer's pending comment written over it; \a data itself once the sequencer is gone.
    QVariantMap mergeSequencerComment(const QVariantMap &data) const;
    //! @}

    //! The text of \a status: "NotStarted", "Running", … or "Undefined".
    static QString statusToString(int status);
    //! The texts of \a statuses as "{Running, Paused}", "{*}" for an empty list.
    static QString statusListToString(const QList<EnGuiStatus> &statuses);

signals:
    void sigPropertiesChanged(const QString &propertyName);
    void sigStatusChanged(DAbstractGui::EnGuiStatus newStatus);
    void amendableChanged();
    void reworkableChanged();
    void reworkToDoChanged();
    void reworkDoneChanged();

private:
    static bool isFinal(int status) { return status >= _CeGsFirstDone; }
    bool isAddressed(int index) const;
    bool prepareFallBack();
    void rememberFinalStatus();
    bool setFlag(const QString &key, bool value);

    QWeakPointer<Sequencer> m_sequencer;
    qint32 m_nextStatus = _CeGsUnset;
    QVariantMap m_properties;
};

/*!
 * A comment map {"comment", "commentDate" (now, local time), "commentOrigin"};
 * an empty map when both texts are empty.
 */
SEQUENCERLIB_EXPORT QVariantMap makeCommentData(const QString &comment, const QString &origin);
