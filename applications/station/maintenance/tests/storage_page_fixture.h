#pragma once

#include <station/shell/tests/application/application_station.h>
#include <station/maintenance/be_maintenance_storage.h>
#include <configuration/d_be_configuration.h>
#include <configuration/directories.h>
#include <station/shell/glyph.h>
#include <utilities/configuration/pre_configuration_management.h>
#include <test_support/quick_item_search.h>
#include <test_support/quick_page_window.h>
#include <station/shell/station_qml_types.h>
#include <station/maintenance/tests/storage_test_station.h>
#include <utilities/ui/date_time.h>
#include <test_support/station_configuration.h>
#include <test_support/wait_helpers.h>

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <memory>

namespace StoragePageTest {

/*!
 * Stands for the application object ("application") of the storage page:
 * the station's serial number, the changed-configuration flag, and the
 * calls the page makes, recorded in order.
 */
class StandInApplication : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool configChanged MEMBER m_configChanged NOTIFY sigConfigChanged)

public:
    using QObject::QObject;

    QStringList calls;

    Q_INVOKABLE QString getHalvoSerialNumber() const { return QStringLiteral("A/7 b"); }
    Q_INVOKABLE QString getCurrentISO639LngCode() const { return QStringLiteral("en"); }
    Q_INVOKABLE void setConfigChanged()
    {
        calls << QStringLiteral("setConfigChanged()");
        m_configChanged = true;
        Q_EMIT sigConfigChanged();
    }
    Q_INVOKABLE void setConfigReseted() { calls << QStringLiteral("setConfigReseted()"); }
    Q_INVOKABLE void doReboot() { calls << QStringLiteral("doReboot()"); }

Q_SIGNALS:
    void sigConfigChanged();

private:
    bool m_configChanged = false;
};

/*!
 * The storage page of the program's own QML (from the resources) shown
 * offscreen over a temporary storage station: its real folders and
 * removable storage, the real configuration object ("beConfig",
 * "directories", "dateTime"), a fake "sync" first on PATH, and the
 * stand-in application. Driven with mouse and key events on items found
 * by object name.
 *
 * The station and the configuration object, which reads the removable
 * storage's path once, live for the whole program (startProgram() to
 * stopProgram()); each test function shows a new page with showPage() and
 * destroys it with closePage().
 */
class StoragePageFixture : public QObject
{
    Q_OBJECT

protected:
    void startProgram()
    {
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        ApplicationTest::ApplicationStation::Options options;
        options.withGuiEngine = false;
        m_program = std::make_unique<ApplicationTest::ApplicationStation>(options);
        QVERIFY(m_program->isValid());
        registerStationQmlTypes();
        m_glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
        QVERIFY(m_glyph);
        station = std::make_unique<StorageTestStation>();
        for (const QString &folder : { PreConfiguration::getGeneralScriptsDirectoryPath(),
                 PreConfiguration::getToolsBackupsDirectoryPath(), PreConfiguration::getLogsDirectoryPath() })
            QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(m_program->folder().filePath(QStringLiteral("configuration/config_system.json")),
            station->config + QStringLiteral("/config_system.json")));
        // The configuration object reads the removable storage's path once.
        QVERIFY(StationTest::stationConfiguration());
        QVERIFY(StationTest::waitUntil(
            [] { return DBeConfiguration::getInstance()->directories()->removableStorageAvailable(); }));
    }

    void stopProgram()
    {
        closePage();
        station.reset();
        m_program.reset();
    }

    //! A new page over the station.
    QQuickItem *showPage()
    {
        closePage();
        application = std::make_unique<StandInApplication>();
        m_engine = std::make_unique<QQmlEngine>();
        QQmlContext *context = m_engine->rootContext();
        DBeConfiguration *configuration = DBeConfiguration::getInstance();
        context->setContextProperty(QStringLiteral("application"), application.get());
        context->setContextProperty(QStringLiteral("glyphFont"), m_glyph);
        context->setContextProperty(QStringLiteral("beConfig"), configuration);
        context->setContextProperty(QStringLiteral("directories"), configuration->directories());
        context->setContextProperty(QStringLiteral("dateTime"), configuration->dateTime());
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(1600, 900);

        QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/maintenance/MaintenanceStorage.qml")));
        m_page = StationTest::showPageInWindow(component, *m_window);
        return m_page;
    }

    void closePage()
    {
        delete m_page.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_window.reset();
        m_engine.reset();
        application.reset();
    }

    BeMaintenanceStorage *backEnd() const
    {
        return m_page ? qvariant_cast<BeMaintenanceStorage *>(m_page->property("backEnd")) : nullptr;
    }

    QVariant pageProperty(const char *name) const { return m_page ? m_page->property(name) : QVariant(); }

    //! The first item named \a objectName in the window, popups included.
    QQuickItem *item(const QString &objectName) const
    {
        return m_window ? StationTest::findVisualItem(m_window->contentItem(), objectName) : nullptr;
    }

    //! A left click in the middle of \a item, which must be shown and enabled.
    bool click(QQuickItem *item) const
    {
        if (!item || !item->isVisible() || !item->isEnabled() || item->window() != m_window.get())
            return false;
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        return true;
    }
    bool click(const QString &objectName) const { return click(item(objectName)); }

    void pressKey(Qt::Key key) const { QTest::keyClick(m_window.get(), key); }

    //! The popup (a QQuickPopup, no item) named \a objectName of the page.
    QObject *popup(const char *property) const
    {
        return m_page ? qvariant_cast<QObject *>(m_page->property(property)) : nullptr;
    }
    bool isOpen(const char *property) const
    {
        QObject *object = popup(property);
        return object && object->property("opened").toBool();
    }
    bool waitOpen(const char *property, bool open = true) const
    {
        return StationTest::waitUntil([this, property, open] { return isOpen(property) == open; });
    }

    //! The property \a name ("text" by default) of the item \a objectName, as text.
    QString text(const QString &objectName, const char *name = "text") const
    {
        QQuickItem *found = item(objectName);
        return found ? found->property(name).toString() : QStringLiteral("<no %1>").arg(objectName);
    }

    std::unique_ptr<StorageTestStation> station;
    std::unique_ptr<StandInApplication> application;

private:
    std::unique_ptr<ApplicationTest::ApplicationStation> m_program;
    Glyph *m_glyph = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_page;
};

} // namespace StoragePageTest
