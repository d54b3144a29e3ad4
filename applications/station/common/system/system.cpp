/*
 * Creates the printer and platform helpers and runs the start-up sequence across both.
 */
#include <station/common/system/system.h>

#include <station/common/system/system_platform_p.h>
#include <station/common/system/system_printers_p.h>

System::System(QObject *parent)
    : QObject(parent)
    , m_printers(std::make_unique<SystemPrinters>(this))
    , m_platform(std::make_unique<SystemPlatform>(this))
{
}

// Defined here, where both helper types are complete, as unique_ptr needs to delete them.
System::~System() = default;

void System::initialize()
{
    m_platform->registerNetworkTypes();
    listNetworkPrinters();
    m_printers->queryDefaultPrinter();
    m_platform->takeConfiguration();
    listConnections();
}
