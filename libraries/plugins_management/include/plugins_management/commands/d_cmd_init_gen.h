#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <plugins_management/pluginframework_global.h>

/*!
 * The built-in "init": answers {"doneOk": true} at once and ends, without
 * asking anything of the lower elements.
 */
class PLUGINFRAMEWORK_EXPORT DCmdInitGen : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdInitGen(const QVariantMap &parameters, QObject *parent);
    explicit DCmdInitGen(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};
