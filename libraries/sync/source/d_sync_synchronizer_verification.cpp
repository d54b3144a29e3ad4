#include "d_sync_synchronizer.h"

#include <algorithm>

int DSyncSynchronizer::verifyBudgetMs(int syncIntervalMs)
{
    return std::max(c_verifyBudgetMinMs, int(c_verifyBudgetRatio * syncIntervalMs));
}
