#include "results_server_worker.h"

ResultsServer::ResultsServer(const QVariantMap &parameters, bool, DInformationServer *informationServer,
                             QObject *parent)
    : QObject(parent)
    , m_parameters(parameters)
    , m_informationServer(informationServer)
{
}

ResultsServer::~ResultsServer() = default;

DHttpClient *ResultsServer::createApiClient() { return nullptr; }
void ResultsServer::sltStartServer() {}
void ResultsServer::sltCheckTargetIp(const QString &) {}
void ResultsServer::sltStopServer() {}
void ResultsServer::sltRestartServer() {}
void ResultsServer::sltSetClientOverridePath(const QString &overridePath) { m_clientOverridePath = overridePath; }
void ResultsServer::sltHandleNewConnection() {}
