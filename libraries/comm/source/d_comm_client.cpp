/*
 * Keeps the connection state for the client adapters; updateState() emits stateChanged() only when
 * the value really differs.
 */
#include <comm/d_comm_client.h>

DCommClient::DCommClient(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<DCommClient::State>("DCommClient::State");
}

DCommClient::State DCommClient::state() const
{
    return m_state;
}

void DCommClient::updateState(DCommClient::State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}
