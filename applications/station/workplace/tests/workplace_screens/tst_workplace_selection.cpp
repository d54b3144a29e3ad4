// One element of the workplace drawing looks selected at a time. An
// operator picks one node of the configuration page's drawing, then
// another in each way the page offers (a click on a node or on the
// background, a row of the right-hand lists, keys, a drawing rebuilt by
// the application or by a deletion), and every frame the window draws is
// looked at: at most one selection frame at an opacity the eye reads as
// a selection, on the element the editor holds as selected. The window's
// pixels are read at the click's first frame and once the frames have
// settled, against a picture of the page before anything was selected.

#include <station/workplace/tests/workplace_screens/workplace_screen_fixture.h>

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

using namespace WorkplaceTest;

namespace {

const QString c_pageUrl = QStringLiteral("qrc:/view-configuration/tst_workplace_selection_root.qml");

// A frame three pixels wide at this opacity stands out from the pale
// drawing as a blue line: the node reads as selected.
constexpr qreal c_visibleOpacity = 0.15;
// The opacity of the frame of the selected node once it has grown in.
constexpr qreal c_selectedOpacity = 0.8;

//! The opacity \a item is drawn with: its own and that of every item above it; 0 when it is not shown.
qreal drawnOpacity(const QQuickItem *item)
{
    if (!item || !item->isVisible() || !item->window())
        return 0;
    qreal opacity = 1;
    for (const QQuickItem *current = item; current; current = current->parentItem())
        opacity *= current->opacity();
    return opacity;
}

QQuickItem *selectionFrameOf(const QQuickItem *nodeItem)
{
    return nodeItem ? nodeItem->property("_graphKitSelectionFrame").value<QQuickItem *>() : nullptr;
}

} // namespace

class TestWorkplaceSelection : public ScreenFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneNodeLooksSelected_data();
    void oneNodeLooksSelected();

private:
    //! What one look at the drawing found wrong, empty when nothing.
    QString framesFault(const QString &moment) const;
    //! The nodes framed and the one the editor holds as selected.
    QString framesShown(const QString &moment) const;
    //! The node item the editor holds as selected: the one the right-hand pane is about.
    QQuickItem *modelSelectedItem() const;
    //! The node item the test names ("root", "device", "tool", "tool2", "driver", "link"), or null.
    QQuickItem *namedItem(const QString &name) const;
    //! The node items whose frames are shown at a visible opacity.
    QList<QQuickItem *> framedItems() const;
    //! Whether the frames stand still: the selected node's grown in, every other one gone.
    bool framesSettled() const;
    //! How opaque the top side of \a nodeItem's frame is drawn in \a shot (0 none, 1 the selection colour).
    qreal drawnFrameOpacity(const QImage &shot, QQuickItem *nodeItem) const;
    //! What the pixels of \a shot show wrong, empty when nothing.
    QString pixelsFault(const QImage &shot, const QString &moment) const;
    QString describe(const QQuickItem *nodeItem) const;
    //! Does what \a step names; false when its control was not there.
    bool perform(const QString &step);
    bool showPage() { return showQml(c_workplacePageQml, c_pageUrl); }
    //! What the window last put on the screen.
    QImage shown() const { return m_window->screen()->grabWindow(m_window->winId()).toImage(); }
    //! What the window puts on the screen at its next frame; null when it drew none.
    QImage nextFrameShown() const
    {
        QSignalSpy swapped(m_window, &QQuickWindow::frameSwapped);
        m_window->update();
        return swapped.wait() ? shown() : QImage();
    }

    QUuid m_serial;
    QUuid m_end;
    QUuid m_d1;
    QUuid m_t1;
    QUuid m_t2;
    QImage m_unselected;
};

void TestWorkplaceSelection::initTestCase()
{
    startBench();
}

void TestWorkplaceSelection::init()
{
    for (QUuid *id : { &m_serial, &m_end, &m_d1, &m_t1, &m_t2 })
        *id = QUuid::createUuid();
    // D1 on a serial driver, with T1 (its channels give a channel link) and T2.
    const QJsonObject t1Channels { { "channels", QJsonArray { channel("I1", "Tool input 1", "digitalInput") } } };
    QVERIFY(m_bench.load({ element(m_serial, c_serialDriverPluginId, "Line", m_end), endOf(m_end),
                             element(m_d1, WorkspaceBench::c_devicePluginId, "D1", m_serial, "XAB-12"),
                             element(m_t1, WorkspaceBench::c_toolPluginId, "T1", m_d1, "T-XAB", t1Channels),
                             element(m_t2, WorkspaceBench::c_toolPluginId, "T2", m_d1, "T-XAB2") },
        { m_d1, m_t1, m_t2 }));
}

