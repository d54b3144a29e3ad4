#include "d_sync_synchronizer.h"

DSyncSynchronizer::DSyncSynchronizer(const QString &trashRoot, int syncIntervalMs, const QStringList &, QObject *parent)
    : QObject(parent), m_trashRoot(trashRoot), m_syncIntervalMs(syncIntervalMs) {}
DSyncSynchronizer::~DSyncSynchronizer() = default;
void DSyncSynchronizer::initialize(DSyncDatabase *database) { m_database = database; }
void DSyncSynchronizer::synchronizeDirectory(int) {}
void DSyncSynchronizer::periodicSynchronization() {}
bool DSyncSynchronizer::isFileInFlight(int, const QString &) { return false; }
void DSyncSynchronizer::invalidateDirPathCache(int) {}
