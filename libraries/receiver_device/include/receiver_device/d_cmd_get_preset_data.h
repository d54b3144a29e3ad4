#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace ReceiverDevice {

/*!
 * "getPresetData" (one-shot): one of the virtual presets kept in the
 * element's "presets" (a map from preset numbers written in decimal to
 * maps), for the wrenches whose receiver holds no programs.
 *
 * Parameter "pset_id" (default 1). Results "cmd_success" and "presetData":
 * {true, the entry of that number as a map (empty when the entry is no
 * map)}, or {false, an empty map} when there is no such entry or when
 * "presets" is no map. An instruction that carries "presets" itself
 * overrides the element's. The command talks to no hardware.
 */
class DCmdGetPresetData : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetPresetData(const QVariantMap &parameters, QObject *parent);
    explicit DCmdGetPresetData(QObject *parent);
    ~DCmdGetPresetData() override;

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

    /*!
     * The answer for \a presets and \a psetId: {"cmd_success", "presetData"}.
     * \a psetId reads as an unsigned number (text that is none reads as 0)
     * and looks up its decimal text: "03" is not 3.
     */
    static QVariantMap lookup(const QVariant &presets, const QVariant &psetId);
};

} // namespace ReceiverDevice
