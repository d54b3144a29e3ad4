#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace QuendoDevice {

/*!
 * "setLock": writes a lock code into the "lockChange" channel and, once the
 * driver confirms the write, reports the state the controller now has:
 * {"lockStatus", "fasteningLocked", "looseningLocked", "doneOk"}.
 *
 * Codes: 0 unlocked, 1 locked both ways, 2 loosening locked, 3 fastening
 * locked. With "unlockLoosening" set, loosening stays possible (1 becomes 3,
 * 2 becomes 0). A missing code, or one outside 0 to 3, is refused and
 * nothing is written: a tool must never run unlocked by mistake.
 */
class DCmdSetLock : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdSetLock(const QVariantMap &parameters, QObject *parent);
    explicit DCmdSetLock(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool rplSetLock(quint64 instructionId, const QVariantMap &reply);

    //! The code written by this execution; -1 before anything is written.
    qint32 m_wantedLock = -1;
};

} // namespace QuendoDevice
