#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QQmlError>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <memory>

class DAbstractPluginBackend;
class QObject;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;
class Glyph;

namespace StationTest {

class BusRelay;
class ManagerBench;

//! An instruction as the bus carried it: the command's name and its parameters, without "replyTimeout".
using SentTreatment = QPair<QString, QVariantMap>;

/*!
 * A panel back-end of QML type \a type from \a module 1.0, made in
 * \a engine without a page (so that no panel refresh runs beside the
 * test), on the element \a objectId; null unless it has initialised and
 * sees the element connected.
 */
std::unique_ptr<DAbstractPluginBackend> makeBackendWithoutPage(QQmlEngine &engine, const QString &module,
    const QString &type, const QUuid &objectId);

/*!
 * The instructions \a relay carried to \a element, in their order, but
 * the "stopTheCommand" with which the back-end base ends a recurrent
 * command once it has its reply.
 */
QList<SentTreatment> treatmentsSent(const BusRelay &relay, const QUuid &element);

/*!
 * A plug-in's maintenance page as the station shows it: the text the
 * plug-in instance serves through the real plug-in manager's resource
 * service ("maintenance_panel.qml"), made offscreen where the maintenance
 * view makes it, so that its imports reach the station's own frame and
 * widgets, and driven with mouse and key events on items found by
 * objectName.
 *
 * The test executable carries the station's gui folder as resources and
 * its fonts (station_add_folder_resources, stationfonts).
 */
class MaintenancePage
{
public:
    MaintenancePage();
    ~MaintenancePage();

    //! The page text that the instance \a objectId serves; empty when none came.
    static QByteArray fetch(ManagerBench &bench, const QUuid &objectId);

    /*!
     * Makes the page from \a text, with \a application as the context
     * property "application" when given; false, with the errors as a
     * warning, when it does not load.
     */
    bool load(const QByteArray &text, QObject *application = nullptr);
    //! Destroys the page (and its back-end), as selecting another node does.
    void close();

    QQuickItem *panel() const { return m_panel.data(); }
    //! The page's back-end, the object named "maintenance_panel_backend".
    QObject *backend() const;
    //! The first item of the page named \a objectName; null when there is none.
    QQuickItem *item(const QString &objectName) const;
    //! Clicks the middle of the visible item \a objectName; false when it is not there or not in sight.
    bool click(const QString &objectName);
    //! Clicks the middle of \a target, an item of the page; false when it is not shown or not in sight.
    bool click(QQuickItem *target);
    //! The window the page is shown in, for key events; null before load().
    QQuickWindow *window() const { return m_window.get(); }
    //! Gives \a objectName the focus with a click and types \a text.
    bool type(const QString &objectName, const QString &text);
    //! The key and value rows of a line device's page, as "key=value", in their order.
    QStringList fieldRows() const;
    //! The QML warnings the engine gave since the page was made.
    QStringList warnings() const;

private:
    Glyph *m_glyph = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_panel;
    QList<QQmlError> m_warnings;
};

} // namespace StationTest
