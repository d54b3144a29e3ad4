#include "results_server_worker.h"

void ResultsServer::sltSendCommand(const QUuid &, const QVariantMap &) {}
