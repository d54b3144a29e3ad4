#pragma once

#include <sequencer/sequencerlib_global.h>

#include <utilities/models/q_object_list_model.h>

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class DGuiMedia;
class DMediaData;

/*!
 * One action of a step, as the editors see it: one screw of a tightening
 * step, one branch of a switch, one button of a button-input step.
 *
 * The class keeps a fixed core (identifier, label, whether the editors
 * offer deletion and duplication) and puts every other parameter into a
 * free map of optional data, so that one class serves every step type.
 * The actions of the tightening step types are TighteningActionData, which
 * reads and writes its parameters through that same map.
 *
 * The action's pictures and instructions live in the media data of its
 * step, under the action's identifier; the action only refers to that
 * media data, and takes its entries out of it when it is destroyed.
 *
 * Actions are held through QSharedPointer and marked as owned by C++ for
 * QML, which may read them but never deletes one. They live on the main
 * thread.
 */
class SEQUENCERLIB_EXPORT ActionData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id NOTIFY sigIdChanged)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY sigLabelChanged)
    Q_PROPERTY(bool canDelete READ canDelete WRITE setCanDelete NOTIFY sigCanDeleteChanged)
    Q_PROPERTY(bool canDuplicate READ canDuplicate WRITE setCanDuplicate NOTIFY sigCanDuplicateChanged)
    Q_PROPERTY(QVariantMap optionalData READ optionalData NOTIFY sigOptionalDataChanged)
    Q_PROPERTY(DGuiMedia *instructions READ getInstructions NOTIFY sigInstructionsChanged)
    Q_PROPERTY(DGuiMedia *media READ getMedia NOTIFY sigMediaChanged)

public:
    ActionData(const QString &id, const QString &label, QObject *parent = nullptr);
    //! Takes the action's media and instructions out of its step's media data, when that still exists.
    ~ActionData() override;

    //! Whether the actions of \a stepType are TighteningActionData ("externalTightening", "tightening", "vision").
    static bool isTighteningStepType(const QString &stepType);

    /*!
     * An action read from \a parameters (an action object of a sequence
     * file, or an editor's map): "id" (a new braced UUID when empty),
     * "label", "canDelete" (true when absent), "canDuplicate" (as
     * "canDelete" when absent); its "media" and "instructions" go into
     * \a mediaData when given; every other entry becomes optional data, in
     * key order. Its class follows \a stepType. Never null.
     */
    static QSharedPointer<ActionData> create(const QVariantMap &parameters, DMediaData *mediaData,
                                             const QString &stepType);

    /*!
     * A copy labelled \a label, of the same class, with a new identifier,
     * the same optional data, and copies of its media and instructions in
     * the same media data. The copy may always be deleted and duplicated.
     */
    QSharedPointer<ActionData> duplicate(const QString &label) const;

    /*!
     * The parameters of a new action of \a stepType labelled \a label: the
     * tightening defaults (for the camera layout when
     * \a hasCameraPositionning) for the tightening step types, the label
     * alone for every other type.
     */
    static QVariantMap getDefaultNewAction(const QString &label, const QString &stepType,
                                           bool hasCameraPositionning);

    QString id() const { return m_id; }
    QString label() const { return m_label; }
    bool canDelete() const { return m_canDelete; }
    bool canDuplicate() const { return m_canDuplicate; }
    const QVariantMap &optionalData() const { return m_optionalData; }
    DMediaData *mediaData() const;

    void setLabel(const QString &label);
    void setCanDelete(bool canDelete);
    void setCanDuplicate(bool canDuplicate);

    //! The action's instructions item in its step's media data; null without one or without media data.
    DGuiMedia *getInstructions() const;
    //! The action's media item in its step's media data; null without one or without media data.
    DGuiMedia *getMedia() const;

    /*!
     * The action object of a sequence file: "id", "label", "canDelete",
     * "canDuplicate", then every optional entry that holds a value (an entry
     * of one of those four names replaces it), then its valid "media" and
     * "instructions" items.
     */
    QJsonObject toJson() const;

public Q_SLOTS:
    //! Stores \a value (a script value as its plain variant) under \a key and always notifies.
    void setData(QString key, QVariant value);
    //! Removes \a key; an absent key changes and emits nothing.
    void removeData(QString key);

Q_SIGNALS:
    void sigLabelChanged();
    //! Declared for the \c id property; the identifier never changes.
    void sigIdChanged();
    void sigCanDeleteChanged();
    void sigCanDuplicateChanged();
    void sigOptionalDataChanged(QString key);
    //! Declared for the \c instructions property; they are looked up anew on every read.
    void sigInstructionsChanged();
    //! Declared for the \c media property; it is looked up anew on every read.
    void sigMediaChanged();

private:
    //! A new C++-owned action of the kind of \a tightening.
    static QSharedPointer<ActionData> make(bool tightening, const QString &id, const QString &label);
    bool isTighteningAction() const;

    const QString m_id;
    QString m_label;
    bool m_canDelete = true;
    bool m_canDuplicate = true;
    QVariantMap m_optionalData;
    QPointer<DMediaData> m_mediaData;
};

/*!
 * The actions of a step in their order, as QML shows them.
 *
 * Besides appending, resetting and removing (with their row
 * notifications), the list can move one row and take a new order of the
 * same items, telling views each time.
 */
class SEQUENCERLIB_EXPORT OLM_ActionData : public __qobjectsqmllist::QObjectListModelBase<ActionData>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL

public:
    //! Moves row \a from to row \a to; rows outside the list, or equal rows, change nothing.
    void moveItem(int from, int to);
    //! Replaces the list by \a items, the same items in another order, as one layout change.
    void reorderItems(const QList<QSharedPointer<ActionData>> &items);
};
