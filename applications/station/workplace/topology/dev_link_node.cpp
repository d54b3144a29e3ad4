/*
 * Keeps the data a round topology node shows and supplies its QML component. A setter stores first
 * and emits afterwards, so a slot called directly by the signal already reads the new value. There
 * is no equality check: setting the same text again still notifies.
 */
#include <station/workplace/topology/dev_link_node.h>

#include <station/workplace/topology/product_node.h>
#include <graph_kit/qan_delegate_cache.h>

const QString DevLinkNode::c_channelLinkUuid = QStringLiteral("IONODE");

DevLinkNode::DevLinkNode(QObject *parent)
    : qan::Node(parent)
{
}

DevLinkNode::~DevLinkNode() = default;

QQmlComponent *DevLinkNode::delegate(QQmlEngine &engine, QObject *)
{
    // Function-local static, so calls share one cache; the parent argument is ignored.
    static qan::DelegateCache cache("qrc:/workplace/DevLinkNode.qml");
    return cache.get(engine);
}

void DevLinkNode::setImage(const QString &image)
{
    m_image = image;
    emit devLinkNodeChanged();
}

void DevLinkNode::setImageData(const QByteArray &bytes)
{
    // Goes through setImage(), so the signal is emitted once, after the converted URL is stored.
    setImage(ProductNode::bmpDataUrl(bytes));
}

void DevLinkNode::setTitle(const QString &title)
{
    m_title = title;
    emit devLinkNodeChanged();
}

void DevLinkNode::setUuid(const QString &uuid)
{
    // The uuid property is CONSTANT, so this signal does not make QML bindings read it again.
    m_uuid = uuid;
    emit devLinkNodeChanged();
}

void DevLinkNode::setLeftUuid(const QString &uuid)
{
    m_leftUuid = uuid;
    emit devLinkNodeChanged();
}

void DevLinkNode::setLeftName(const QString &name)
{
    m_leftName = name;
    emit devLinkNodeChanged();
}

void DevLinkNode::setRightUuid(const QString &uuid)
{
    m_rightUuid = uuid;
    emit devLinkNodeChanged();
}

void DevLinkNode::setRightName(const QString &name)
{
    m_rightName = name;
    emit devLinkNodeChanged();
}

void DevLinkNode::setType(const QString &type)
{
    m_type = type;
    emit devLinkNodeChanged();
}
