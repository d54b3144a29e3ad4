#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace ArtPositioningTool {

/*!
 * "loadPoints": hands a step's list of points to the ART system as it came
 * ("points", an empty list too), and answers the element's "doneOk", false
 * as well as true.
 */
class DCmdLoadPoints : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdLoadPoints(const QVariantMap &parameters, QObject *parent);
    explicit DCmdLoadPoints(QObject *parent);
    ~DCmdLoadPoints() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace ArtPositioningTool
