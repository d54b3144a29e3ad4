#pragma once

#include <sequencer/sequencerlib_global.h>

#include <utilities/models/q_object_list_model.h>

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

/*!
 * One action of a step as a step plug-in works with it, built from one map
 * of the step parameters' "actions" list.
 *
 * The parameters keep the action map as it came: setStatus(), setLabel(),
 * setRetries() and setRetryMode() change only their own member, so
 * "status", "label" and "retries" inside getParameters() keep the values of
 * the map.
 *
 * The step plug-in that builds a record owns it and uses it only on its own
 * thread; nothing is locked.
 */
class SEQUENCERLIB_EXPORT Action : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id NOTIFY sigStatusChanged)
    Q_PROPERTY(QString label READ getLabel NOTIFY sigStatusChanged)
    Q_PROPERTY(QString displayInfo READ getDisplayInfo NOTIFY sigStatusChanged)
    Q_PROPERTY(Status status READ getStatus NOTIFY sigStatusChanged)

public:
    enum Status : qint32 {
        ACTION_DONE = -1,
        ACTION_NOT_STARTED = 0,
        ACTION_RUNNING = 1,
        ACTION_SUCCESS = 2,
        ACTION_FAILURE = 3,
        ACTION_SKIPPED = 4,
        // The same values under the names the step plug-ins use.
        PENDING = ACTION_NOT_STARTED,
        IN_PROGRESS = ACTION_RUNNING,
        DONE = ACTION_SUCCESS,
        FAILED = ACTION_FAILURE,
        SKIP = ACTION_SKIPPED,
    };
    Q_ENUM(Status)

    /*!
     * A record of \a action: "id" and "label" as text, "retries" as int (0
     * when absent), the status from the status words "FAILED", "NOK" (failure),
     * "OK", "DONE" (success), "SKIP" (skipped), "IN_PROGRESS" (running),
     * compared case-sensitively; any other word gives ACTION_NOT_STARTED.
     * The retry mode always starts false.
     */
    explicit Action(const QVariantMap &action);

    QString id() const;
    const QString &getLabel() const;
    //! Emits sigStatusChanged().
    void setLabel(const QString &label);
    QString getDisplayInfo() const;
    //! Emits sigStatusChanged().
    void setDisplayInfo(const QString &displayInfo);
    Status getStatus() const;
    //! Emits sigStatusChanged(), also when the status is the same.
    void setStatus(Status status);
    int getRetries() const;
    void setRetries(int retries);
    bool getRetryMode() const;
    void setRetryMode(bool retryMode);

    QVariantMap getParameters() const;
    //! The value under \a key, an invalid variant when absent.
    QVariant getParameter(const QString &key) const;
    bool containsParameter(const QString &key) const;
    /*!
     * Stores \a value under \a key and emits sigStatusChanged(), also when the
     * value did not change. An empty key is logged and stores nothing.
     */
    void setParameter(const QString &key, const QVariant &value);

    //! The status of an action map's "status" word.
    static Status statusFromText(const QString &text);

signals:
    void sigStatusChanged();

private:
    QString m_id;
    QString m_label;
    QString m_displayInfo;
    QVariantMap m_parameters;
    Status m_status = ACTION_NOT_STARTED;
    bool m_retryMode = false;
    int m_retries = 0;
};

//! The actions of one step, in step order.
class SEQUENCERLIB_EXPORT OLM_Action : public __qobjectsqmllist::QObjectListModelBase<Action>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};
