#include <results_management/database.h>
#include <results_management/results_database_definition.h>

#include <QMetaType>

namespace ResultsDatabaseDefinition {

void registerMetaTypes()
{
    // qRegisterMetaType also registers the conversions of QMap and QList
    // to the associative and sequential iterables.
    static const bool registered = [] {
        qRegisterMetaType<DatabaseError>("DatabaseError");
        qRegisterMetaType<Step::Row>("ResultsDatabaseDefinition::Step::Row");
        qRegisterMetaType<StepExec::Row>("ResultsDatabaseDefinition::StepExec::Row");
        qRegisterMetaType<StepActions::Row>("ResultsDatabaseDefinition::StepActions::Row");
        qRegisterMetaType<Event::Row>("ResultsDatabaseDefinition::Event::Row");
        qRegisterMetaType<Plugin::Row>("ResultsDatabaseDefinition::Plugin::Row");
        qRegisterMetaType<Unit::Row>("ResultsDatabaseDefinition::Unit::Row");
        qRegisterMetaType<SequenceData::Row>("ResultsDatabaseDefinition::SequenceData::Row");
        qRegisterMetaType<ExecutedAction::Row>("ResultsDatabaseDefinition::ExecutedAction::Row");
        qRegisterMetaType<StepExec::Rows>("ResultsDatabaseDefinition::StepExec::Rows");
        qRegisterMetaType<Event::Rows>("ResultsDatabaseDefinition::Event::Rows");
        qRegisterMetaType<Plugin::Rows>("ResultsDatabaseDefinition::Plugin::Rows");
        qRegisterMetaType<Unit::Rows>("ResultsDatabaseDefinition::Unit::Rows");
        qRegisterMetaType<SequenceData::Rows>("ResultsDatabaseDefinition::SequenceData::Rows");
        qRegisterMetaType<ExecutedAction::Rows>("ResultsDatabaseDefinition::ExecutedAction::Rows");
        qRegisterMetaType<Step::Columns>("ResultsDatabaseDefinition::Step::Columns");
        qRegisterMetaType<StepExec::Columns>("ResultsDatabaseDefinition::StepExec::Columns");
        qRegisterMetaType<StepActions::Columns>("ResultsDatabaseDefinition::StepActions::Columns");
        qRegisterMetaType<Event::Columns>("ResultsDatabaseDefinition::Event::Columns");
        qRegisterMetaType<SequenceData::Columns>("ResultsDatabaseDefinition::SequenceData::Columns");
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace ResultsDatabaseDefinition