void TestWorkplaceSelection::cleanup()
{
    closeScreen();
    m_bench.unload();
}

QQuickItem *TestWorkplaceSelection::namedItem(const QString &name) const
{
    qan::Node *found = name == QLatin1String("root") ? rootNode()
        : name == QLatin1String("device")            ? node(m_d1)
        : name == QLatin1String("tool")              ? node(m_t1)
        : name == QLatin1String("tool2")             ? node(m_t2)
        : name == QLatin1String("driver")            ? roundNode(QStringLiteral("driver"))
        : name == QLatin1String("link")              ? roundNode(QStringLiteral("link"))
                                                     : nullptr;
    return found ? found->getItem() : nullptr;
}

QQuickItem *TestWorkplaceSelection::modelSelectedItem() const
{
    const QString selection = m_editor->selection();
    if (!m_editor->edit() && selection == QLatin1String("root"))
        return namedItem(QStringLiteral("root"));
    // The drawing has one channel link.
    if (!m_editor->edit() && selection == QLatin1String("channels"))
        return namedItem(QStringLiteral("link"));
    // The parameters of the current element, or the tools that fit the current device.
    if (m_editor->edit() || selection == QLatin1String("device")) {
        qan::Node *current = node(m_editor->currentNodeUid());
        return current ? current->getItem() : nullptr;
    }
    return nullptr;
}

QList<QQuickItem *> TestWorkplaceSelection::framedItems() const
{
    QList<QQuickItem *> framed;
    if (CustomGraph *g = graph()) {
        for (const QPointer<qan::Node> &n : g->getNodes()) {
            QQuickItem *nodeItem = n ? n->getItem() : nullptr;
            if (drawnOpacity(selectionFrameOf(nodeItem)) >= c_visibleOpacity)
                framed.append(nodeItem);
        }
    }
    return framed;
}

QString TestWorkplaceSelection::describe(const QQuickItem *nodeItem) const
{
    for (const char *name : { "root", "device", "tool", "tool2", "driver", "link" }) {
        if (nodeItem && namedItem(QLatin1String(name)) == nodeItem)
            return QLatin1String(name);
    }
    return nodeItem ? QStringLiteral("a node not drawn any more") : QStringLiteral("none");
}

QString TestWorkplaceSelection::framesShown(const QString &moment) const
{
    QStringList names;
    for (const QQuickItem *nodeItem : framedItems())
        names << QStringLiteral("%1 (at %2)").arg(describe(nodeItem)).arg(drawnOpacity(selectionFrameOf(nodeItem)), 0, 'f', 2);
    return QStringLiteral("%1: framed %2 while the editor holds %3 as selected")
        .arg(moment, names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", ")),
            describe(modelSelectedItem()));
}

QString TestWorkplaceSelection::framesFault(const QString &moment) const
{
    const QList<QQuickItem *> framed = framedItems();
    const bool fault = framed.size() > 1 || (framed.size() == 1 && framed.constFirst() != modelSelectedItem());
    return fault ? framesShown(moment) : QString();
}

bool TestWorkplaceSelection::framesSettled() const
{
    QQuickItem *selected = modelSelectedItem();
    if (CustomGraph *g = graph()) {
        for (const QPointer<qan::Node> &n : g->getNodes()) {
            QQuickItem *nodeItem = n ? n->getItem() : nullptr;
            QQuickItem *frame = selectionFrameOf(nodeItem);
            if (nodeItem == selected) {
                if (!frame || !qFuzzyCompare(drawnOpacity(frame), c_selectedOpacity) || !qFuzzyCompare(frame->scale(), 1.0))
                    return false;
            } else if (frame && frame->isVisible()) {
                return false;
            }
        }
    }
    return true;
}

qreal TestWorkplaceSelection::drawnFrameOpacity(const QImage &shot, QQuickItem *nodeItem) const
{
    // The frame's top side runs three units above the node, around its middle
    // (the buttons of a selected card sit at its right).
    const QRect band = nodeItem->mapRectToScene(QRectF(nodeItem->width() / 2 - 8, -6, 16, 7)).toAlignedRect()
                           .intersected(shot.rect());
    const QColor colour = graph()->getSelectionColor();
    qreal most = 0;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = band.left(); x <= band.right(); ++x) {
            const QColor before = m_unselected.pixelColor(x, y);
            const QColor now = shot.pixelColor(x, y);
            // Read on the channel where the selection colour differs most from what is behind.
            const int deltas[] = { colour.red() - before.red(), colour.green() - before.green(), colour.blue() - before.blue() };
            const int moved[] = { now.red() - before.red(), now.green() - before.green(), now.blue() - before.blue() };
            int channel = 0;
            for (int c = 1; c < 3; ++c)
                channel = qAbs(deltas[c]) > qAbs(deltas[channel]) ? c : channel;
            if (qAbs(deltas[channel]) >= 32)
                most = qMax(most, qreal(moved[channel]) / deltas[channel]);
        }
    }
    return qBound<qreal>(0, most, 1);
}

