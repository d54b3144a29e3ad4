#include "d_sync_worker.h"

DSyncWorker::DSyncWorker() {}
void DSyncWorker::onAddTask(pDSyncTask) {}
void DSyncWorker::processNextCommand() {}
void DSyncWorker::runNext() {}
