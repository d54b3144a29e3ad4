#pragma once

#include <graph_kit/qan_node.h>

#include <QByteArray>
#include <QString>

class QQmlComponent;
class QQmlEngine;

/*!
 * The small round nodes of the topology drawing ("qrc:/workplace/
 * DevLinkNode.qml"): the driver through which a device reaches its
 * hardware (type "driver"), and the channel link between a device and a
 * tool with channels (type "link", uuid "IONODE").
 *
 * Each setter stores its value and emits devLinkNodeChanged(), which
 * notifies every property but uuid.
 */
class DevLinkNode : public qan::Node
{
    Q_OBJECT
    Q_PROPERTY(QString image READ image WRITE setImage NOTIFY devLinkNodeChanged)
    Q_PROPERTY(QString title READ title NOTIFY devLinkNodeChanged)
    Q_PROPERTY(QString uuid READ uuid CONSTANT)
    Q_PROPERTY(QString leftUuid READ leftUuid NOTIFY devLinkNodeChanged)
    Q_PROPERTY(QString rightUuid READ rightUuid NOTIFY devLinkNodeChanged)
    Q_PROPERTY(QString leftName READ leftName NOTIFY devLinkNodeChanged)
    Q_PROPERTY(QString rightName READ rightName NOTIFY devLinkNodeChanged)
    Q_PROPERTY(QString type READ type NOTIFY devLinkNodeChanged)
    Q_PROPERTY(bool isChannelNode READ isChannelNode NOTIFY devLinkNodeChanged)

public:
    //! The uuid of every channel-link node.
    static const QString c_channelLinkUuid;

    explicit DevLinkNode(QObject *parent = nullptr);
    ~DevLinkNode() override;

    //! The round node's component of the process, built on first use in \a engine.
    static QQmlComponent *delegate(QQmlEngine &engine, QObject *parent = nullptr);

    //! A resource URL.
    QString image() const { return m_image; }
    void setImage(const QString &image);
    //! As ProductNode::setImageData().
    void setImageData(const QByteArray &bytes);

    //! "Channels" for a channel link; the driver kind for a driver.
    QString title() const { return m_title; }
    void setTitle(const QString &title);

    //! "IONODE" for a channel link; the driver's object identifier, or empty, for a driver.
    QString uuid() const { return m_uuid; }
    void setUuid(const QString &uuid);

    //! Channel link: the device's object identifier and title.
    QString leftUuid() const { return m_leftUuid; }
    void setLeftUuid(const QString &uuid);
    QString leftName() const { return m_leftName; }
    void setLeftName(const QString &name);
    //! Channel link: the tool's object identifier and title.
    QString rightUuid() const { return m_rightUuid; }
    void setRightUuid(const QString &uuid);
    QString rightName() const { return m_rightName; }
    void setRightName(const QString &name);

    //! "link" or "driver".
    QString type() const { return m_type; }
    void setType(const QString &type);
    //! The type is "link" (case-sensitive).
    bool isChannelNode() const { return m_type == QLatin1String("link"); }

signals:
    void devLinkNodeChanged();

private:
    QString m_image;
    QString m_title;
    QString m_uuid;
    QString m_leftUuid;
    QString m_rightUuid;
    QString m_leftName;
    QString m_rightName;
    QString m_type;
};
