#pragma once

#include <plugins_management/tightening/d_abstract_tightening_tool.h>
#include <tohnichi_tool/tohnichi_tool_global.h>

namespace TohnichiTool {

/*!
 * The frame of a Tohnichi click-wrench tool plug-in, on its receiver device
 * (role "device"): the FD/FDW tool on an MFD receiver, the FH/FHW tool on
 * an MFH receiver.
 *
 * The wrenches have neither programs nor a lock the station could set, so
 * the tool keeps them itself, in its property table: "virtualPresetNo" and
 * "virtualPreset" (the receiver's preset of the last "startTightening") and
 * "lock" (while true, or absent, clicks are discarded). The FD tool judges
 * each click against that preset and tells the wrench the verdict; the FH
 * wrench judges itself.
 *
 * initPluginCommands() declares, in this order, "init", "startListening",
 * "getDirection", "startTightening", "stopTightening" and, for the FD tool
 * only, "getPresetInfo"; the tool's own start and stop replace the generic
 * ones of the tightening-tool base. There is no "connect".
 */
class TOHNICHI_TOOL_EXPORT DTohnichiToolPlugin : public DAbstractTighteningTool
{
    Q_OBJECT

public:
    enum class Kind
    {
        Fd, //!< FD/FDW: judged by the tool against the virtual preset
        Fh, //!< FH/FHW: the frame's identifier tells OK from NOK
    };

    ~DTohnichiToolPlugin() override;

    Kind kind() const { return m_kind; }

    //! The packed version of "1.0", that of both tools.
    static quint64 toolVersion();

    //! "tightening".
    const char *pluginSubTypeName() const override;

protected:
    DTohnichiToolPlugin(const QUuid &pluginUuid, const QString &pluginName, Kind kind, const QUuid &objectUuid,
                        QObject *parent);

    void initPluginCommands() override;

private:
    const Kind m_kind;
};

} // namespace TohnichiTool
