#pragma once

#include <sequencer/run/d_abstract_gui.h>
#include <sequencer/sequencerlib_global.h>

#include <utilities/models/q_object_list_model.h>

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

class DGuiStep;
class DMediaData;
class Sequencer;

/*!
 * One action of a running step, as the operator sees it: its name, its
 * information line, its run status and its target point on the step
 * picture.
 *
 * The property map is the action's map from the sequence file ("id",
 * "label", "info", "instructions", "color", "x", "y", "size") with the
 * keys of the run-status base. A running step makes one action per entry
 * of its "actions" list through create(), which wires the step's eight
 * action signals to the run commands below and the action's change
 * signals back to the step. Every action of a step receives every
 * command; the index argument tells the addressed action from its
 * siblings, which follow the base's rules for "another object".
 *
 * The action points at its step's media data without owning it, so that
 * starting and stopping it can move the media panels to its own media.
 * It lives on its step's thread and takes no locks.
 */
class SEQUENCERLIB_EXPORT DGuiAction : public DAbstractGui
{
    Q_OBJECT
    Q_PROPERTY(QString id READ getId NOTIFY sigMyPropertiesChanged)
    Q_PROPERTY(QString name READ getName NOTIFY sigMyPropertiesChanged)
    Q_PROPERTY(QString displayInfo READ getDisplayInfo NOTIFY sigMyPropertiesChanged)
    Q_PROPERTY(QString instructions READ getInstructions NOTIFY sigMyPropertiesChanged)
    Q_PROPERTY(QString color READ getColor NOTIFY sigMyPropertiesChanged)
    Q_PROPERTY(double x READ getX NOTIFY sigMyPropertiesChanged)
    Q_PROPERTY(double y READ getY NOTIFY sigMyPropertiesChanged)
    Q_PROPERTY(double size READ getSize NOTIFY sigMyPropertiesChanged)
    Q_PROPERTY(bool updated READ isUpdated NOTIFY sigActionUpdated)

public:
    /*!
     * An action built from \a action at position \a index of its step.
     * Its object name is "GuiAction-" followed by the label; property
     * changes of the base are relayed as sigMyPropertiesChanged() and then
     * as sigActionChanged().
     */
    DGuiAction(const QVariantMap &action, int index, const QSharedPointer<Sequencer> &sequencer,
               QObject *parent = nullptr);
    ~DGuiAction() override;

    /*!
     * A new action wired to \a step, holding the step's media data. Null,
     * with a critical log line, without a step or when a connection cannot
     * be made; the log then carries the failed connections' bits in
     * hexadecimal after ", errorCode =".
     */
    static QSharedPointer<DGuiAction> create(const QVariantMap &action, int index,
                                             const QSharedPointer<Sequencer> &sequencer, DGuiStep *step);

    //! Error bits of create(), one per connection it makes.
    enum EnConnectionError {
        CeCnxActionChanged = 0x1,
        CeCnxStatusChanged = 0x2,
        CeCnxStartAction = 0x100,
        CeCnxStopAction = 0x200,
        CeCnxPauseAction = 0x400,
        CeCnxResumeAction = 0x800,
        CeCnxLeaveAction = 0x1000,
        CeCnxSkipAction = 0x2000,
        CeCnxForceLeaveAction = 0x4000,
        CeCnxUpdateActionInfo = 0x8000,
    };

    QString getName() const;
    QString getDisplayInfo() const;
    QString getInstructions() const;
    QString getColor() const;
    double getX() const;
    double getY() const;
    double getSize() const;
    //! Always true: sigActionUpdated() only tells QML the information line was refreshed.
    bool isUpdated() const;

    //! The step's media data; null when none was given or when it was deleted.
    QPointer<DMediaData> mediaData() const;
    /*!
     * Points the action at \a mediaData. A change, comparing the pointers
     * as usable (a deleted object counts as null), emits sigActionChanged().
     */
    void setMediaData(QPointer<DMediaData> mediaData);

public slots:
    void cmdStartAction(int index);
    /*!
     * Ends the action addressed by \a index with success or failure. With
     * \a forceStatus the status rule is skipped: the media and the
     * information line are updated but the status stays as it is.
     */
    void cmdStopAction(int index, bool doneOk = false, bool forceStatus = false,
                       const QString &displayInfo = QString());
    //! Writes a non-empty \a displayInfo to "info" of the addressed action; emits sigActionUpdated() even when unchanged.
    void cmdUpdateActionInfo(int index, const QString &displayInfo = QString());
    void cmdPauseAction(int index);
    void cmdResumeAction(int index);
    void cmdLeaveAction();
    void cmdForceLeaveAction(int index);
    void cmdSkipAction(int index, const QString &comment);

signals:
    void sigActionChanged(int index, QString id);
    void sigMyPropertiesChanged(QString propertyName);
    void sigActionUpdated();

private slots:
    void sltPropertiesChanged(QString propertyName);

private:
    bool isCommandTarget(int index) const;

    QPointer<DMediaData> m_mediaData;
};

class SEQUENCERLIB_EXPORT OLM_DGuiAction : public __qobjectsqmllist::QObjectListModelBase<DGuiAction>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};
