#pragma once

#include <station/shell/tests/application/application_station.h>
#include <station/configuration/tests/configuration_test_application.h>
#include <station/results/results_controller.h>
#include <configuration/d_be_configuration.h>
#include <configuration/directories.h>
#include <utilities/ui/date_time.h>
#include <station/shell/glyph.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/quick_item_search.h>
#include <test_support/quick_page_window.h>
#include <test_support/station_configuration.h>
#include <station/shell/station_qml_types.h>
#include <station/workplace/workplace_controller.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <memory>

/*!
 * The common ground of the configuration screen's tests: a temporary
 * station with its real configuration object ("beConfig"), its folders
 * ("directories") and date-time object ("dateTime"), a stand-in
 * application and access manager, and one page of the program's own QML
 * (from the resources) shown in a window offscreen, driven with mouse and
 * key events on items found by object name.
 *
 * A test calls startStation() from initTestCase(), showPage() in each test
 * function, closePage() from cleanup() and stopStation() from
 * cleanupTestCase(). Other context objects ("system", "sequencer",
 * "editor" …) are set with setContextObject() before showPage().
 */
class ConfigurationPageFixture : public QObject
{
    Q_OBJECT

protected:
    void startStation(const ApplicationTest::ApplicationStation::Options &options = noGuiEngine())
    {
        // The offscreen platform has no OpenGL: windows draw in software.
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        m_station = std::make_unique<ApplicationTest::ApplicationStation>(options);
        QVERIFY(m_station->isValid());
        QVERIFY(StationTest::stationConfiguration());
        registerStationQmlTypes();
        m_glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
        QVERIFY(m_glyph);
    }

    void stopStation()
    {
        closePage();
        m_station.reset();
    }

    static ApplicationTest::ApplicationStation::Options noGuiEngine()
    {
        ApplicationTest::ApplicationStation::Options options;
        options.withGuiEngine = false;
        return options;
    }

    DBeConfiguration *configuration() const { return DBeConfiguration::getInstance(); }
    QString configurationDirectory() const { return configuration()->configurationDirectoryPath(); }
    //! The system configuration file as it is on disk now.
    QJsonObject configurationFile() const
    {
        QFile file(QDir(configurationDirectory()).filePath(QStringLiteral("config_system.json")));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    //! Sets the context property \a name for the pages shown from now on.
    void setContextObject(const QString &name, QObject *object) { m_contextObjects.insert(name, object); }

    /*!
     * Shows the page \a fileName of the configuration screen's folder
     * ("ConfigurationGeneral.qml") with \a properties set at creation, in
     * a window of \a size; null, with a warning, when it cannot be made.
     */
    QQuickItem *showPage(const QString &fileName, const QVariantMap &properties = {}, bool editorOnly = false,
        const QSize &size = QSize(1600, 900))
    {
        closePage();
        PreConfiguration::updateData(QStringLiteral("isEditorOnly"), editorOnly);
        m_application = std::make_unique<ConfigurationTest::StandInApplication>(editorOnly);
        m_accessControl = std::make_unique<ConfigurationTest::StandInAccessControlManager>();
        prepareStandIns(*m_application, *m_accessControl);
        m_engine = std::make_unique<QQmlEngine>();
        QQmlContext *context = m_engine->rootContext();
        context->setContextProperty(QStringLiteral("application"), m_application.get());
        // The stand-in also answers what the pages ask of the workplace.
        WorkplaceController::registerQmlSingleton(m_application.get());
        // The stand-in answers the template previews, as the results controller does.
        ResultsController::registerQmlSingleton(m_application.get());
        context->setContextProperty(QStringLiteral("accessControlManager"), m_accessControl.get());
        context->setContextProperty(QStringLiteral("glyphFont"), m_glyph);
        context->setContextProperty(QStringLiteral("beConfig"), configuration());
        context->setContextProperty(QStringLiteral("directories"), configuration()->directories());
        context->setContextProperty(QStringLiteral("dateTime"), configuration()->dateTime());
        for (auto object = m_contextObjects.cbegin(); object != m_contextObjects.cend(); ++object)
            context->setContextProperty(object.key(), object.value());
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(size);

        QQmlComponent component(m_engine.get(),
            QUrl(QStringLiteral("qrc:/view-configuration/") + fileName));
        QQuickItem *page = StationTest::showPageInWindow(component, *m_window, properties);
        m_page = page;
        return page;
    }

    /*!
     * Sets up the stand-ins of a page about to be made, for what the page
     * reads as it is created (its tab list, the sound, the rights). Does
     * nothing unless a test overrides it.
     */
    virtual void prepareStandIns(ConfigurationTest::StandInApplication &application,
        ConfigurationTest::StandInAccessControlManager &accessControl)
    {
        Q_UNUSED(application)
        Q_UNUSED(accessControl)
    }

    //! Destroys the page shown (its destruction runs as on leaving the screen), its window and engine.
    void closePage()
    {
        delete m_page.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_window.reset();
        m_engine.reset();
    }

    //! The first item named \a objectName in the window (popups included), depth first.
    QQuickItem *item(const QString &objectName) const
    {
        return m_window ? StationTest::findVisualItem(m_window->contentItem(), objectName) : nullptr;
    }

    //! A left click in the middle of \a item, which must be shown in the page's window.
    bool click(QQuickItem *item) const
    {
        if (!item || !item->isVisible() || item->window() != m_window.get())
            return false;
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(item));
        return true;
    }

    bool doubleClick(QQuickItem *item) const
    {
        if (!item || !item->isVisible() || item->window() != m_window.get())
            return false;
        QTest::mouseDClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(item));
        return true;
    }

    //! Gives \a item the focus with a click, then types \a text key by key.
    bool type(QQuickItem *item, const QString &text) const
    {
        if (!click(item))
            return false;
        typeText(text);
        return true;
    }

    //! Types \a text key by key into the item that has the focus.
    void typeText(const QString &text) const
    {
        for (const QChar character : text) {
            const Qt::Key key = character.isLetterOrNumber() || character == QLatin1Char(' ')
                ? Qt::Key(character.toUpper().unicode())
                : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, m_window.get(), key, QString(character), Qt::NoModifier);
        }
    }

    void pressKey(Qt::Key key) const { QTest::keyClick(m_window.get(), key); }

    QPoint centreOf(QQuickItem *item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    std::unique_ptr<ApplicationTest::ApplicationStation> m_station;
    Glyph *m_glyph = nullptr;
    QHash<QString, QObject *> m_contextObjects;
    std::unique_ptr<ConfigurationTest::StandInApplication> m_application;
    std::unique_ptr<ConfigurationTest::StandInAccessControlManager> m_accessControl;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_page;
};
