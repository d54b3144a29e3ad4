#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>

class DAbstractCommand;

namespace CameraTool {

/*!
 * The base of a camera tool plug-in: a vision sensor as the tool of a
 * tightening step, "toolType" 7 (vision) with the sub-type and "typeName"
 * "positioning", and no pass-through.
 *
 * Each camera gives its own "init", "setProgram", "getProgram" and
 * "startListening"; the tightening tool's "startTightening",
 * "stopTightening" and "getDirection" come from here, so that every camera
 * keeps its lock alike.
 */
class DCameraToolPlugin : public DAbstractPlugin
{
    Q_OBJECT

public:
    ~DCameraToolPlugin() override;

    const char *pluginSubTypeName() const override;

protected:
    DCameraToolPlugin(const QUuid &pluginId, const QString &pluginName, const QUuid &objectId, QObject *parent);

    /*!
     * Declares, in this order, \a init, \a setProgram, \a getProgram and
     * \a listen, then "startTightening", "stopTightening" and
     * "getDirection", and tells the manager the commands are declared.
     */
    void declareCameraCommands(
        DAbstractCommand *init, DAbstractCommand *setProgram, DAbstractCommand *getProgram, DAbstractCommand *listen);
};

} // namespace CameraTool
