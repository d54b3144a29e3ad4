#pragma once

#include <station/workplace/topology/product_node.h>

/*!
 * The station at the left of the topology drawing: a product node with a
 * delegate of its own ("qrc:/workplace/RootNode.qml").
 */
class RootNode : public ProductNode
{
    Q_OBJECT

public:
    explicit RootNode(QObject *parent = nullptr);
    ~RootNode() override;

    //! The station's component of the process, built on first use in \a engine.
    static QQmlComponent *delegate(QQmlEngine &engine, QObject *parent = nullptr);
};
