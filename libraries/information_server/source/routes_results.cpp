#include "results_server_worker.h"

void ResultsServer::handleCheckStatus(QTcpSocket *, const QVariantMap &) {}
void ResultsServer::handleGetResultfile(QTcpSocket *, const QVariantMap &) {}
QVariantMap ResultsServer::findResultFile(const QVariantMap &) const { return {}; }
void ResultsServer::sendFileResponse(QTcpSocket *, const QVariantMap &) {}
