#include "results_server_worker.h"

QByteArray ResultsServer::reasonPhrase(int) { return QByteArrayLiteral("Error"); }
QString ResultsServer::errorText(EnApiErrorCode) { return QStringLiteral("internal error"); }
void ResultsServer::sendHttpResponse(QTcpSocket *, int, const QByteArray &, const QByteArray &, const QVariantMap &) {}
void ResultsServer::sendJsonResponse(QTcpSocket *, const QVariantMap &) {}
void ResultsServer::sendErrorResponse(QTcpSocket *, int, EnApiErrorCode) {}
