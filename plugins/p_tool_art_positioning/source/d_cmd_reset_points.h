#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace ArtPositioningTool {

/*!
 * "resetPoints": deletes every point of the ART system and answers the
 * element's "doneOk", false as well as true.
 */
class DCmdResetPoints : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdResetPoints(const QVariantMap &parameters, QObject *parent);
    explicit DCmdResetPoints(QObject *parent);
    ~DCmdResetPoints() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace ArtPositioningTool
