#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>

#include <QByteArray>
#include <QString>
#include <QUuid>

class DAbstractCommand;

/*!
 * The plug-in class every step plug-in derives from: a plug-in of type
 * Step, version "1.0", named "Plugin " followed by its class name, whose
 * property "typeName" is its sub-type. It has no state of its own and no
 * maintenance panel.
 *
 * A step's class passes its identity to the constructor and builds its
 * prototype command in newStepCommand(); initPluginCommands() declares that
 * prototype, whose clone then runs each "startStep". Its identity and
 * createInstance() come from DPluginClass.
 *
 * \code
 * class PStepSwitch : public DPluginClass<PStepSwitch, DAbstractStepPlugin>
 * {
 *     Q_OBJECT
 *     Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PStepSwitch")
 *     Q_INTERFACES(IPlugin)
 * public:
 *     static constexpr DPluginIdentity pluginIdentity {
 *         "{e24da115-50e2-4ab6-9c73-36af9dc62f42}", "Plugin PStepSwitch", IPlugin::Step };
 *     explicit PStepSwitch(const QUuid &objectUuid = QUuid(), QObject *parent = nullptr)
 *         : DPluginClass(getPluginId(), getPluginName(), "switch", objectUuid, parent) {}
 * protected:
 *     DAbstractCommand *newStepCommand() override { return new DCmdStartSwitch(this); }
 * };
 * \endcode
 */
class DAbstractStepPlugin : public DAbstractPlugin
{
    Q_OBJECT

public:
    /*!
     * A step plug-in of \a pluginUuid named \a pluginName (the "Plugin
     * PStep…" text) serving \a subType (two kinds of step are written with a
     * comma between them), for the instance \a objectUuid.
     */
    DAbstractStepPlugin(const QUuid &pluginUuid, const QString &pluginName, const char *subType,
                        const QUuid &objectUuid, QObject *parent = nullptr);
    ~DAbstractStepPlugin() override;

    //! The version every step plug-in gives its base: "1.0" packed.
    static quint64 stepPluginVersion();

    //! The sub-type, also the property "typeName".
    const char *pluginSubTypeName() const override;

protected:
    //! Declares the prototype of newStepCommand() and reports the instance's commands.
    void initPluginCommands() override;
    //! The step's command with an empty parameter map and this plug-in as parent.
    virtual DAbstractCommand *newStepCommand() = 0;

private:
    QByteArray m_subType;
};
