#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>

#include <QList>
#include <QMetaObject>

namespace StationTest {

/*!
 * The ids of the orders still open in the plug-in instance \a instance,
 * read on the instance's own thread, the only one that touches its order
 * table; the list {0} when \a instance is null. A one-shot command that
 * has answered must leave none behind.
 *
 * \code
 * QVERIFY(waitUntil([&] { return openOrders(bench.manager().instanceOf(id)).isEmpty(); }));
 * \endcode
 */
inline QList<quint64> openOrders(DAbstractPlugin *instance)
{
    // The table is for the plug-in's own use; a test reads it from outside.
    struct Reader : DAbstractPlugin
    {
        static QList<quint64> read(const DAbstractPlugin *plugin) { return (plugin->*(&Reader::orderIds))(); }
    };
    QList<quint64> ids { 0 };
    if (instance)
        QMetaObject::invokeMethod(instance, [&] { ids = Reader::read(instance); }, Qt::BlockingQueuedConnection);
    return ids;
}

} // namespace StationTest
