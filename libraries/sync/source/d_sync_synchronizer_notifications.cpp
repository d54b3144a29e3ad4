#include "d_sync_synchronizer.h"

bool DSyncSynchronizer::notifyLocalFileChanged(int, const QString &) { return false; }
bool DSyncSynchronizer::notifyLocalFileDeleted(int, const QString &) { return false; }
bool DSyncSynchronizer::moveToTrashFile(int, const QString &) { return false; }
void DSyncSynchronizer::confirmFileDeletion(int, const QString &) {}
bool DSyncSynchronizer::lockRename(int, const QString &, const QString &) { return false; }
bool DSyncSynchronizer::commitRename(int, const QString &, const QString &) { return false; }
void DSyncSynchronizer::abortRename(int, const QString &, const QString &) {}
