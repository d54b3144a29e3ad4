#include "d_comm_client.h"

DCommClient::DCommClient(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<DCommClient::State>("DCommClient::State");
}
