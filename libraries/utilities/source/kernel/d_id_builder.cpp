#include <utilities/kernel/d_id_builder.h>

namespace {
// Constant-initialised, so other libraries' static initialisers may draw ids already.
DIdBuilder s_idBuilder;
} // namespace

DIdBuilder *DIdBuilder::getInstance()
{
    return &s_idBuilder;
}

quint64 DIdBuilder::getId64()
{
    return m_counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

quint32 DIdBuilder::getId32()
{
    return quint32(getId64());
}

void DIdBuilder::resetId()
{
    m_counter.store(0, std::memory_order_relaxed);
}
