#include "result_database_handler_private.h"

bool ResultDatabaseHandlerPrivate::initializeDatabase(const QString &, const QList<PluginRecord> &,
                                                      const QList<UnitRecord> &, const QByteArray &,
                                                      const QVariantMap &)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::recordSequence(const QList<PluginRecord> &, const QList<UnitRecord> &,
                                                  const QByteArray &, const QVariantMap &)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::updateActionsData(const QByteArray &)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::beginStep(const QString &, int *)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::endStep(int, bool)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::setActionAsToDo(const QString &, int)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::setActionAsDisabled(const QString &, int)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::endAction(const QString &, int, int, const EventRecord &, int, const QString &)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::skipAllActions(int, const QStringList &, const EventRecord &, const QString &)
{
    return false;
}

int ResultDatabaseHandlerPrivate::addComment(const QString &, const QDateTime &, const QString &, const QString &)
{
    return -1;
}

bool ResultDatabaseHandlerPrivate::addStepComment(int, const QString &, const QString &, const QDateTime &,
                                                  const QString &)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::addSequenceComment(const QString &, const QString &, const QDateTime &,
                                                      const QString &)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::setSequenceDataValue(const QString &, const QVariant &)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::setSequenceStatus(ResultsDatabaseStatus::SequenceStatus)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::getStepActionCounters(int, int &done, int &failed, int &toDo)
{
    done = failed = toDo = 0;
    return false;
}

int ResultDatabaseHandlerPrivate::countStepsNotOk()
{
    return -1;
}

bool ResultDatabaseHandlerPrivate::renameDatabase(const QString &, QString *)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::insertPlugin(const QString &, const QString &)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::insertUnit(const QString &, const QString &)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::insertSequenceData(const QVariantMap &)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::insertSteps(const QByteArray &)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::insertStep(const QJsonObject &)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::insertAction(const QJsonObject &, const QString &)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::insertStepExec(const QString &, int &)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::insertStepAction(int, const QString &, int, int)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::insertEvent(int, const QString &, ResultsDatabaseStatus::EventStatus,
                                               const EventRecord &)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::insertComment(const QString &, const QDateTime &, const QString &,
                                                 const QString &, int &commentId)
{
    commentId = -1;
    return false;
}

bool ResultDatabaseHandlerPrivate::updateStepAction(const QString &, int, const QVariantMap &)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::updateStepExec(int, const QVariantMap &)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::updateSequence(const QVariantMap &)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::updateSequenceData(const QString &, const QVariant &)
{
    return false;
}

bool ResultDatabaseHandlerPrivate::updateAction(const QJsonObject &)
{
    return false;
}
