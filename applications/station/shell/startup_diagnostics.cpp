/*
 * Writes what the process finds on its machine into the traces: the SSL library, missing optional
 * commands, printers and network interfaces. The functions share no state and return nothing, so
 * their order does not matter and a finding reaches only the log. The OpenSSL check is in two
 * steps: checkOpenSslCompatibility() asks Qt for the versions, and reportOpenSslVersions() judges
 * the values it is given, so the verdict can be had for any pair of versions.
 */
#include <station/shell/startup_diagnostics.h>

#include <utilities/logging/d_utilities_log.h>
#include <utilities/processes/optional_commands.h>

#include <QMetaEnum>
#include <QNetworkInterface>
#include <utilities/printing/d_print_system.h>
#include <QSslSocket>
#include <QStringList>

namespace {

// OpenSSL keeps its major version in the top four bits of the version number.
constexpr int c_majorVersionShift = 28;

QString hexadecimal(qlonglong number)
{
    return QString::number(number, 16);
}

} // namespace

void checkOpenSslCompatibility()
{
    // Comes first because without SSL support there is no loaded library whose version could be
    // compared.
    if (!QSslSocket::supportsSsl()) {
        D_STATIC_LOG(info) << "CRITICAL: SSL support is NOT available! SSL/TLS connections will fail."
                           << "This usually means OpenSSL libraries are missing or incompatible.";
        return;
    }
    reportOpenSslVersions(QSslSocket::sslLibraryVersionString(), QSslSocket::sslLibraryVersionNumber(),
                          QSslSocket::sslLibraryBuildVersionString(), QSslSocket::sslLibraryBuildVersionNumber());
}

void reportMissingCommands()
{
    const QStringList missing = OptionalCommands::missing();
    if (!missing.isEmpty()) {
        D_STATIC_LOG(debug) << qUtf8Printable(QStringLiteral("Not on this machine, so these features are off: %1")
                                                 .arg(missing.join(QStringLiteral(", "))));
    }
}

void reportOpenSslVersions(const QString &runtimeText, qlonglong runtimeNumber, const QString &buildText,
                           qlonglong buildNumber)
{
    // Plain texts (qUtf8Printable), so that the version lines read as one sentence.
    D_STATIC_LOG(debug) << qUtf8Printable(
        QStringLiteral("OpenSSL runtime version : %1 (0x%2)").arg(runtimeText, hexadecimal(runtimeNumber)));
    D_STATIC_LOG(debug) << qUtf8Printable(
        QStringLiteral("OpenSSL build version   : %1 (0x%2)").arg(buildText, hexadecimal(buildNumber)));
    // The shift leaves only the major version: 0x30000020 gives 3 and 0x1010117f gives 1, so that
    // pair is reported as a major mismatch.
    const qlonglong runtimeMajor = runtimeNumber >> c_majorVersionShift;
    const qlonglong buildMajor = buildNumber >> c_majorVersionShift;
    if (runtimeMajor != buildMajor) {
        D_STATIC_LOG(info) << "CRITICAL: OpenSSL MAJOR VERSION MISMATCH detected!";
        D_STATIC_LOG(debug) << qUtf8Printable(
            QStringLiteral("Qt was compiled with OpenSSL %1.x but runtime is using OpenSSL %2.x")
                .arg(buildMajor)
                .arg(runtimeMajor));
    } else if (runtimeText == buildText) {
        // Reached only with equal major versions. The whole texts are compared, so any difference
        // between them, not just another minor number, leads to the warning below.
        D_STATIC_LOG(debug) << "INFO: OpenSSL versions match - SSL/TLS should work correctly";
    } else {
        D_STATIC_LOG(debug) << "WARNING: OpenSSL minor version mismatch (usually safe)"
                            << "Build: " + buildText << "Runtime: " + runtimeText;
    }
}

void listPrintersOnTraces()
{
    // Bounded: a print server that froze must not hold the start.
    const DPrintSystem::Queues answer = DPrintSystem().queues();
    QStringList names;
    for (const DPrintQueue &queue : answer.queues)
        names << queue.name;
    // A problem does not end the function: the names and the default printer that came with the
    // answer are still logged, even if the list is empty.
    if (!answer.problem.isNone())
        D_STATIC_LOG(debug) << "VERBOSE: PRINTERS unknown:" << answer.problem.commandText;
    D_STATIC_LOG(debug) << "VERBOSE: PRINTERS =" << names;
    D_STATIC_LOG(debug) << "VERBOSE: Default printer =" << answer.defaultPrinter;
}

void listNetworkAddressesOnTraces(bool onlyUp)
{
    const QMetaEnum types = QMetaEnum::fromType<QNetworkInterface::InterfaceType>();
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const bool up = interface.flags().testFlag(QNetworkInterface::IsUp);
        if (onlyUp && !up)
            continue;
        // Other kinds, such as the loopback interface, are left out whatever their state.
        if (interface.type() != QNetworkInterface::Ethernet && interface.type() != QNetworkInterface::Wifi)
            continue;
        QStringList addresses;
        // An interface that is down, listed only when onlyUp is false, keeps an empty address
        // list. For one that is up, each entry shows the address and its prefix length, such as
        // 24, within braces.
        if (up) {
            const QList<QNetworkAddressEntry> entries = interface.addressEntries();
            for (const QNetworkAddressEntry &entry : entries)
                addresses << QStringLiteral("{%1/%2}").arg(entry.ip().toString()).arg(entry.prefixLength());
        }
        D_STATIC_LOG(debug) << "[-- DBG --] : Interface :"
                            << "{ mac =" << interface.hardwareAddress() << ", id =" << interface.name()
                            << ", name =" << interface.humanReadableName() << ", type ="
                            << types.valueToKey(interface.type()) << (up ? ", UP" : ", DOWN") << ", addresses ="
                            << addresses.join(QStringLiteral(", ")) << "}";
    }
}
