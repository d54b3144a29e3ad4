/*
 * Registers the servers' State type, so that queued signals can carry it.
 */
#include <comm/d_comm_server.h>

DCommServer::DCommServer(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<DCommServer::State>("DCommServer::State");
}
