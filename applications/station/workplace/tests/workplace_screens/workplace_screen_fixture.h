#pragma once

#include <station/workplace/tests/workplace_fixture.h>
#include <station/workplace/tests/workplace_screens/workplace_screen_setup.h>
#include <station/workplace/tests/workplace_screens/workplace_stand_ins.h>

#include <graph_kit/custom_graph.h>
#include <station/workplace/topology/dev_link_node.h>
#include <station/workplace/topology/product_node.h>
#include <test_support/quick_item_search.h>
#include <station/workplace/topology/root_node.h>
#include <station/workplace/topology/topology_graph.h>
#include <utilities/ui/gui_engine.h>
#include <station/workplace/workplace_controller.h>

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace WorkplaceTest {

/*!
 * The workplace screens offscreen as an operator uses them: a window of
 * the program's own QML (from the resources) over the real topology
 * editor, the real workspace of the workspace test plug-ins and a real
 * products catalogue file, with a stand-in for the application object's
 * functions and the device detectors. Items are found by object name and
 * driven with mouse and key events on the window.
 *
 * A test calls startBench() from initTestCase(), loads a workspace with
 * m_bench.load(), shows a screen with showQml() and closes it with
 * closeScreen() in cleanup().
 */
class ScreenFixture : public QObject
{
    Q_OBJECT

protected:
    void startBench()
    {
        QVERIFY(m_bench.setUp());
        m_glyph = prepareWorkplaceScreens();
        QVERIFY(m_glyph);
    }

    /*!
     * Shows \a qml, a Window, as if it were the file \a url of the
     * resources (its imports are relative to it), over a new editor of the
     * bench's catalogue; the drawings the screens ask for go to the editor
     * over the bench's workspace. False when the window was not shown.
     */
    bool showQml(const char *qml, const QString &url)
    {
        closeScreen();
        m_application = std::make_unique<StandInApplication>();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_guiEngine = std::make_unique<GuiEngine>(m_engine.get());
        m_engine->rootContext()->setContextProperty(QStringLiteral("application"), m_application.get());
        // The stand-in also takes what the screens ask of the workplace.
        WorkplaceController::registerQmlSingleton(m_application.get());
        m_engine->rootContext()->setContextProperty(QStringLiteral("glyphFont"), m_glyph);
        m_editor = std::make_unique<TopologyGraph>(m_engine.get(), m_bench.productsPath(), m_bench.iconsFolder());
        m_application->draw = [this](const QString &graphName, bool readOnly) {
            m_editor->initialize(m_bench.workspace(), graphName, readOnly);
        };
        QSignalSpy drawn(m_editor.get(), &TopologyGraph::sigTopologyUpdated);
        m_engine->loadData(qml, QUrl(url));
        m_window = m_engine->rootObjects().isEmpty()
            ? nullptr
            : qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        if (!m_window || !QTest::qWaitForWindowExposed(m_window))
            return false;
        // A page that draws on its completion has its drawing once the engine lists it.
        return m_application->count(QStringLiteral("draw(")) == 0 || drawn.count() > 0 || drawn.wait();
    }

    void closeScreen()
    {
        m_window = nullptr;
        m_engine.reset();
        m_guiEngine.reset();
        m_editor.reset();
        m_application.reset();
    }

    CustomGraph *graph(const QString &name = QStringLiteral("graph")) const
    {
        QPointer<CustomGraph> found;
        CustomGraph::findGraph(name, &found);
        return found;
    }

    //! The node of the drawing \a graphName whose uuid is \a uuid (a product node first), or null.
    qan::Node *node(const QString &uuid, const QString &graphName = QStringLiteral("graph")) const
    {
        CustomGraph *g = graph(graphName);
        if (!g)
            return nullptr;
        for (const QPointer<qan::Node> &n : g->getNodes()) {
            if (auto *product = qobject_cast<ProductNode *>(n.data()); product && product->uuid() == uuid)
                return product;
            if (auto *link = qobject_cast<DevLinkNode *>(n.data()); link && link->uuid() == uuid)
                return link;
        }
        return nullptr;
    }
    qan::Node *node(const QUuid &id) const { return node(id.toString()); }

    //! The first round node of \a type ("driver", "link") drawn, or null.
    DevLinkNode *roundNode(const QString &type) const
    {
        if (CustomGraph *g = graph()) {
            for (const QPointer<qan::Node> &n : g->getNodes()) {
                if (auto *link = qobject_cast<DevLinkNode *>(n.data()); link && link->type() == type)
                    return link;
            }
        }
        return nullptr;
    }

    RootNode *rootNode() const
    {
        if (CustomGraph *g = graph()) {
            for (const QPointer<qan::Node> &n : g->getNodes()) {
                if (auto *root = qobject_cast<RootNode *>(n.data()))
                    return root;
            }
        }
        return nullptr;
    }

    //! The first item named \a objectName in the window (popups included), depth first.
    QQuickItem *item(const QString &objectName) const
    {
        return m_window ? StationTest::findVisualItem(m_window->contentItem(), objectName) : nullptr;
    }
    QQuickItem *itemIn(QQuickItem *parent, const QString &objectName) const
    {
        return StationTest::findVisualItem(parent, objectName);
    }

    //! The row \a row of the product list \a list of the right-hand pane, or null.
    QQuickItem *productRow(const QString &list, int row) const
    {
        QQuickItem *view = item(list);
        return view ? itemIn(view, QStringLiteral("productRow_%1").arg(row)) : nullptr;
    }

    //! A left click in the middle of \a target, shown and enabled.
    bool click(QQuickItem *target) const
    {
        if (!target || !target->isVisible() || !target->isEnabled() || target->window() != m_window
            || !waitForLayout(target))
            return false;
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centreOf(target));
        return true;
    }
    bool click(qan::Node *n) const { return n && click(n->getItem()); }

    //! A double click as the window gets it from a person: a click, then a second press that doubles it.
    bool doubleClick(QQuickItem *target) const
    {
        if (!target || !target->isVisible() || target->window() != m_window || !waitForLayout(target))
            return false;
        QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, centreOf(target));
        return true;
    }
    bool doubleClick(qan::Node *n) const { return n && doubleClick(n->getItem()); }

    //! Types \a text key by key into the item that has the focus.
    void typeText(const QString &text) const
    {
        for (const QChar character : text) {
            const Qt::Key key = character.isLetterOrNumber() ? Qt::Key(character.toUpper().unicode())
                : character == QLatin1Char('.')              ? Qt::Key_Period
                : character == QLatin1Char('-')              ? Qt::Key_Minus
                : character == QLatin1Char(' ')              ? Qt::Key_Space
                                                             : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, m_window, key, QString(character), Qt::NoModifier);
        }
    }

    //! Gives the field \a field the focus and replaces its text with \a text, typed.
    bool replaceText(QQuickItem *field, const QString &text) const
    {
        if (!click(field))
            return false;
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window, Qt::Key_Delete);
        typeText(text);
        return true;
    }

    QPoint centreOf(QQuickItem *target) const
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }

    TopologyBench m_bench;
    Glyph *m_glyph = nullptr;
    std::unique_ptr<StandInApplication> m_application;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<GuiEngine> m_guiEngine;
    std::unique_ptr<TopologyGraph> m_editor;
    QQuickWindow *m_window = nullptr;
};

} // namespace WorkplaceTest
