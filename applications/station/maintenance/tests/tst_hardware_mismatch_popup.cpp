// The root page's hardware mismatch popup from the program's QML resources,
// shown offscreen over a real queue and the real access-control manager
// with logged users: its message through the test translation, its
// buttons by the workspace right, the answers clicked with the mouse, one
// device after the other, and nothing while nobody is logged in.
#include <station/shell/tests/application/access_users_fixture.h>
#include <station/workplace/detectors/be_hardware_mismatch.h>
#include <station/shell/glyph.h>
#include <test_support/quick_item_search.h>
#include <test_support/station_texts.h>
#include <station/shell/station_qml_types.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QtQuickTest/quicktest.h>
#include <QtTest>

#include <memory>

namespace {

const QUuid c_deviceA(QStringLiteral("{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"));
const QUuid c_deviceB(QStringLiteral("{11111111-2222-4333-8444-555555555555}"));
const QUuid c_deviceC(QStringLiteral("{aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee}"));

// Takes expected, detected, source, while report takes source, expected, detected. The two empty
// strings become blank lines, so the result has six lines joined by five line feeds.
QString expectedMessage(const QString &expected, const QString &detected, const QString &source)
{
    return QStringList { QStringLiteral("The connected hardware does not match the configuration."), QString(),
                         QStringLiteral("Expected: ") + expected, QStringLiteral("Detected: ") + detected, QString(),
                         QStringLiteral("Source: ") + source }
        .join(QLatin1Char('\n'));
}

} // namespace

// Each test starts with a fresh queue and nobody logged in, logs in and reports as it needs, and
// calls showPopup at the point where the page should appear. Reports made before and after that
// point are both covered.
class TestHardwareMismatchPopup : public QObject
{
    Q_OBJECT

private:
    // Each member relies on those above it: the window on its engine, the engine's context on the
    // queue and the users. Members are destroyed from last to first, which keeps that order even
    // without cleanup.
    std::unique_ptr<StationTest::AccessUsers> m_users;
    std::unique_ptr<BeHardwareMismatch> m_queue;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Not owned: the popup belongs to the window's QML objects, so the pointer is valid only from
    // showPopup until the window is reset.
    QObject *m_popup = nullptr;
    // Made once for the whole run and handed to each new engine as a context property, which does
    // not pass ownership to the engine.
    Glyph *m_glyph = nullptr;

    // A Qt Quick Controls popup is opened only once its enter transition has finished, and stays
    // visible until its exit transition ends. Tests therefore wait for isOpen before clicking and
    // for isShown to turn false afterwards.
    bool isOpen() const { return m_popup->property("opened").toBool(); }
    bool isShown() const { return m_popup->property("visible").toBool(); }
    QString message() const { return m_popup->property("messageText").toString(); }

    QStringList buttonTitles() const
    {
        QStringList titles;
        auto *content = m_popup->property("contentItem").value<QQuickItem *>();
        const int count = m_popup->property("buttonsCount").toInt();
        for (int index = 0; index < count; ++index) {
            QQuickItem *button = StationTest::findVisualItem(content, QStringLiteral("choiceButton%1").arg(index));
            // A button that is counted but not found leaves a marker in the list, so the
            // comparison fails and shows its position, where a skipped entry would shift the
            // others.
            titles << (button ? button->property("title").toString() : QStringLiteral("<missing>"));
        }
        return titles;
    }

