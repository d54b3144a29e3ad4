#pragma once

#include "gpio_tree.h"

#include <instruction_sender.h>
#include <manager_bench.h>
#include <signal_log.h>

#include <QList>
#include <QObject>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

#include <plugins_management/plugin/d_plugin_factory.h>

class DAbstractPlugin;

namespace GpioTest {

inline const QUuid pluginId { QStringLiteral("{d387a4f6-109d-4dda-831b-10bd179398b4}") };

//! One channel of a GPIO element as the element file gives it: {"id", "value": [{"id", "value"}…]}.
QVariantMap channel(const QString &id, const QVariantMap &settings);
//! A digital input on \a pin.
QVariantMap input(const QString &id, int pin, bool inverted = false);
//! A digital output on \a pin.
QVariantMap output(const QString &id, int pin, bool initial = false);

/*!
 * The GPIO driver as a station runs it: its plug-in file loaded by the real
 * plug-in manager from a folder of its own, over the fake GPIO tree of the
 * test, one instance per element on a thread of its own. The test talks to
 * the element as a tool does, through the InstructionSender it derives
 * from, and sees what the element hands its worker in workerLog(), under
 * "order" (order id, function name, input, time-out), and how each ended,
 * under "finished" (order id, doneOk).
 */
class GpioBench
{
public:
    GpioBench();
    ~GpioBench();

    //! Loads the plug-in file, and those of the plug-in targets \a others; false when one was not loaded.
    bool load(const QStringList &others = QStringList());
    //! Makes an element with \a channels; its object id, null on failure. An element made earlier is removed.
    QUuid addElement(const QVariantList &channels);
    /*!
     * Makes an element with \a channels, lets \a sender join the bus to
     * address it and sends it "connect" with the reply time-out \a timeoutMs;
     * the connect exchange, null when the element could not be made.
     */
    QSharedPointer<StationTest::Exchange> connectElement(
        StationTest::InstructionSender &sender, const QVariantList &channels, int timeoutMs = 5000);
    //! Waits for the first answer of a connect exchange: whether its last reply says "connected" true.
    static bool connectedOf(const QSharedPointer<StationTest::Exchange> &exchange);
    //! Removes the element and those above it, and waits until the manager has dropped them.
    void removeElement();
    /*!
     * Makes an instance of \a pluginId above the lower elements \a lowers
     * (role → object id), with the element's \a parameters; its id, null on
     * failure.
     */
    QUuid addUpper(const QUuid &pluginId, const QVariantMap &lowers, const QVariantMap &parameters = QVariantMap());
    //! As addUpper(), with the element's section written first (describe()).
    QUuid addDescribedUpper(const QUuid &pluginId, const QVariantMap &lowers, const QVariantMap &parameters);
    /*!
     * Writes the element file's section of \a objectId, an instance of
     * \a pluginId still to be made, with the "channels" and "parameters" of
     * \a parameters: what its record, and so its maintenance panel, shows.
     */
    void describe(const QUuid &pluginId, const QUuid &objectId, const QVariantMap &parameters);
    //! Whether the manager counts the element \a objectId as connected.
    bool isConnected(const QUuid &objectId) const;

    StationTest::ManagerBench &manager() { return m_manager; }
    DAbstractPlugin *instance() const;
    QUuid elementId() const { return m_elementId; }
    //! The functions the element asked of its worker, under "order".
    StationTest::SignalLog &workerLog() { return *m_workerLog; }
    //! The names of the worker functions asked for so far, in their order.
    QStringList workerFunctions() const;
    //! Waits until the worker has ended \a count orders of \a function; the last one's doneOk through \a doneOk.
    bool waitForWorker(const QString &function, int count = 1, bool *doneOk = nullptr) const;
    //! Whether the manager counts the element as connected.
    bool isConnected() const;

private:
    QUuid makeUpper(const QUuid &pluginId, const QVariantMap &lowers, const QVariantMap &parameters, bool described);
    bool initialise(const QUuid &objectId, const QVariantMap &lowers, const QVariantMap &parameters = QVariantMap());
    void remove(const QUuid &objectId);

    QTemporaryDir m_root;
    pConfigObject m_configuration;
    StationTest::ManagerBench m_manager;
    StationTest::SignalLog *m_workerLog = nullptr;
    QUuid m_elementId;
    QList<QUuid> m_uppers;
};

} // namespace GpioTest
