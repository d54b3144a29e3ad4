#pragma once

#include <plugins_management/commands/d_abstract_command.h>
#include <wrench_tool/wrench_tool_global.h>

namespace WrenchTool {

/*!
 * "init" of a tool that has nothing to set up on its device: answers
 * "doneOk" true at once, without any instruction.
 *
 * The tools differ only in the description they declare for it.
 */
class WRENCH_TOOL_EXPORT DCmdInit : public DAbstractCommand
{
    Q_OBJECT

public:
    //! The description the EzTester tool declares, which the FH wrench tool shares.
    static QString defaultDescription();

    DCmdInit(const QVariantMap &parameters, const QString &description, QObject *parent);
    DCmdInit(const QVariantMap &parameters, QObject *parent);
    explicit DCmdInit(QObject *parent);
    ~DCmdInit() override;

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

private:
    const QString m_description;
};

} // namespace WrenchTool
