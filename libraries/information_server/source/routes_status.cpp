#include "results_server_worker.h"

void ResultsServer::handleGetStatus(QTcpSocket *, const QVariantMap &) {}
void ResultsServer::handleGetSequenceStatus(QTcpSocket *, const QVariantMap &) {}
void ResultsServer::handleStartSequence(QTcpSocket *, const QVariantMap &) {}
