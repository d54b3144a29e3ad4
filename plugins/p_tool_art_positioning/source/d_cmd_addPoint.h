#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace ArtPositioningTool {

/*!
 * "addPoint": teaches the tool's current position as a new point. The
 * caller's "parameters" go to the element unchanged (the station sends
 * none); the element's "results" answer with the new point: "doneOk",
 * "errorMessage", "pointId", "location1" to "location3" and "axis1" to
 * "axis3". The command answers only once all nine have come; an element
 * that ends its instruction with part of them (a value its result does
 * not take counts as missing) is logged and answered "doneOk" false, never
 * with the part it sent.
 */
class DCmdAddPoint : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdAddPoint(const QVariantMap &parameters, QObject *parent);
    explicit DCmdAddPoint(QObject *parent);
    ~DCmdAddPoint() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool finishTheCommand(bool &done) override;

private:
    bool receivePoint(quint64 instructionId, const QVariantMap &reply);

    //! The caller's own "parameters", invalid when it gave none.
    QVariant m_teachRequest;
    bool m_finishingUndone = false;
};

} // namespace ArtPositioningTool
