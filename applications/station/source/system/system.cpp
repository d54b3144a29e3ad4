/*
 * Holds the "printers" section of the configuration as raw JSON and ends the program on request.
 * Loading stores the section as read; the fixed default printer and the guaranteed list are added
 * only to the copy that getPrintersSettings() builds, which saving then writes.
 */
#include "system.h"

#include "d_utilities_log.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace {

const QString c_printersKey = QStringLiteral("printers");
const QString c_defaultPrinterKey = QStringLiteral("default_printer");
const QString c_defaultPrinter = QStringLiteral("default");
const QString c_listKey = QStringLiteral("list");

} // namespace

System::System(QObject *parent)
    : QObject(parent)
{
}

System::~System() = default;

void System::initialize()
{
    D_LOG(debug) << "[System] Initialized";
}

void System::loadPrintersSettings(const QSharedPointer<QJsonObject> &configuration)
{
    // With a null configuration or no such key, the section held before stays, yet the signal
    // below is still emitted.
    if (configuration && configuration->contains(c_printersKey)) {
        const QJsonValue printers = configuration->value(c_printersKey);
        if (!printers.isObject())
            D_LOG(warning) << "[System] The printers section is not an object; no printer is kept";
        // For a value that is not an object, toObject() gives an empty one, which replaces the
        // earlier section.
        m_printersSettings = printers.toObject();
    }
    Q_EMIT sigPrintersChanged();
}

void System::savePrintersSettings(QJsonObject &configuration) const
{
    configuration.insert(c_printersKey, getPrintersSettings());
}

QJsonObject System::getPrintersSettings() const
{
    // The section keeps its shape also when none was read or the printers
    // were cleared; the default printer is always written as "default".
    QJsonObject printers = m_printersSettings;
    printers.insert(c_defaultPrinterKey, c_defaultPrinter);
    // Covers a missing list as well as one of the wrong type: {"list": 5} leaves as
    // {"default_printer": "default", "list": []}, with other keys untouched.
    if (!printers.value(c_listKey).isArray())
        printers.insert(c_listKey, QJsonArray());
    return printers;
}

void System::clearPrinters()
{
    m_printersSettings = QJsonObject();
    Q_EMIT sigPrintersChanged();
}

void System::endApplication(int closingMode)
{
    switch (closingMode) {
    case CeCmShutDown:
        // The window fades out while the event loop winds down.
        Q_EMIT sigApplyFadeOut();
        break;
    case CeCmNothing:
    case CeCmSoftReboot:
    case CeCmHardReboot:
        break;
    default:
        D_LOG(debug) << "[System] Closing mode" << closingMode << "does not end the program";
        // Returns before the exit call, so a value such as 4 or -1 leaves the program running.
        return;
    }
    D_LOG(info) << "[System] Ending the application, closing mode" << closingMode;
    QCoreApplication::exit(0);
}
