#include "d_information_server.h"

const QUuid DInformationServer::c_informationServerId(QStringLiteral("{5bad5cb4-96f6-47ac-8455-2ab33f3deef8}"));

DInformationServer::DInformationServer(const QVariantMap &parameters, QObject *parent)
    : QObject(parent)
    , m_parameters(parameters)
    , m_uuid(c_informationServerId)
{
}

DInformationServer::~DInformationServer() = default;

void DInformationServer::registerClass() {}
void DInformationServer::cmdUpdateStatus(const QUuid &, const QString &, const QVariantMap &) {}
QVariantMap DInformationServer::getInfoSystem() const { return {}; }
void DInformationServer::checkTargetHalvoConnection(const QString &) {}
void DInformationServer::suspendApiServer() {}
void DInformationServer::resumeApiServer() {}
void DInformationServer::setClientOverridePath(const QString &) {}
void DInformationServer::sltModbusServerReady() {}
void DInformationServer::sltResultsServerReady() {}
void DInformationServer::onSystemDataChanged(const QVariantMap &) {}
