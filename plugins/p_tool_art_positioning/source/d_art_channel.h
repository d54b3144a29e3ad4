#pragma once

#include <utilities/kernel/d_object.h>
#include <utilities/models/q_object_list_model.h>

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace ArtPositioningTool {

/*!
 * One status channel of the ART tool as a maintenance panel would hold it:
 * its identifier, display name, label, kind and the command whose reply
 * gives its value. The ART system reports no channel values: setValue()
 * accepts every value and stores none, and no kind is known
 * (c_channelTypesMap is empty), so a channel's type stays CeCtUnknown.
 */
class DArtChannel : public DObject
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

    static const QMap<QString, EnChannelType> c_channelTypesMap;

    explicit DArtChannel(QObject *parent = nullptr);

    //! A channel without a parent from an entry ("id", "name", "label", "type"); null for an empty entry.
    static QSharedPointer<DArtChannel> create(const QVariantMap &entry);

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    QString label() const { return m_label; }
    QVariant value() const { return m_value; }
    EnChannelType type() const { return m_type; }
    QString readCommand() const { return m_readCommand; }

    void setId(const QString &id);
    void setName(const QString &name);
    void setLabel(const QString &label);
    void setType(EnChannelType type);
    void setReadCommand(const QString &command) { m_readCommand = command; }
    //! True, storing nothing: the ART system gives its channels no value to show.
    bool setValue(const QVariant &value);

signals:
    void idChanged();
    void nameChanged();
    void labelChanged();
    void valueChanged();
    void typeChanged();
    //! For listeners that switch a channel; the plug-in itself emits it nowhere.
    void sigSwitchChannelValue(const QString &channelId);

private:
    QString m_id;
    QString m_name;
    QString m_label;
    QString m_readCommand;
    QVariant m_value;
    EnChannelType m_type = CeCtUnknown;
};

class OLM_DArtChannel : public __qobjectsqmllist::QObjectListModelBase<DArtChannel>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

} // namespace ArtPositioningTool
