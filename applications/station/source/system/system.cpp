#include "system.h"

System::System(QObject *parent) : QObject(parent) {}
System::~System() = default;
void System::initialize() {}
void System::loadPrintersSettings(const QSharedPointer<QJsonObject> &) {}
void System::savePrintersSettings(QJsonObject &) const {}
QJsonObject System::getPrintersSettings() const { return m_printersSettings; }
void System::clearPrinters() {}
void System::endApplication(int) {}
