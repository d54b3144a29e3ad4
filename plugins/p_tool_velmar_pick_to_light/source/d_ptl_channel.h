#pragma once

#include <utilities/kernel/d_object.h>
#include <utilities/models/q_object_list_model.h>

#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace PickToLightTool {

/*!
 * One position of the pick-to-light tool as its maintenance panel shows
 * it: the position's id, the tool channels of its light ("<id>.EN", the
 * enable channel) and of its detector ("<id>.ST", the state channel), the
 * detector's last level (value) and whether the light was last read lit
 * (enableStatus).
 */
class DPtlChannel : public DObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id NOTIFY idChanged FINAL)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged FINAL)
    Q_PROPERTY(QString label READ label NOTIFY labelChanged FINAL)
    Q_PROPERTY(bool value READ value NOTIFY valueChanged FINAL)
    Q_PROPERTY(bool enableStatus READ getEnableStatus NOTIFY enStatusChanged FINAL)

public:
    explicit DPtlChannel(QObject *parent = nullptr);

    /*!
     * A position without a parent from a channel entry: its id is the part
     * of the entry's "id" before the one dot ("X1" of "X1.EN"), empty when
     * the id is not of that form; its name the entry's "name". Null for an
     * empty entry.
     */
    static QSharedPointer<DPtlChannel> create(const QVariantMap &entry);

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    QString label() const { return m_label; }
    bool value() const { return m_value; }
    bool getEnableStatus() const { return m_enableStatus; }
    QString getEnChannel() const { return m_enChannel; }
    QString getStChannel() const { return m_stChannel; }

    void setId(const QString &id);
    void setName(const QString &name);
    void setLabel(const QString &label);
    void setEnChannel(const QString &channel);
    void setStChannel(const QString &channel);
    //! Tells QML every time, so that a box clicked without effect is set back to the level read.
    void setEnableStatus(bool enableStatus);
    /*!
     * Takes a detector reading: the one element of a one-element list, or a
     * number, as a truth value (telling QML every time); a list of another
     * length or anything else changes nothing. Always true.
     */
    Q_INVOKABLE bool setValue(const QVariant &value);

signals:
    void idChanged();
    void nameChanged();
    void labelChanged();
    void valueChanged();
    void enStatusChanged();

private:
    QString m_id;
    QString m_enChannel;
    QString m_stChannel;
    QString m_name;
    QString m_label;
    bool m_value = false;
    bool m_enableStatus = false;
};

class OLM_DPtlChannel : public __qobjectsqmllist::QObjectListModelBase<DPtlChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

} // namespace PickToLightTool
