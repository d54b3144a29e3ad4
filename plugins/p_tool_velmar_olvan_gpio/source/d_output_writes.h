#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace OlvanGpioTool {

//! Every instruction of the tray goes to its lower element in this role, with this reply time-out.
inline const QString c_deviceRole = QStringLiteral("device");
constexpr int c_deviceTimeoutMs = 4000;

/*!
 * What "setBit" and "init" share: one "setValues" per output, each
 * answered on its own, and one "doneOk" for the run, set once: true when
 * every linked output was written (an unlinked one is left alone and
 * counts as done), false as soon as a write could not be sent and, after
 * the last reply, when the device reported that one failed.
 */
class DOutputWriteCommand : public DAbstractCommand
{
    Q_OBJECT

protected:
    DOutputWriteCommand(const QString &name, const QVariantMap &parameters, QObject *parent);

    //! Expects \a count writes; with none, "doneOk" true at once.
    void expectWrites(int count);
    //! Writes \a level (0 or 1) to the device channel tied to the tool output \a toolChannel.
    void writeOutput(int level, const QString &toolChannel);

private:
    bool cbSetValuesReply(quint64 instructionId, const QVariantMap &reply);
    void writeDone();
    void reportDone(bool doneOk);

    int m_pendingReplies = 0;
    int m_sentWrites = 0;
    bool m_writeFailed = false;
    bool m_reported = false;
};

} // namespace OlvanGpioTool
