#pragma once

#include <sequencer/sequencerlib_global.h>

#include <utilities/models/q_object_list_model.h>

#include <QHash>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class DGuiTool;

/*!
 * One line of a tool on the production page: a label, a target value, the
 * current value and how close the current value stands to the target.
 *
 * A definition map and a field update address the members by key:
 * "current", "fieldId", "grouped", "label", "proximity", "target",
 * "visible". Texts are accepted when not empty, booleans when valid, and
 * "proximity" only as one of "na", "out", "near", "in" (case-sensitive). A
 * refused value leaves the member as it was.
 *
 * Which fields a tool has comes entirely from the step plug-in.
 */
class SEQUENCERLIB_EXPORT DGuiField : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ label NOTIFY sigFieldChanged)
    Q_PROPERTY(QString target READ target NOTIFY sigFieldChanged)
    Q_PROPERTY(QString current READ current NOTIFY sigFieldChanged)
    Q_PROPERTY(DGuiField::EnProximityValues proximity READ proximity NOTIFY sigFieldChanged)
    Q_PROPERTY(bool grouped READ grouped NOTIFY sigFieldChanged)
    Q_PROPERTY(bool visible READ visible NOTIFY sigFieldChanged)

public:
    enum EnProximityValues : int {
        CePvNA = 0,
        CePvOut = 1,
        CePvNear = 2,
        CePvIn = 3,
    };
    Q_ENUM(EnProximityValues)

    /*!
     * A field from \a definition, at \a index of the list it came from. An
     * invalid value counts as the text "-". When an entry is refused the
     * definition is logged and the field is hidden.
     */
    DGuiField(const QVariantMap &definition, int index, QObject *parent = nullptr);

    //! A field owned by \a tool whose changes the tool announces as its fieldsChanged().
    static QSharedPointer<DGuiField> create(const QVariantMap &definition, int index, DGuiTool *tool);

    /*!
     * Applies \a value to the member of \a key. With \a changed the change is
     * reported there and nothing is emitted; without it a change emits
     * sigFieldChanged(). Returns whether the value was accepted (false for an
     * unknown key).
     */
    bool updateField(const QString &key, const QVariant &value, bool *changed = nullptr);

    //! \name Setters of the field keys
    //! Each returns whether \a value is accepted and sets \a changed when it changed the member.
    //! @{
    bool setCurrent(const QVariant &value, bool &changed);
    bool setFieldId(const QVariant &value, bool &changed);
    bool setGrouped(const QVariant &value, bool &changed);
    bool setLabel(const QVariant &value, bool &changed);
    bool setProximity(const QVariant &value, bool &changed);
    bool setTarget(const QVariant &value, bool &changed);
    bool setVisible(const QVariant &value, bool &changed);
    //! @}

    QString fieldId() const { return m_fieldId; }
    int index() const { return m_index; }
    QString label() const { return m_label; }
    QString target() const { return m_target; }
    QString current() const { return m_current; }
    EnProximityValues proximity() const { return m_proximity; }
    bool grouped() const { return m_grouped; }
    bool visible() const { return m_visible; }

signals:
    void sigFieldChanged();

private:
    using Setter = bool (DGuiField::*)(const QVariant &, bool &);
    //! The setter of each field key; shared by every field.
    static const QHash<QString, Setter> &setters();
    //! The texts that "proximity" accepts.
    static const QHash<QString, EnProximityValues> &proximities();

    QString m_fieldId;
    int m_index;
    QString m_label;
    QString m_target;
    QString m_current;
    EnProximityValues m_proximity = CePvNA;
    bool m_grouped = false;
    bool m_visible = true;
};

using pDGuiField = QSharedPointer<DGuiField>;

//! The fields of one tool, in display order.
class SEQUENCERLIB_EXPORT OLM_DGuiField : public __qobjectsqmllist::QObjectListModelBase<DGuiField>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};
