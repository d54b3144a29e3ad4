/*
 * Runs a plugin backend in a process where getPluginsManager() returns null and pins what still
 * works there. A non-empty object id initialises the backend and emits one signal, an instruction
 * gives order id 0, and a queued treatment stays pending. These checks need a program of their
 * own, since a manager made by a neighbouring test would break the first one.
 */
#include <plugins_management/plugin/d_abstract_plugin_backend.h>
#include <plugins_management/bus/d_bus_relay.h>
#include <plugins_management/plugin/d_plugins_manager.h>

#include <QSignalSpy>
#include <QtTest>

namespace {

class Backend : public DAbstractPluginBackend
{
    Q_OBJECT

public:
    Backend()
        : DAbstractPluginBackend(QStringLiteral("Backend"))
    {
    }
    // Opens the inherited element to the test, which expects it to be null even after
    // initialisation.
    pDElement record() const { return element; }
};

} // namespace

// The manager is one per process: this program never makes one.
class TestDAbstractPluginBackendNoManager : public QObject
{
    Q_OBJECT

private slots:
    void worksWithoutManager()
    {
        QVERIFY(!getPluginsManager());
        Backend backend;
        QVERIFY(!backend.isInitialized());
        QSignalSpy initialised(&backend, &DAbstractPluginBackend::abstractBackendInitialized);
        backend.setObjectId(QUuid::createUuid().toString());
        // No event loop runs in between, so the signal is emitted from within setObjectId().
        QCOMPARE(initialised.size(), 1);
        QVERIFY(backend.isInitialized());
        QVERIFY(!backend.record());
        QCOMPARE(backend.sendAnInstruction(QStringLiteral("read"), {}, DReplyCallback()), quint64(0));
        QVERIFY(!backend.stopTheInstruction(1));
        QVERIFY(!backend.isReccurrentInstruction(1));
        // Queued, but nothing can send it.
        QVERIFY(backend.queueTreatment(1, QStringLiteral("read"), {}));
        QVERIFY(backend.isTreatmentPending(1));
        QVERIFY(!backend.cbTreatmentReply(1, {}));
    }

    void anEmptyObjectIdDoesNotInitialise()
    {
        Backend backend;
        QSignalSpy initialised(&backend, &DAbstractPluginBackend::abstractBackendInitialized);
        QVERIFY(!backend.init());
        QCOMPARE(initialised.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDAbstractPluginBackendNoManager)
#include "tst_d_abstract_plugin_backend_no_manager.moc"
