#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include "d_quendo_backup_configuration.h"

#include <QString>
#include <QVariantList>
#include <QVector>

namespace QuendoDevice {

/*!
 * "backup": saves the controller's registers to a backup file, which the
 * device's "restoreBackup" reads back.
 *
 * The command asks its own instance for the controller's identity
 * ("getInfo" to "myself"), takes the register range of the entry
 * "backup_range" from the element parameter "<name>_config" that the
 * identity selects (DQuendoDeviceInformation::configurationName()), reads
 * that range from the driver in reads of at most 60 holding registers, one
 * read at a time, and writes "<folderPath>/<model>_<backupName>_<ddMMyyyy>.csv":
 *
 * \code
 * Driver Parameter data file,
 * Driver model,<model>
 * Driver serial,<screwdriver serial>
 * Firmware version,<major.minor.patch>
 * Date,<M/d/yyyy>
 * A0001,<value of the range's first register>
 * ...
 * \endcode
 *
 * The results are "doneOk", "errorMessage" (a translated error id, empty on
 * success) and "filePath" (the file written or tried, empty before one was
 * named). The reply goes out once, with the outcome.
 *
 * The file only ever lands in "folderPath": a name or a controller model
 * that could lead out of it (a path separator, a control character, "." or
 * "..") is refused, as is an empty "folderPath", before anything is read.
 * The file is written aside and put in place whole, so that a failed
 * write leaves an earlier backup of the same name as it was. A read reply
 * without register values counts as a failed read, like a refused one;
 * five failed reads in a row end the backup.
 */
class DCmdBackup : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdBackup(const QVariantMap &parameters, QObject *parent);
    explicit DCmdBackup(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    //! Gives a command that ends before its outcome (an instruction unanswered) a failure to report.
    bool finishTheCommand(bool &done) override;

private:
    bool receiveDeviceInformation(quint64 instructionId, const QVariantMap &reply);
    bool receiveBackupRegisters(quint64 instructionId, const QVariantMap &reply);

    //! Takes the range of the selected configuration; false, logged, when it holds no usable one.
    bool loadBackupRange();
    //! Reads the next registers of the range; false when no read went out.
    bool readNextRegisters();
    //! The register values of a good read \a reply; empty for a failed one.
    QVariantList registerValues(const QVariantMap &reply) const;
    void writeBackupFile();
    //! Sends the outcome \a reply ("doneOk", "errorMessage") with "filePath"; once.
    void setBackupReply(const QVariantMap &reply);
    void fail(const char *errorId);

    QVariantList m_values;
    QVector<quint64> m_handledInstructions;
    int m_startRegister = 1;
    int m_registerCount = 0;
    int m_remainingRegisters = 0;
    int m_readFailures = 0;
    DQuendoDeviceInformation m_device;
    QString m_configModel;
    QString m_filePath;
    bool m_deviceInfoTaken = false;
    bool m_replySet = false;
};

} // namespace QuendoDevice
