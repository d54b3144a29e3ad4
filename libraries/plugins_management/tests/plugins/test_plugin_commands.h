#pragma once

#include <plugins_management/commands/d_abstract_command.h>

//! "read": answers {"doneOk": true, "value": 5} and finishes.

// Built once per test plug-in file, each in a namespace of its own.
namespace STATION_PLUGIN_NAMESPACE {

class TestReadCommand : public DAbstractCommand
{
    Q_OBJECT

public:
    explicit TestReadCommand(const QVariantMap &parameters = {}, QObject *parent = nullptr);
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;
};

//! "fail": cannot be made for an order, so the instance refuses it with an error.
class TestFailCommand : public DAbstractCommand
{
    Q_OBJECT

public:
    explicit TestFailCommand(QObject *parent = nullptr);
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
};

//! "mute": runs and never answers.
class TestMuteCommand : public DAbstractCommand
{
    Q_OBJECT

public:
    explicit TestMuteCommand(const QVariantMap &parameters = {}, QObject *parent = nullptr);
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;
};

} // namespace STATION_PLUGIN_NAMESPACE
