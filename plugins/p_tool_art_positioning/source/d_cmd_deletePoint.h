#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace ArtPositioningTool {

/*!
 * "deletePoint": deletes the point "pointId" (its low 16 bits; 0 when
 * absent or not a number) and answers the element's "doneOk", false as
 * well as true.
 */
class DCmdDeletePoint : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdDeletePoint(const QVariantMap &parameters, QObject *parent);
    explicit DCmdDeletePoint(QObject *parent);
    ~DCmdDeletePoint() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace ArtPositioningTool
