#include "d_sync_synchronizer.h"

void DSyncSynchronizer::onTaskDone(pDSyncTask, bool) {}
void DSyncSynchronizer::resolveFilesError(int) {}
void DSyncSynchronizer::resolveFileError(int, const QString &, int) {}