QString TestWorkplaceSelection::pixelsFault(const QImage &shot, const QString &moment) const
{
    if (shot.size() != m_unselected.size())
        return QStringLiteral("%1: the window's picture has another size").arg(moment);
    QStringList framed;
    QQuickItem *selected = modelSelectedItem();
    bool wrong = false;
    for (const QPointer<qan::Node> &n : graph()->getNodes()) {
        QQuickItem *nodeItem = n ? n->getItem() : nullptr;
        if (!nodeItem)
            continue;
        const qreal opacity = drawnFrameOpacity(shot, nodeItem);
        if (opacity >= c_visibleOpacity) {
            framed << QStringLiteral("%1 drawn at %2").arg(describe(nodeItem)).arg(opacity, 0, 'f', 2);
            wrong = wrong || nodeItem != selected;
        }
    }
    if (framed.size() > 1 || wrong) {
        return QStringLiteral("%1: the window shows %2 framed while the editor holds %3 as selected")
            .arg(moment, framed.join(QStringLiteral(", ")), describe(selected));
    }
    return QString();
}

bool TestWorkplaceSelection::perform(const QString &step)
{
    if (step == QLatin1String("background")) {
        QQuickItem *view = item(QStringLiteral("workplaceGraphView"));
        if (!view)
            return false;
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
            view->mapToScene(QPointF(view->width() - 20, view->height() - 20)).toPoint());
        return true;
    }
    if (step == QLatin1String("deviceRow")) {
        QQuickItem *row = nullptr;
        return QTest::qWaitFor([&] { return (row = productRow(QStringLiteral("deviceProductList"), 1)); }) && click(row);
    }
    if (step == QLatin1String("toolRow")) {
        QQuickItem *plus = itemIn(namedItem(QStringLiteral("device")), QStringLiteral("addChildButton"));
        QQuickItem *row = nullptr;
        return click(plus) && QTest::qWaitFor([&] { return (row = productRow(QStringLiteral("toolProductList"), 0)); })
            && click(row);
    }
    if (step == QLatin1String("keys")) {
        for (const Qt::Key key : { Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_End })
            QTest::keyClick(m_window, key);
        return true;
    }
    if (step == QLatin1String("redraw")) {
        // As the application redraws once the workspace has built what was added.
        m_application->initializeTopologyGraph();
        return true;
    }
    if (step == QLatin1String("bin")) {
        QQuickItem *selected = modelSelectedItem();
        return selected && click(itemIn(selected, QStringLiteral("deleteNodeButton")));
    }
    return click(namedItem(step));
}

void TestWorkplaceSelection::oneNodeLooksSelected_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("selected");

    const auto row = [](const char *name, const QStringList &steps, const char *selected) {
        QTest::newRow(name) << steps << QString::fromLatin1(selected);
    };
    // Clicks on the drawing, from and to each kind of node.
    row("device, then a tool", { "device", "tool" }, "tool");
    row("tool, then its device", { "tool", "device" }, "device");
    row("tool, then another tool", { "tool", "tool2" }, "tool2");
    row("tool, then a driver", { "tool", "driver" }, "driver");
    row("driver, then a channel link", { "driver", "link" }, "link");
    row("channel link, then the station", { "link", "root" }, "root");
    row("station, then a tool", { "root", "tool2" }, "tool2");
    row("device, then the station", { "device", "root" }, "root");
    row("station, then a driver", { "root", "driver" }, "driver");
    // The background: the pane keeps an element's parameters, or offers nothing more.
    row("tool, then the background", { "tool", "background" }, "tool");
    row("station, then the background", { "root", "background" }, "");
    // The right-hand lists.
    row("station, then a row of the device list", { "root", "deviceRow" }, "root");
    // (T2 goes first, so that D1 has room for a tool.)
    row("device, then its + and a row of the tool list", { "tool2", "bin", "device", "toolRow" }, "device");
    // Keys move no selection.
    row("tool, then keys", { "tool", "keys" }, "tool");
    // The drawing made again, by the application or after a deletion.
    row("tool, drawn again", { "tool", "redraw" }, "tool");
    row("device after a tool, drawn again", { "tool", "device", "redraw" }, "device");
    row("driver after a tool, drawn again", { "tool", "driver", "redraw" }, "driver");
    row("channel link after a tool, drawn again", { "tool", "link", "redraw" }, "link");
    row("station after a tool, drawn again", { "tool", "root", "redraw" }, "root");
    row("driver after a tool drawn again, drawn again", { "tool", "redraw", "driver", "redraw" }, "driver");
    row("tool deleted by its bin", { "tool", "tool2", "bin" }, "");
}

