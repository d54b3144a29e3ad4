#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <wrench_tool/wrench_tool_global.h>

namespace WrenchTool {

/*!
 * The declaration of "getPresetInfo" that the wrench and tester tools share:
 * parameter "prog" (the program asked about) and result "presetData", a
 * map from display labels to values for the tightening-actions editor.
 *
 * How the preset is fetched and shown is each tool's own: a tool derives
 * its command from this class and gives it its execution and its clone().
 */
class WRENCH_TOOL_EXPORT DCmdGetPresetInfo : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdGetPresetInfo(const QVariantMap &parameters, QObject *parent);
    /*!
     * The same declaration with the program asked about under
     * \a programParameter in place of "prog" (the caliper tool's "preset").
     */
    DCmdGetPresetInfo(const QVariantMap &parameters, const QString &programParameter, QObject *parent);
    ~DCmdGetPresetInfo() override;

    //! The name of the declared parameter that carries the program asked about.
    QString programParameter() const { return m_programParameter; }

    bool executeTheCommand() override = 0;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override = 0;

protected:
    /*!
     * The "presetData" map of a device's \a reply, into \a preset. False,
     * with the critical line "ERROR: Invalid reply format" when the reply has
     * no "presetData", or "ERROR: Reply data format not managed" when it is
     * no map: such a reply gives no result.
     */
    bool readPresetData(const QVariantMap &reply, QVariantMap &preset) const;

    /*!
     * Asks the device for the preset of the program asked about: "getPresetData"
     * with {\a deviceKey: the value of programParameter() as found, unconverted,
     * invalid when nothing holds it}, 4000 ms, answered to \a handler. False
     * when nothing could be sent: nothing would ever answer.
     */
    bool requestPreset(const QString &deviceKey, const DReplyCallback &handler);

private:
    const QString m_programParameter;
};

} // namespace WrenchTool
