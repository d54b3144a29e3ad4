#include "results_server_worker.h"

void ResultsServer::handleCheckStatus(QTcpSocket *, const QVariantMap &) {}
void ResultsServer::handleGetResultfile(QTcpSocket *, const QVariantMap &) {}
