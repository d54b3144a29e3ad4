#pragma once

#include <graph_kit/qan_node.h>

#include <QByteArray>
#include <QString>

class QQmlComponent;
class QQmlEngine;

/*!
 * A device or a tool of the topology drawing (and, through RootNode, the
 * station itself): what its card ("qrc:/workplace/ProductNode.qml") shows
 * of the element and of its product. Made from native code only, through
 * the graph's typed insertion; the editor fills it right after.
 *
 * Every property but uuid is notified by sigProductNodeChanged(). A few
 * setters store silently (type, parent name, has-children, maximum of
 * children): the editor sets them before the card reads them.
 */
class ProductNode : public qan::Node
{
    Q_OBJECT
    Q_PROPERTY(QString image READ image WRITE setImage NOTIFY sigProductNodeChanged)
    Q_PROPERTY(QString title READ title NOTIFY sigProductNodeChanged)
    Q_PROPERTY(QString uuid READ uuid CONSTANT)
    Q_PROPERTY(QString description READ description NOTIFY sigProductNodeChanged)
    Q_PROPERTY(bool isLabelVisible READ isLabelVisible NOTIFY sigProductNodeChanged)
    Q_PROPERTY(bool isDescriptionVisible READ isDescriptionVisible NOTIFY sigProductNodeChanged)
    Q_PROPERTY(bool isInfoVisible READ isInfoVisible NOTIFY sigProductNodeChanged)
    Q_PROPERTY(bool hasChildren READ hasChildren NOTIFY sigProductNodeChanged)
    Q_PROPERTY(int maxChildren READ maxChildren NOTIFY sigProductNodeChanged)
    Q_PROPERTY(QString type READ type NOTIFY sigProductNodeChanged)
    Q_PROPERTY(QString childrenName READ childrenName NOTIFY sigProductNodeChanged)
    Q_PROPERTY(bool canDelete READ canDelete WRITE setCanDelete NOTIFY sigProductNodeChanged)
    Q_PROPERTY(QString color READ color WRITE setColor NOTIFY sigProductNodeChanged)
    Q_PROPERTY(bool isReadOnly READ isReadOnly NOTIFY sigProductNodeChanged)

public:
    explicit ProductNode(QObject *parent = nullptr);
    ~ProductNode() override;

    //! The card component of the process, built on first use in \a engine.
    static QQmlComponent *delegate(QQmlEngine &engine, QObject *parent = nullptr);

    //! A product picture's file path for devices and tools, a resource URL for the station.
    QString image() const { return m_image; }
    void setImage(const QString &image);
    /*!
     * Shows \a bytes, a BMP picture, as the image: "data:image/bmp;base64,"
     * followed by the bytes read as text up to the first zero byte.
     */
    void setImageData(const QByteArray &bytes);
    //! The image URL setImageData() makes of \a bytes; shared with the round nodes.
    static QString bmpDataUrl(const QByteArray &bytes);

    //! The element's name.
    QString title() const { return m_title; }
    void setTitle(const QString &title);

    //! The element's object identifier in braces; empty for the station.
    QString uuid() const { return m_uuid; }
    //! Set once by the drawing, right after the node is made.
    void setUuid(const QString &uuid);

    //! The product's family name; set and notified only when it changes.
    QString description() const { return m_description; }
    void setDescription(const QString &description);

    bool isLabelVisible() const { return m_isLabelVisible; }
    void setLabelVisible(bool visible);
    bool isDescriptionVisible() const { return m_isDescriptionVisible; }
    void setDescriptionVisible(bool visible);
    bool isInfoVisible() const { return m_isInfoVisible; }
    void setInfoVisible(bool visible);

    //! True for device nodes.
    bool hasChildren() const { return m_hasChildren; }
    void setHasChildren(bool hasChildren);
    //! The device product's maximum number of tools; 0 or less: no limit.
    int maxChildren() const { return m_maxChildren; }
    void setMaxChildren(int maxChildren);

    //! "root", "device" or "tool".
    QString type() const { return m_type; }
    void setType(const QString &type);

    //! The device product's reference: the tool list is filtered on it.
    QString childrenName() const { return m_childrenName; }
    void setChildName(const QString &name);

    //! The device product's parent name in the products catalogue.
    QString parentName() const { return m_parentName; }
    void setParentName(const QString &name);

    //! False for the device whose product family is the station product itself.
    bool canDelete() const { return m_canDelete; }
    void setCanDelete(bool canDelete);

    //! The product family's colour as six hexadecimal digits, without "#".
    QString color() const { return m_color; }
    void setColor(const QString &color);

    //! True in the maintenance drawing: the card shows no buttons.
    bool isReadOnly() const { return m_isReadOnly; }
    void setIsReadOnly(bool readOnly);

signals:
    void sigProductNodeChanged();

private:
    QString m_image;
    QString m_title;
    QString m_uuid;
    QString m_description;
    QString m_type;
    QString m_childrenName;
    QString m_parentName;
    QString m_color = QStringLiteral("000000");
    int m_maxChildren = 0;
    bool m_isLabelVisible = false;
    bool m_isDescriptionVisible = false;
    bool m_isInfoVisible = false;
    bool m_hasChildren = false;
    bool m_canDelete = true;
    bool m_isReadOnly = false;
};
