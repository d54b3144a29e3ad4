#pragma once

#include "d_haitor_link_command.h"

#include <QVariantList>

namespace HaitorDevice {

/*!
 * "listProgram": reads every program record from the wrench and keeps the
 * list on the device ("programList", "programListCount", and the last
 * record's id as "currentProgId").
 *
 * "IDLE" (answered "OK"), then "TR:C", answered by a record line
 * ("OK:…TRQ…"), and "TR:N", whose answer calls for the next "TR:C"; the
 * listing is complete when the first record comes round again, or at an
 * "ERR" line after the first record request. An "IDLE" refused with "ERR"
 * is sent again up to five times; a wrench that refuses it every time
 * fails the run ("cmd_success" false, "failed" true) and leaves the
 * stored list as it was.
 */
class DCmdListPrograms : public DHaitorLinkCommand
{
    Q_OBJECT

public:
    DCmdListPrograms(const QVariantMap &parameters, QObject *parent);
    explicit DCmdListPrograms(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

protected:
    bool takeLine(const QString &line) override;

private:
    void takeRecord(const QString &body);
    void completeListing();

    QVariantList m_records;
    QString m_firstRecord;
    int m_idleRetries = 0;
};

} // namespace HaitorDevice
