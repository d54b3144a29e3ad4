#pragma once

#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

class DGuiSequence;
class Sequencer;

/*!
 * The verdict of the station's last run, for the page the operator comes
 * back to once the run page has gone (the main menu, the production
 * choice): how the run ended (OK, not OK, stopped; a rework), its product's
 * serial number, its last result (the last action's values, as the action
 * list showed them) and whether anything was skipped. It stays until the
 * next run starts or the operator dismisses it.
 *
 * The verdict follows the sequencer it is given: the run's actions and
 * skips as they come, and the run's end (Sequencer::sigRunEnded()). Its
 * texts are in the station's language, numbers too; nothing of it is kept
 * or sent.
 *
 * A property of the launch controller ("runVerdict"), type "RunVerdict" of
 * the QML module Station.Production 1.0.
 */
class RunVerdict : public QObject
{
    Q_OBJECT

    //! Whether there is a verdict to show.
    Q_PROPERTY(bool shown READ isShown NOTIFY changed)
    //! "ok", "nok" or "stopped"; empty without a verdict.
    Q_PROPERTY(QString outcome READ outcome NOTIFY changed)
    //! Whether the run was a rework of a finished product.
    Q_PROPERTY(bool rework READ isRework NOTIFY changed)
    Q_PROPERTY(QString serialNumber READ serialNumber NOTIFY changed)
    //! The sequence's reference and name, as the run page named them.
    Q_PROPERTY(QString sequenceId READ sequenceId NOTIFY changed)
    Q_PROPERTY(QString sequenceName READ sequenceName NOTIFY changed)
    //! The verdict as a sentence: "SN-1: the run ended OK".
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    /*!
     * The last result: the values of the last action that reported any
     * ("Last result, Screw 2: Prog 1 - C 4.57 Nm - A 185°"), else the
     * verdict of the last action ("Last result, Frame: OK"); empty when no
     * action ended.
     */
    Q_PROPERTY(QString lastResult READ lastResult NOTIFY changed)
    //! Whether the last result was OK.
    Q_PROPERTY(bool lastResultOk READ lastResultOk NOTIFY changed)
    //! How many skips the run had (an action, a step, steps up to another, the rest).
    Q_PROPERTY(int skips READ skips NOTIFY changed)
    //! "Skipped: 2" when the run had skips, else empty.
    Q_PROPERTY(QString skipsText READ skipsText NOTIFY changed)
    //! When the run ended, as the clock of the screens shows the time.
    Q_PROPERTY(QString endTime READ endTime NOTIFY changed)

public:
    explicit RunVerdict(QObject *parent = nullptr);
    ~RunVerdict() override;

    /*!
     * Follows the runs of \a sequencer from now on: each run's end makes a
     * new verdict, and a run that starts clears it.
     */
    void followSequencer(Sequencer *sequencer);

    //! A skip of the rest of the run, which its sequence reports as its end only.
    void noteSkip();
    //! No verdict any more: a run was launched.
    void clear();
    //! The operator has read the verdict.
    Q_INVOKABLE void dismiss();

    bool isShown() const { return !m_outcome.isEmpty(); }
    QString outcome() const { return m_outcome; }
    bool isRework() const { return m_rework; }
    QString serialNumber() const { return m_serialNumber; }
    QString sequenceId() const { return m_sequenceId; }
    QString sequenceName() const { return m_sequenceName; }
    QString headline() const;
    QString lastResult() const;
    bool lastResultOk() const { return m_lastResultOk; }
    int skips() const { return isShown() ? m_skips : 0; }
    QString skipsText() const;
    QString endTime() const;

    //! Registers the QML type, once per process.
    static void registerQmlType();

Q_SIGNALS:
    void changed();

private:
    void followSequence(DGuiSequence *sequence);
    void recordActionEnd(const QString &actionId);
    void recordRunEnd(bool stopped, bool succeeded);

    QPointer<Sequencer> m_sequencer;
    QPointer<DGuiSequence> m_sequence;
    QList<QMetaObject::Connection> m_sequenceConnections;

    // The run under way.
    int m_runSkips = 0;
    QString m_runLastActionName;
    QString m_runLastActionInfo;
    bool m_runLastActionOk = false;

    // The verdict shown.
    QString m_outcome;
    bool m_rework = false;
    QString m_serialNumber;
    QString m_sequenceId;
    QString m_sequenceName;
    QString m_lastActionName;
    QString m_lastActionInfo;
    bool m_lastResultOk = false;
    int m_skips = 0;
    QDateTime m_endTime;
};
