#pragma once

#include <plugins_management/commands/d_abstract_command.h>

namespace ArtPositioningTool {

/*!
 * "editPoint": rewrites the four tolerances of the stored point "id" by the
 * Tessaro register write "setValues" {"channel": "cmdRegisters", "values":
 * [id, tolerance1 .. tolerance4, 3]}, sent to the device without a
 * "parameters" wrapper; the values go as the caller gave them, 400 for an
 * absent tolerance. Ids outside 1 to 249 are refused before anything is
 * sent. Nothing of the reply is kept or passed on.
 */
class DCmdEditPoint : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdEditPoint(const QVariantMap &parameters, QObject *parent);
    explicit DCmdEditPoint(QObject *parent);
    ~DCmdEditPoint() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

} // namespace ArtPositioningTool
