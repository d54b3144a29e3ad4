// The small files and answers the station reads at start-up or on request,
// each handed to the code that reads it. The first byte picks the reader,
// the rest is the file or the answer:
//   0  a station profile of the editor ("config.json" of a profile folder),
//      read by ProfileModel::loadFromJson();
//   1  another station's answer to a command of the editor, decoded from
//      JSON as the HTTP client decodes it and read by ProfileModel as a
//      command result and as keep-alive data;
//   2  "config_ravik.json" and, after its first zero byte, the exceptions
//      file of the Ravik parameters, read by BeConfigRavikParameters;
//   3  "recovery_code", checked against a typed code (iteration counts
//      above 2000 are lowered to keep a run short);
//   4  the launch script's answer: standard output, then, after the first
//      zero byte, standard error (LaunchScript::interpret());
//   5  the print system's answers: a printer listing, "lpinfo -v" and
//      "lpstat -d" (SystemPrinters);
//   6  NetworkManager's terse output ("nmcli -t"), each line cut into
//      fields and its addresses and masks read (PlatformTextRules);
//   7  the trace configuration, a JSON document of "tracePrm…" keys
//      applied to the trace settings (DTraceSettings);
//   8  a GPIO value file of the board, read as a level, plain and inverted
//      (GpioDriver::DGpioFiles::levelFrom()).

#include <station/configuration/be_config_ravik_parameters.h>
#include "d_gpio_files.h"
#include <trace/d_trace_settings.h>
#include <utilities/json/json_tools.h>
#include <station/production/launch_script.h>
#include <station/common/system/platform_text_rules.h>
#include <station/profiles/profile_model.h>
#include <station/shell/application/recovery_code.h>
#include <station/common/system/system_printers_p.h>

#include <fuzz_target.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cstdio>
#include <cstdlib>

using StationApplication::LaunchScript;
using StationApplication::RecoveryCode;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QVariantMap decodedMap(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = JsonTools::parseDocument(bytes, &error);
    return document.isObject() ? document.object().toVariantMap() : QVariantMap();
}

void readProfile(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = JsonTools::parseDocument(bytes, &error);
    ProfileModel profile;
    profile.loadFromJson(document.object());
    profile.getName();
    profile.isLocalProfile();
}

void readStationAnswer(const QByteArray &bytes)
{
    const QVariantMap answer = decodedMap(bytes);
    ProfileModel profile;
    profile.rcvCommandResults(answer);
    profile.handleKeepAliveData(answer);
}

void readRavikFiles(const QByteArray &bytes)
{
    // Without a station configuration the files are read from the working
    // directory: for this reading, the scratch folder.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(StationFuzz::scratchFolder());
    const auto back = qScopeGuard([&previous] { QDir::setCurrent(previous); });
    const int zero = bytes.indexOf('\0');
    writeFile(BeConfigRavikParameters::c_configRavikFileName, zero < 0 ? bytes : bytes.left(zero));
    writeFile(BeConfigRavikParameters::c_exceptionsFileName, zero < 0 ? QByteArray() : bytes.mid(zero + 1));
    BeConfigRavikParameters parameters;
    parameters.loadConfig(true);
    for (int i = -1; i <= parameters.exceptionsColumns().size(); ++i)
        parameters.getExceptionColumnName(i);
    for (int i = -1; i <= parameters.exceptionsValues().size(); ++i)
        parameters.getExceptionValue(i);
}

void checkRecoveryCode(QByteArray bytes)
{
    // The file's own bound (a million iterations) is a second of work a
    // check; a run here stays short.
    static const QRegularExpression iterations(QStringLiteral("^(\\s*pbkdf2-sha256:)(\\d{5,})(:)"));
    const QString text = QString::fromLatin1(bytes);
    const QRegularExpressionMatch match = iterations.match(text);
    if (match.hasMatch())
        bytes = (match.captured(1) + QStringLiteral("2000") + text.mid(match.capturedEnd(2))).toLatin1();
    const QString path = QDir(StationFuzz::scratchFolder()).filePath(RecoveryCode::c_fileName);
    writeFile(path, bytes);
    const RecoveryCode code(path);
    code.matches(QStringLiteral("1234-5678"));
    code.matches(QString::fromLatin1(bytes.left(16)));
}

void readLaunchAnswer(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    LaunchScript::interpret(zero < 0 ? bytes : bytes.left(zero), zero < 0 ? QByteArray() : bytes.mid(zero + 1));
}

void readPrinterAnswers(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    SystemPrinters::hostsFromPrinterListing(text);
    SystemPrinters::hostsFromDeviceListing(text);
    SystemPrinters::defaultPrinterFromAnswer(text, QStringLiteral("P1"));
}

void readNetworkLines(const QByteArray &bytes)
{
    for (const QString &line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        for (const QString &field : PlatformTextRules::terseFields(line)) {
            PlatformTextRules::isIPv4Address(field);
            const int slash = field.indexOf(QLatin1Char('/'));
            if (slash > 0) {
                PlatformTextRules::isIPv4Address(field.left(slash));
                PlatformTextRules::maskOfPrefixLength(field.mid(slash + 1).toInt());
            }
            PlatformTextRules::prefixLengthOfMask(field);
            PlatformTextRules::isValidHostname(field);
            PlatformTextRules::isValidNtpServer(field);
        }
    }
}

void applyTraceConfiguration(const QByteArray &bytes)
{
    DTraceSettings settings;
    settings.apply(decodedMap(bytes));
    settings.summary();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::silenceQtLog();
    StationFuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > StationFuzz::maxFileInput)
        return 0;
    const QByteArray bytes = StationFuzz::bytes(data + 1, size - 1);
    switch (data[0] % 9) {
    case 0:
        readProfile(bytes);
        break;
    case 1:
        readStationAnswer(bytes);
        break;
    case 2:
        readRavikFiles(bytes);
        break;
    case 3:
        checkRecoveryCode(bytes);
        break;
    case 4:
        readLaunchAnswer(bytes);
        break;
    case 5:
        readPrinterAnswers(bytes);
        break;
    case 6:
        readNetworkLines(bytes);
        break;
    case 7:
        applyTraceConfiguration(bytes);
        break;
    default:
        // Only the number 1 is high; inverting flips every reading.
        if (GpioDriver::DGpioFiles::levelFrom(bytes, false) == GpioDriver::DGpioFiles::levelFrom(bytes, true))
            std::abort();
        break;
    }
    return 0;
}
