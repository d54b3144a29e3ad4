// A configuration update archive as the station applies it at start: the
// archive waits in its folder, DBeConfiguration::processConfigurationUpdate()
// unpacks it into a temporary folder, copies the known files into the
// configuration directory and merges the configuration update.
//
// Whatever the archive holds, the configuration directory keeps only plain
// files of known names, nothing is written anywhere else and the temporary
// folder is gone afterwards.

#include "fuzz_files.h"
#include "fuzz_target.h"

#include <configuration/d_be_configuration.h>
#include <utilities/configuration/pre_configuration_management.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cstdio>
#include <cstdlib>

namespace {

const QByteArray c_configuration = R"({"general": {"workplace_name": "ST1"}, "sync": {"interval_ms": 30000}})";
const QByteArray c_elements = R"({"elements": {}})";

// The files the update may leave in the configuration directory.
bool isKnownConfigurationFile(const QString &name)
{
    static const QSet<QString> known { QStringLiteral("config_system.json"), QStringLiteral("elements.json"),
        QStringLiteral("config_update.json") };
    const QString base = name.endsWith(QLatin1String(".bak")) ? name.chopped(4) : name;
    return known.contains(base);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::initializeFileTarget();
    PreConfiguration::overrideDataStorageRootPath(StationFuzz::keptFolder() + QStringLiteral("/storage"));
    // The unpacking folder is made below the temporary location: inside the scratch folder, where it is watched.
    qputenv("TMPDIR", QFile::encodeName(StationFuzz::scratchFolder() + QStringLiteral("/tmp")));
    PreConfiguration::init(QCoreApplication::instance());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > StationFuzz::maxFileInput)
        return 0;
    const QString scratch = StationFuzz::scratchFolder();
    const QString configuration = scratch + QStringLiteral("/config");
    const QString update = scratch + QStringLiteral("/update");
    const QString temporary = scratch + QStringLiteral("/tmp");
    const QString archive = update + QStringLiteral("/config.cfg");
    QDir().mkpath(temporary);
    StationFuzz::writeInput(configuration + QStringLiteral("/config_system.json"), c_configuration);
    StationFuzz::writeInput(configuration + QStringLiteral("/elements.json"), c_elements);
    StationFuzz::writeInput(archive, StationFuzz::bytes(data, size));

    DBeConfiguration::processConfigurationUpdate(archive, configuration);

    StationFuzz::requireConfined(scratch, { configuration, update, temporary });
    StationFuzz::requireEmpty(temporary);
    for (const QFileInfo &entry : QDir(configuration).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
             | QDir::NoDotAndDotDot)) {
        if (!entry.isFile() || entry.isSymLink() || !isKnownConfigurationFile(entry.fileName())) {
            std::fprintf(stderr, "unexpected entry in the configuration directory: %s\n",
                qPrintable(entry.fileName()));
            std::abort();
        }
    }
    return 0;
}
