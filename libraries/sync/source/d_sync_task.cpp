#include "d_sync_task.h"

pDSyncTask DSyncTask::create(const QString &, const QString &, int) { return {}; }
QString DSyncTask::operationName(int) { return {}; }
DSyncTask::DSyncTask(QObject *parent) : QObject(parent) {}
bool DSyncTask::runTask() { return false; }
