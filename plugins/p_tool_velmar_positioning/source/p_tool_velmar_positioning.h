#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

#include <QPointer>

class QThread;

namespace PositioningTool {

class DHttpLoadPointsWorker;

/*!
 * The tool plug-in of a positioning arm wired to a Tessaro controller (the
 * element below it, role "device"). The controller measures the arm on up
 * to four axes, stores numbered target points and tells which point the
 * arm stands at; the tool initialises it with the arm's type and axes,
 * teaches points, uploads point lists and follows the arm's point state.
 *
 * Sub-type "positioning", tool type 1; no built-in "connect" or "init":
 * its own "init" is the only initialisation. Each instance also runs its
 * point upload worker, "<objectName>_HttpLoadPointsWorker", on a thread of
 * its own, reached through the instance's local destination.
 */
class PToolVelmarPositioning : public DPluginClass<PToolVelmarPositioning, DAbstractPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PToolVelmarPositioning")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{c2f2445a-5a0f-43cf-b0ec-45ca45bbd2ae}", "Plugin Tool positioning", IPlugin::Tool };

    explicit PToolVelmarPositioning(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr);
    ~PToolVelmarPositioning() override;

    const char *pluginSubTypeName() const override;

    //! The point upload worker, null before the commands are declared; for diagnostics.
    Q_INVOKABLE QObject *loadPointsWorker() const;

protected:
    void initPluginCommands() override;

private:
    //! Makes the upload worker on a thread of its own and hands it to the local destination, once.
    void startLoadPointsWorker();
    void stopLoadPointsWorker();

    QPointer<DHttpLoadPointsWorker> m_worker;
    QThread *m_workerThread = nullptr;
};

} // namespace PositioningTool
