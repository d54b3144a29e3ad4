#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugin_class.h>

namespace StahlwilleDevice {

class DWrenchAnswerTurn;

/*!
 * The device plug-in of the Stahlwille electronic torque wrenches, reached
 * over a serial link through the serial driver below it (role "driver").
 *
 * Every frame written to a wrench is its serial ID (the instructions'
 * "serialId"), three capital letters, optional comma-separated arguments
 * and one carriage return (see wrenchFrame()). The wrench answers with
 * lines; the commands that wait for them listen on the driver under a
 * name of their own ("eventData", "program", "lock", "screenLock"), which
 * the driver honours only with its parallel listening on: every listener
 * then gets every line, under one delivery number.
 *
 * The state kept between instructions is the property "currentProgId",
 * the program the wrench confirmed last, which tightening data carry as
 * "presetNo", and the turn of the frames the wrench acknowledges with its
 * "OK" (answerTurn()), which keeps one command's acknowledgement from
 * confirming another's.
 */
class PDeviceStahlwille : public DPluginClass<PDeviceStahlwille, DAbstractPlugin>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "fr.velmar.rd.box.PDeviceStahlwille")
    Q_INTERFACES(IPlugin)

public:
    static constexpr DPluginIdentity pluginIdentity {
        "{0ba12e45-e44b-4f6a-8202-d8eb318f4f25}", "Plugin Device Stahlwille", IPlugin::Device };

    explicit PDeviceStahlwille(const QUuid &objectId = QUuid(), QObject *parent = nullptr);

    const char *pluginSubTypeName() const override;

    //! The name of the property holding the program the wrench confirmed last.
    static QString currentProgramProperty();

    //! Whose frame the wrench's next "OK" answers; the commands of this instance share it.
    DWrenchAnswerTurn *answerTurn() const { return m_answerTurn; }

protected:
    void initPluginCommands() override;

private:
    DWrenchAnswerTurn *m_answerTurn;
};

} // namespace StahlwilleDevice
