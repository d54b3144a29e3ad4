#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include "d_quendo_backup_configuration.h"

#include <QMap>
#include <QVector>

namespace QuendoDevice {

/*!
 * "restoreBackup" (stopped by "stopListening"): writes the register values
 * of a backup file of the "backup" command back into the controller.
 *
 * Before anything is written the command asks its own instance for the
 * identification ("getInfo"), checks that the file comes from the same
 * controller model, that its data lines run without gaps and fit the
 * device's configured "backup_range", that every register to write is in
 * the file, and that the controller's torque unit is the file's. Then it
 * writes the registers of the presets "startPreset" to "endPreset" (and, with
 * "loadControllerParams", the "extra" ranges) one by one, each after the
 * reply to the previous one.
 *
 * Progress goes to the caller as "statusData": {"progress", "doneOk": 1}
 * while writing (even percentages only), {"progress": 100, "doneOk": 2}
 * at the end, {"doneOk": 3, "message": text} on failure. The command then
 * stays active until its caller stops it.
 */
class DCmdRestore : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdRestore(const QVariantMap &parameters, QObject *parent);
    explicit DCmdRestore(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    bool rplGetInfo(quint64 instructionId, const QVariantMap &reply);
    bool rplTorqueUnit(quint64 instructionId, const QVariantMap &reply);
    bool rplWrite(quint64 instructionId, const QVariantMap &reply);

    //! Reports the failure \a message (a translation id, possibly followed by details).
    void reportRestoreError(const QString &message);
    bool readBackupFile(const QString &path, QVector<qint32> &values, QString &message);
    bool loadRegisterRanges();
    void collectRegisters(int start, int end);
    //! True when every register to write has a line in the file.
    bool registersInFile() const;
    void readTorqueUnit();
    void writeBackupRegister(qint32 address);
    //! Whether \a address has a data line in the file.
    bool inFile(qint32 address) const;
    qint32 fileValue(qint32 address) const;

    QVector<qint32> m_fileValues;
    QVector<qint32> m_registers;
    QVector<quint64> m_acknowledged;
    qint32 m_fileFirstRegister = 1;
    qint32 m_fileRegisterCount = 0;
    qint32 m_registerCount = 0;
    QMap<QString, QVector<qint32>> m_ranges;
    DQuendoDeviceInformation m_device;
    QString m_configPrefix;
    qint32 m_deviceTorqueUnit = -1;
    qint32 m_torqueUnitRegister = -1;
    bool m_loadControllerParams = false;
    //! Once set, the restore has ended and nothing more is sent.
    bool m_failed = false;
};

} // namespace QuendoDevice
