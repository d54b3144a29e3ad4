#pragma once

#include <graph_kit/graph_kit_global.h>
#include <graph_kit/qan_graph.h>

#include <QPointer>
#include <QString>

#include <functional>

class QQmlComponent;

/*!
 * The graph item of the editors' drawings: a kit graph whose ports are the
 * hidden 1-by-1 anchors of "qrc:/qanava-items/HiddenPort.qml" and which
 * inserts step edges, the edges a step can be dropped on.
 *
 * QML type CustomGraph of module App 1.0 (registerQmlTypes()).
 */
class GRAPH_KIT_EXPORT CustomGraph : public qan::Graph
{
    Q_OBJECT

public:
    explicit CustomGraph(QQuickItem *parent = nullptr);
    ~CustomGraph() override;

    //! Registers CustomGraph and StepEdge in App 1.0 and the kit's own module; a second call does nothing.
    static void registerQmlTypes();

    //! Looks up an item of the user interface by its object name; null when there is none.
    using ItemFinder = std::function<QObject *(const QString &objectName)>;

    /*!
     * Sets how findGraph() looks up items: the application hands in its
     * user interface's lookup, since the kit does not know the windows.
     * Set and used on the GUI thread.
     */
    static void setItemFinder(ItemFinder finder);

    /*!
     * Finds the graph item named \a name through the item finder. When it
     * is a CustomGraph, \a out (when given) takes it and the result is
     * true; without a finder the result is false.
     */
    static bool findGraph(const QString &name, QPointer<CustomGraph> *out = nullptr);

    //! A step edge from \a source to \a destination, or null when either is null or the graph has no QML engine.
    Q_INVOKABLE qan::Edge *insertCustomEdge(qan::Node *source, qan::Node *destination);

protected:
    void classBegin() override;

private:
    void createPortDelegate();

    bool m_portDelegateMade = false;
};
