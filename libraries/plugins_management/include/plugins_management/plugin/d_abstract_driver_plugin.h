#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/pluginframework_global.h>

#include <QList>
#include <QPointer>

class DAbstractCommand;
class DAbstractWorker;

/*!
 * The frame of a network driver plug-in: the lowest element of the
 * station's topology, which keeps one link to a device's hardware.
 *
 * A driver class only names itself and its parts: it hands this base its
 * plug-in UUID and name (the type is Driv unless the driver declares itself
 * otherwise, the version "1.0"),
 * makes its commands in driverCommands() and its worker in makeWorker().
 * initPluginCommands() then declares the generic "connect" and "init", the
 * driver's own commands in their order (its own "connect" replaces the
 * generic one), binds the worker as the instance's local destination,
 * declares the driver's bus Command handlers (declareBusCommands()), and
 * only then announces the commands with sigCommandsInitDone(), so that the
 * first instruction already finds the worker.
 *
 * The worker lives on the instance's thread, where it was made, and gets
 * its orders through the local destination's queued connections. The
 * instance owns it: the destructor, which runs on that thread, closes its
 * link and deletes it, so no socket or timer outlives the element.
 *
 * A driver never passes instructions on to a lower element; its sub-type
 * name is the empty text, and "typeName" is set to it (present, not null).
 */
class PLUGINFRAMEWORK_EXPORT DAbstractDriverPlugin : public DAbstractPlugin
{
    Q_OBJECT

public:
    DAbstractDriverPlugin(const QUuid &pluginUuid, const QString &pluginName, const QUuid &objectUuid,
                          QObject *parent = nullptr);
    /*!
     * A driver that presents itself under another plug-in \a type: the
     * on-board I/O driver is a device, so that tools sit on it directly.
     */
    DAbstractDriverPlugin(const QUuid &pluginUuid, const QString &pluginName, IPlugin::Type type,
                          const QUuid &objectUuid, QObject *parent = nullptr);
    ~DAbstractDriverPlugin() override;

    //! The version of every driver, that of the text "1.0".
    static quint64 driverVersion();

    //! The empty text: drivers have no sub-types.
    const char *pluginSubTypeName() const override;

    //! The instance's worker; null before initPluginCommands() and on the library's root object.
    DAbstractWorker *worker() const;

protected:
    void initPluginCommands() final;

    //! The driver's commands in declaration order, each made with this instance as its parent.
    virtual QList<DAbstractCommand *> driverCommands() = 0;
    //! A new worker, without a parent, named \a name.
    virtual DAbstractWorker *makeWorker(const QString &name) = 0;
    /*!
     * Declares the driver's handlers of bus Commands on the instance's
     * messenger, once, when the worker is bound and before the commands
     * are announced. Nothing by default.
     */
    virtual void declareBusCommands() {}

private:
    void releaseWorker();

    QPointer<DAbstractWorker> m_worker;
};
