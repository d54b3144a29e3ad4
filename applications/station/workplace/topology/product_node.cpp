/*
 * Holds the values that a topology card displays and reports changes through one shared signal. A
 * stored value reaches a live QML binding only when that signal fires, and since the notifying
 * properties share it, one emission refreshes them together. Values stored silently are therefore
 * seen when the card first reads them or at the next emission by another setter. Picture bytes are
 * first turned into a data URL and then take the same path as any other image.
 */
#include <station/workplace/topology/product_node.h>

#include <graph_kit/qan_delegate_cache.h>

ProductNode::ProductNode(QObject *parent)
    : qan::Node(parent)
{
}

ProductNode::~ProductNode() = default;

QQmlComponent *ProductNode::delegate(QQmlEngine &engine, QObject *)
{
    static qan::DelegateCache cache("qrc:/workplace/ProductNode.qml");
    return cache.get(engine);
}

void ProductNode::setImage(const QString &image)
{
    m_image = image;
    emit sigProductNodeChanged();
}

// The bytes must already be Base64 text, as nothing is encoded here. For example, "Qk0=" followed
// by two zero bytes gives "data:image/bmp;base64,Qk0=".
QString ProductNode::bmpDataUrl(const QByteArray &bytes)
{
    // The picture arrives as text in a byte buffer that may carry a terminator.
    const int end = bytes.indexOf('\0');
    const QByteArray text = end < 0 ? bytes : bytes.left(end);
    return QStringLiteral("data:image/bmp;base64,") + QString::fromLatin1(text);
}

void ProductNode::setImageData(const QByteArray &bytes)
{
    setImage(bmpDataUrl(bytes));
}

void ProductNode::setTitle(const QString &title)
{
    m_title = title;
    emit sigProductNodeChanged();
}

void ProductNode::setUuid(const QString &uuid)
{
    m_uuid = uuid;
}

void ProductNode::setDescription(const QString &description)
{
    // Because the signal is shared, notifying for an unchanged text would also re-evaluate the
    // bindings on the other properties.
    if (m_description == description)
        return;
    m_description = description;
    emit sigProductNodeChanged();
}

void ProductNode::setLabelVisible(bool visible)
{
    m_isLabelVisible = visible;
    emit sigProductNodeChanged();
}

void ProductNode::setDescriptionVisible(bool visible)
{
    m_isDescriptionVisible = visible;
    emit sigProductNodeChanged();
}

void ProductNode::setInfoVisible(bool visible)
{
    m_isInfoVisible = visible;
    emit sigProductNodeChanged();
}

void ProductNode::setHasChildren(bool hasChildren)
{
    m_hasChildren = hasChildren;
}

void ProductNode::setMaxChildren(int maxChildren)
{
    m_maxChildren = maxChildren;
}

void ProductNode::setType(const QString &type)
{
    m_type = type;
}

void ProductNode::setChildName(const QString &name)
{
    m_childrenName = name;
    emit sigProductNodeChanged();
}

void ProductNode::setParentName(const QString &name)
{
    m_parentName = name;
}

void ProductNode::setCanDelete(bool canDelete)
{
    m_canDelete = canDelete;
    emit sigProductNodeChanged();
}

void ProductNode::setColor(const QString &color)
{
    m_color = color;
    emit sigProductNodeChanged();
}

void ProductNode::setIsReadOnly(bool readOnly)
{
    m_isReadOnly = readOnly;
    emit sigProductNodeChanged();
}
