#pragma once

#include "d_object.h"
#include "q_object_list_model.h"

#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace BitSocketTrayTool {

/*!
 * A status channel of the tray's maintenance panel. Its value is the
 * alarm seen from the tray's readiness: setValue() stores the negation of
 * what it is given, so a tray that reports ready shows an unlit lamp. No
 * channel of the tray is switched from the panel (isSwitchable() is false).
 */
class DOlvanChannel : public DObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id NOTIFY idChanged FINAL)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged FINAL)
    Q_PROPERTY(QString label READ label NOTIFY labelChanged FINAL)
    Q_PROPERTY(QVariant value READ value NOTIFY valueChanged FINAL)
    Q_PROPERTY(EnChannelType type READ type NOTIFY typeChanged FINAL)

public:
    enum EnChannelType { CeCtUnknown = 0, CeCtString = 1, CeCtBool = 2, _CeCtNbr = 3 };
    Q_ENUM(EnChannelType)

    explicit DOlvanChannel(QObject *parent = nullptr);

    //! A parentless channel with the entry's "id" and "name"; null for an empty entry.
    static QSharedPointer<DOlvanChannel> create(const QVariantMap &entry);

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    QString label() const { return m_label; }
    QVariant value() const { return m_value; }
    EnChannelType type() const { return m_type; }
    QString readCommand() const { return m_readCommand; }

    //! Each setter signals only a change.
    void setId(const QString &id);
    void setName(const QString &name);
    void setLabel(const QString &label);
    void setType(EnChannelType type);
    void setReadCommand(const QString &command) { m_readCommand = command; }
    //! Stores the negation of \a ready's truth; always true.
    bool setValue(const QVariant &ready);

    Q_INVOKABLE bool isSwitchable() const { return false; }

signals:
    void idChanged();
    void nameChanged();
    void labelChanged();
    void valueChanged();
    void typeChanged();
    //! For listeners that switch a channel; the tray emits it nowhere.
    void sigSwitchChannelValue(const QString &channelId);

private:
    QString m_id;
    QString m_name;
    QString m_label;
    QString m_readCommand;
    QVariant m_value;
    EnChannelType m_type = CeCtUnknown;
};

class OLM_DOlvanChannel : public __qobjectsqmllist::QObjectListModelBase<DOlvanChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

} // namespace BitSocketTrayTool
