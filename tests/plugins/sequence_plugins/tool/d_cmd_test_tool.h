#pragma once

#include <plugins_management/commands/d_abstract_command.h>

//! A recurrent command of the sequence test tool that answers one fixed reply and runs until its stop.

namespace STATION_PLUGIN_NAMESPACE {

class DCmdTestTool : public DAbstractCommand
{
    Q_OBJECT

public:
    DCmdTestTool(const QString &name, const QString &stopName, const QVariantMap &answer,
                 const QVariantMap &parameters, QObject *parent);

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

private:
    QString m_stopName;
    QVariantMap m_answer;
};

} // namespace STATION_PLUGIN_NAMESPACE
