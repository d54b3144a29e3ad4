#include "modbus_server_worker.h"

ModbusServer::ModbusServer(QObject *parent)
    : QObject(parent)
{
}

ModbusServer::~ModbusServer() = default;

void ModbusServer::sltStartServer() {}
void ModbusServer::sltUpdateStatus(const QVariantMap &) {}
