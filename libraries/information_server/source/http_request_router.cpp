#include "results_server_worker.h"

bool ResultsServer::isPostCommand(const QString &) { return false; }
bool ResultsServer::isUploadCommand(const QString &) { return false; }
void ResultsServer::sltHandleSocketReadyRead(QTcpSocket *) {}
void ResultsServer::dispatchRequest(QTcpSocket *, const QString &, const QString &, const QByteArray &,
                                    const QMap<QString, QString> &)
{
}
void ResultsServer::registerRoutes() {}
void ResultsServer::addRoute(const QString &method, const QString &command, RouteHandler handler)
{
    m_routes.insert(qMakePair(method, QStringLiteral("/") + command), handler);
}
