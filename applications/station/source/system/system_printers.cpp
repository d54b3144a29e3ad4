/*
 * Carries the printer side of System, with its state held in the SystemPrinters object behind
 * m_printers. The configuration section travels through it as JSON: loading replaces it,
 * getPrintersSettings() completes a copy, and saving inserts that copy into the caller's
 * configuration. The printer lists are separate members, which loading and clearing the section do
 * not touch.
 */
#include "system.h"
#include "system_printers_p.h"

#include <QJsonArray>

SystemPrinters::SystemPrinters(System *q)
    : q(q)
{
}

SystemPrinters::~SystemPrinters() = default;

// Points into m_printers, which keeps ownership: callers must not delete the list or use it after
// that object is gone.
OLM_Printer *System::netPrinters() const { return &m_printers->netPrinters; }
OLM_Printer *System::printers() const { return &m_printers->printers; }
bool System::isPrinterDetectionRunning() const { return m_printers->detectionRunning; }
QString System::getDefaultPrinter() const { return m_printers->defaultPrinter; }

void System::listNetworkPrinters() {}
void System::printFile(const QString &, const QString &) {}
void System::testPrinterByName(const QString &) {}
void System::installNewPrinter(const QString &, const QString &, int) {}
void System::addPrinter(const QString &, const QString &, const QString &, int, int, int, int, const QString &,
    bool, int)
{
}
void System::deletePrinter(int) {}
QVariantMap System::getPrinterFromIndex(int) const { return {}; }
QVariantMap System::getPrinterFromAddress(const QString &) const { return {}; }
QVariantMap System::getInstalledPrinterParameters(const QString &) const { return {}; }
// The result has one empty entry, so its size is 1, unlike the empty list of
// listKnownPrinterNames().
QStringList System::listPrinterNames() const { return { QString() }; }
QStringList System::listKnownPrinterNames() const { return {}; }

void System::loadPrintersSettings(const QSharedPointer<QJsonObject> &configuration)
{
    if (configuration && configuration->contains(QStringLiteral("printers")))
        m_printers->section = configuration->value(QStringLiteral("printers")).toObject();
    // Emitted even when nothing was taken from the configuration, so receivers cannot read it as
    // proof of a change.
    Q_EMIT sigPrintersChanged();
}

void System::savePrintersSettings(QJsonObject &configuration) const
{
    configuration.insert(QStringLiteral("printers"), getPrintersSettings());
}

QJsonObject System::getPrintersSettings() const
{
    // Works on a copy, so the additions below never reach the stored section.
    QJsonObject printers = m_printers->section;
    printers.insert(QStringLiteral("default_printer"), QStringLiteral("default"));
    if (!printers.value(QStringLiteral("list")).isArray())
        printers.insert(QStringLiteral("list"), QJsonArray());
    return printers;
}

void System::clearPrinters()
{
    // After this, getPrintersSettings() still returns both keys, with an empty list.
    m_printers->section = QJsonObject();
    Q_EMIT sigPrintersChanged();
}

void System::printRaw(const QString &, int, const QString &) {}
