#include "results_server_worker.h"

void ResultsServer::handleGetElements(QTcpSocket *, const QVariantMap &) {}
void ResultsServer::handleUploadElements(QTcpSocket *, const QVariantMap &) {}