    //! Clicks the popup's button at \a index with the mouse.
    void click(int index)
    {
        auto *content = m_popup->property("contentItem").value<QQuickItem *>();
        QQuickItem *button = StationTest::findVisualItem(content, QStringLiteral("choiceButton%1").arg(index));
        QVERIFY2(button, qPrintable(QStringLiteral("no button %1").arg(index)));
        // The rows place their buttons when the window polishes them.
        QQuickItem *row = StationTest::findVisualItem(content, QStringLiteral("buttonsRow"));
        QVERIFY(row && row->parentItem());
        QVERIFY(QQuickTest::qWaitForItemPolished(row));
        // The row's parent is waited for as well, since it places the row itself. A click position
        // worked out earlier could miss the button.
        QVERIFY(QQuickTest::qWaitForItemPolished(row->parentItem()));
        QVERIFY(button->isVisible() && button->width() > 0 && button->height() > 0);
        // The centre is taken in the button's own coordinates and mapped to the scene, which
        // matches window coordinates. A button of 200 by 40 is clicked at its point (100, 20),
        // wherever the rows have put it.
        const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre);
    }

    //! Makes the window with the popup once the queue and the logged user are as the test wants.
    void showPopup()
    {
        m_engine = std::make_unique<QQmlEngine>();
        // The context properties are set before the component is created, because the page's
        // bindings look these names up while it is being built; "queue: testQueue" is one of them.
        m_engine->rootContext()->setContextProperty(QStringLiteral("glyphFont"), m_glyph);
        m_engine->rootContext()->setContextProperty(QStringLiteral("accessControlManager"), m_users->manager());
        m_engine->rootContext()->setContextProperty(QStringLiteral("testQueue"), m_queue.get());
        QQmlComponent component(m_engine.get());
        // The window repeats the popup as a property because a QML id cannot be looked up from
        // C++. The size is fixed, which leaves the message room to show without wrapping.
        component.setData(R"(
            import QtQuick 2.15
            import QtQuick.Window 2.15
            import "qrc:/panels"
            Window {
                width: 1280; height: 900; visible: true
                property QtObject popup: mismatchPopup
                HardwareMismatchPopup { id: mismatchPopup; queue: testQueue }
            }
        )", QUrl(QStringLiteral("qrc:/tst_hardware_mismatch_popup.qml")));
        QObject *made = component.create();
        QVERIFY2(made, qPrintable(component.errorString()));
        m_window.reset(qobject_cast<QQuickWindow *>(made));
        QVERIFY(m_window);
        // Polishing and mouse events need a window that is on screen, so nothing goes on until it
        // is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_popup = m_window->property("popup").value<QObject *>();
        QVERIFY(m_popup);
    }

    void report(const QUuid &device, const QString &source, const QString &expected, const QString &detected)
    {
        m_queue->reportMismatch(device, source, expected, detected);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The backend has to be chosen before the first window is made, so it is set here and not
        // in showPopup. The software one draws without a graphics card.
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        // The texts as the station shows them, from its own English file.
        QVERIFY(StationTest::installStationTexts());
        // The QML types must be registered before any engine loads a page that uses them.
        registerStationQmlTypes();
        m_glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
        QVERIFY(m_glyph);
    }

    // Nobody is logged in here. Each test picks its own user, and
    // nothingShowsWhileNobodyIsLoggedIn depends on starting without one.
    void init()
    {
        m_users = std::make_unique<StationTest::AccessUsers>(QStringList { QStringLiteral("OW"),
                                                                           QStringLiteral("O") });
        QVERIFY(m_users->isLoaded());
        m_queue = std::make_unique<BeHardwareMismatch>();
        QVERIFY(m_queue->followLoggedUser(m_users->manager()));
    }

    void cleanup()
    {
        // Torn down from the user side inwards: first the borrowed pointer, then the window, then
        // the engine that runs its bindings, and only then the queue and users those bindings
        // read.
        m_popup = nullptr;
        m_window.reset();
        m_engine.reset();
        m_queue.reset();
        m_users.reset();
    }

    void messageJoinsTheLinesWithLineFeeds_data()
    {
        QTest::addColumn<QString>("detected");
        QTest::newRow("model name") << "QX 300";
        // Read as rich text, this name would lose its tags and show "&amp;" as a plain ampersand.
        // The row expects the characters unchanged.
        QTest::newRow("model name with markup") << "<b>QX</b> 300 &amp;";
    }

    // A device reported before the page was made shows when it completes;
    // the six lines show as six lines, and a device's text as it came.
    void messageJoinsTheLinesWithLineFeeds()
    {
        QFETCH(QString, detected);
        QVERIFY(m_users->logIn(QStringLiteral("O")));
        report(c_deviceA, QStringLiteral("Nutrunner 1"), QStringLiteral("Acme QX 200"), detected);
        showPopup();
        QTRY_VERIFY(isOpen());
        QCOMPARE(message(), expectedMessage(QStringLiteral("Acme QX 200"), detected, QStringLiteral("Nutrunner 1")));

        QQuickItem *text = StationTest::findVisualItem(m_popup->property("contentItem").value<QQuickItem *>(),
                                    QStringLiteral("messageText"));
        QVERIFY(text);
        // One headline, a blank line, the expected and detected lines, a blank line and the source
        // make 6. More would mean a wrapped line, fewer that line feeds were lost. The count is
        // waited for, as the text is laid out after the popup opens.
        QTRY_COMPARE(text->property("lineCount").toInt(), 6);
        QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
    }

    void answersFollowTheWorkspaceRight_data()
    {
        QTest::addColumn<QString>("roles");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<bool>("opensConfiguration");
        const QString open = QStringLiteral("Open configuration");
        const QString ignore = QStringLiteral("Ignore");
        QTest::newRow("workspace right, open") << "OW" << QStringList { open, ignore } << 0 << true;
        QTest::newRow("workspace right, ignore") << "OW" << QStringList { open, ignore } << 1 << false;
        // Without the right there is no open button, so Ignore moves from index 1 to index 0. The
        // answer must follow the button shown, not a fixed index.
        QTest::newRow("no workspace right, index 0 ignores") << "O" << QStringList { ignore } << 0 << false;
    }

    // Both answers ignore the device for the logged user; only the open
    // answer asks for the workplace configuration.
    void answersFollowTheWorkspaceRight()
    {
        QFETCH(QString, roles);
        QFETCH(QStringList, titles);
        QFETCH(int, clicked);
        QFETCH(bool, opensConfiguration);
        QVERIFY(m_users->logIn(roles));
        showPopup();
        // Two titles in the row stand for a user with the workspace right, one for a user without
        // it.
        QCOMPARE(m_popup->property("canOpenConfig").toBool(), titles.size() == 2);
        // The signal is looked up by its text signature at run time, since a signal declared in
        // QML has no C++ member to point to.
        QSignalSpy openRequests(m_popup, SIGNAL(openConfigRequested(QString)));

        report(c_deviceA, QStringLiteral("Nutrunner 1"), QStringLiteral("Acme QX 200"), QStringLiteral("QX 300"));
        QTRY_VERIFY(isOpen());
        QCOMPARE(buttonTitles(), titles);

        click(clicked);
        QTRY_VERIFY(!isShown());
        QCOMPARE(m_queue->pendingCount(), 0);
        QVERIFY(m_queue->isIgnored(c_deviceA));
        QCOMPARE(openRequests.count(), opensConfiguration ? 1 : 0);
        // The first request may be read only where one was made; in the ignore rows the spy is
        // empty.
        if (opensConfiguration)
            QCOMPARE(openRequests.first().first().toString(), c_deviceA.toString(QUuid::WithBraces));

        // Ignored for this user: a new report of the device shows nothing.
        report(c_deviceA, QStringLiteral("Nutrunner 1"), QStringLiteral("Acme QX 200"), QStringLiteral("QX 300"));
        QCOMPARE(m_queue->pendingCount(), 0);
        QVERIFY(!isShown());
    }

    void devicesShowOneAfterTheOther()
    {
        QVERIFY(m_users->logIn(QStringLiteral("O")));
        showPopup();
        report(c_deviceB, QStringLiteral("Spindle B"), QStringLiteral("R"), QStringLiteral("D"));
        report(c_deviceA, QStringLiteral("Spindle A"), QStringLiteral("R"), QStringLiteral("D"));
        report(c_deviceC, QStringLiteral("Spindle C"), QStringLiteral("R"), QStringLiteral("D"));

        for (const QString &source : { QStringLiteral("Spindle B"), QStringLiteral("Spindle A"),
                                       QStringLiteral("Spindle C") }) {
            QTRY_VERIFY(isOpen());
            // The message is waited for as well as the open state, because the popup can still be
            // open with the previous device's text.
            QTRY_COMPARE(message(), expectedMessage(QStringLiteral("R"), QStringLiteral("D"), source));
            // The count falls from 3 to 2, then to 1 and to 0. Comparing with the value before the
            // click shows that one answer takes exactly one device.
            const int before = m_queue->pendingCount();
            // User "O" has only the Ignore button, so index 0 is the ignore answer for each
            // device.
            click(0);
            QTRY_COMPARE(m_queue->pendingCount(), before - 1);
        }
        QTRY_VERIFY(!isShown());
        // The last answer left nothing to show: the popup stays closed.
        QVERIFY(!isOpen());
    }

    // The screens may queue a report themselves, the device named by its
    // id in brace form.
    void reportsFromTheScreensNameTheDevice()
    {
        QVERIFY(m_users->logIn(QStringLiteral("O")));
        showPopup();
        // The id is passed as a string, which the QML engine has to turn into the QUuid the method
        // takes. A failed conversion or an unreachable method shows up as an expression error
        // below.
        QQmlExpression expression(m_engine->rootContext(), nullptr,
                                  QStringLiteral("testQueue.reportMismatch(\"%1\", \"Spindle\", \"Acme R 1\", \"R 2\")")
                                      .arg(c_deviceB.toString()));
        expression.evaluate();
        QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
        QCOMPARE(m_queue->currentObjectId(), c_deviceB.toString(QUuid::WithBraces));
        QTRY_VERIFY(isOpen());
        QCOMPARE(message(), expectedMessage(QStringLiteral("Acme R 1"), QStringLiteral("R 2"), QStringLiteral("Spindle")));
    }

    void nothingShowsWhileNobodyIsLoggedIn()
    {
        showPopup();
        report(c_deviceA, QStringLiteral("Nutrunner 1"), QStringLiteral("Acme QX 200"), QStringLiteral("QX 300"));
        QVERIFY(!isShown());
        QCOMPARE(m_popup->property("userLoggedIn").toBool(), false);

        QCOMPARE(m_popup->property("canOpenConfig").toBool(), false);

        // No new report is made: the device queued while nobody was logged in is enough to open
        // the popup once a user arrives.
        QVERIFY(m_users->logIn(QStringLiteral("OW")));
        QTRY_VERIFY(isOpen());
        QCOMPARE(buttonTitles(), (QStringList { QStringLiteral("Open configuration"), QStringLiteral("Ignore") }));
        QCOMPARE(m_popup->property("userLoggedIn").toBool(), true);
        QCOMPARE(m_popup->property("canOpenConfig").toBool(), true);

        // A logout hides the device, which waits for the next user.
        QVERIFY(m_users->logIn(QString()));
        QTRY_VERIFY(!isShown());
        // Closing by logout is not an answer, so the device is neither dismissed nor ignored and
        // the count stays at 1.
        QCOMPARE(m_queue->pendingCount(), 1);
        QCOMPARE(m_popup->property("userLoggedIn").toBool(), false);
        QCOMPARE(m_popup->property("canOpenConfig").toBool(), false);

        QVERIFY(m_users->logIn(QStringLiteral("O")));
        QTRY_VERIFY(isOpen());
        // The same device now offers one button where the previous user had two, so the buttons
        // are worked out again for each user and not kept from the first showing.
        QCOMPARE(buttonTitles(), QStringList { QStringLiteral("Ignore") });
        QCOMPARE(m_popup->property("canOpenConfig").toBool(), false);
        QCOMPARE(message(), expectedMessage(QStringLiteral("Acme QX 200"), QStringLiteral("QX 300"),
                                            QStringLiteral("Nutrunner 1")));
    }
};

// A real window is shown and clicked, so this needs the full application object, unlike the
// queue's own tests, which run without a GUI.
QTEST_MAIN(TestHardwareMismatchPopup)
#include "tst_hardware_mismatch_popup.moc"