void TestWorkplaceSelection::oneNodeLooksSelected()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, selected);

    QVERIFY(showPage());
    // The controller's part of a deletion: the workspace loses the element and the drawing is made again.
    connect(m_application.get(), &StandInApplication::called, this, [this](const QString &call) {
        if (call.startsWith(QLatin1String("deleteTool("))) {
            m_bench.workspace()->deleteTool(call.mid(11).chopped(1), true);
            m_application->initializeTopologyGraph();
        }
    });
    QVERIFY(graph()->getSelectedNodes().isEmpty());
    QVERIFY(waitForLayout(namedItem(QStringLiteral("root"))));
    m_unselected = nextFrameShown();
    QVERIFY(!m_unselected.isNull());

    // Every frame drawn, as it is drawn (the software scene graph renders on this thread).
    QStringList faults;
    int frames = 0;
    QString moment;
    QImage firstFrame;
    connect(m_window, &QQuickWindow::frameSwapped, this, [&] {
        QCOMPARE(QThread::currentThread(), thread());
        ++frames;
        const QString fault = framesFault(QStringLiteral("%1, frame %2").arg(moment).arg(frames));
        if (!fault.isEmpty() && faults.size() < 10)
            faults << fault;
        if (firstFrame.isNull())
            firstFrame = shown();
    });

    // The pixels are read against the picture of the first drawing only.
    bool drawnAgain = false;
    for (const QString &step : qAsConst(steps)) {
        moment = step;
        const bool redraws = step == QLatin1String("redraw") || step == QLatin1String("bin");
        drawnAgain = drawnAgain || redraws;
        QSignalSpy drawn(m_editor.get(), &TopologyGraph::sigTopologyUpdated);
        const int framesBefore = frames;
        firstFrame = QImage();
        QVERIFY2(perform(step), qPrintable(step));
        // A step that changes nothing drawn still gets its frame looked at.
        m_window->update();
        // At the click, before a frame is drawn: what the next frame will show.
        const QString atClick = framesFault(QStringLiteral("%1, at the click").arg(step));
        QVERIFY2(atClick.isEmpty(), qPrintable(atClick));
        if (redraws)
            QVERIFY(drawn.count() > 0 || drawn.wait());
        QTRY_VERIFY(!firstFrame.isNull());
        if (!drawnAgain) {
            const QString drawnFirst = pixelsFault(firstFrame, QStringLiteral("%1, first frame").arg(step));
            QVERIFY2(drawnFirst.isEmpty(), qPrintable(drawnFirst));
        }
        // Until the frames stand still, or a frame drawn on the way shows a fault.
        QTRY_VERIFY2(framesSettled() || !faults.isEmpty(), qPrintable(framesShown(QStringLiteral("%1, settling").arg(step))));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY2(framesSettled(), qPrintable(framesShown(QStringLiteral("%1, settled").arg(step))));
        QVERIFY2(frames > framesBefore, "no frame was drawn");
        if (!drawnAgain) {
            const QString settled = pixelsFault(nextFrameShown(), QStringLiteral("%1, settled").arg(step));
            QVERIFY2(settled.isEmpty(), qPrintable(settled));
        }
    }

    // The editor holds no element that is not drawn (one just deleted):
    // the pane is about a node of the drawing, or about none.
    if (!m_editor->currentNodeUid().isEmpty())
        QVERIFY2(node(m_editor->currentNodeUid()), "the editor still holds an element that is not drawn");
    QCOMPARE(item(QStringLiteral("RightPaneParameters"))->isVisible(), modelSelectedItem() && m_editor->edit());

    // The node the operator picked last is the one the editor holds and the one framed.
    QCOMPARE(describe(modelSelectedItem()), describe(namedItem(selected)));
    const QList<QQuickItem *> framed = framedItems();
    QCOMPARE(framed.size(), selected.isEmpty() ? 0 : 1);
    if (!selected.isEmpty())
        QCOMPARE(describe(framed.constFirst()), describe(namedItem(selected)));
    m_window->disconnect(this);
}

QTEST_MAIN(TestWorkplaceSelection)
#include "tst_workplace_selection.moc"
