// The development computer's "_isdevapp.json", read at start-up over the
// station's built-in settings (PreConfiguration::applyDevelopmentFile()),
// then every setting and derived path read back as the start-up and the
// storage code read them.
//
// Input: the file as it stands. The settings are built once, rooted in a
// folder of the target's, and put back before each input.

#include <utilities/configuration/pre_configuration_management.h>

#include <fuzz_files.h>
#include <fuzz_stream.h>
#include <fuzz_target.h>

#include <QDir>

#include <cstdio>
#include <cstdlib>

namespace {

PreConfiguration &builtIn()
{
    static PreConfiguration settings;
    return settings;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::initializeFileTarget();
    PreConfiguration::overrideDataStorageRootPath(StationFuzz::keptFolder() + QStringLiteral("/storage"));
    if (QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/_isdevapp.json"))) {
        std::fprintf(stderr, "a development file lies beside the target\n");
        std::abort();
    }
    PreConfiguration::init(QCoreApplication::instance());
    builtIn() = PreConfiguration::m_instance;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > StationFuzz::maxFileInput)
        return 0;
    PreConfiguration::m_instance = builtIn();
    const QString path = QDir(StationFuzz::scratchFolder()).filePath(QStringLiteral("_isdevapp.json"));
    StationFuzz::writeInput(path, StationFuzz::bytes(data, size));
    const bool applied = PreConfiguration::applyDevelopmentFile(path);
    if (!applied && PreConfiguration::m_instance.m_values != builtIn().m_values) {
        std::fprintf(stderr, "a refused file changed the settings\n");
        std::abort();
    }

    for (const QString &key : PreConfiguration::c_availableParameters) {
        PreConfiguration::getData(key);
        PreConfiguration::getRelativeToInternalPath(key);
        PreConfiguration::getInternalFolderPath(key);
    }
    PreConfiguration::getRemovableStorageDirectoryPath();
    PreConfiguration::getUserHomePath();
    PreConfiguration::profileDirectoryPath(QStringLiteral("profile"));
    PreConfiguration::sequencesHistoryFilePath();
    PreConfiguration::syncDatabaseFilePath();
    PreConfiguration::productsDatabaseFilePath();
    PreConfiguration::productIconesDirectoryPath();
    PreConfiguration::configurationFilePath();
    PreConfiguration::elementsConfigFilePath();
    PreConfiguration::backupConfigFilePath();
    PreConfiguration::configUpdateFilePath();
    PreConfiguration::editorConfigFilePath(QStringLiteral("profile"));
    PreConfiguration::getMainConfigFilesList();
    PreConfiguration::isEditorOnly();
    return 0;
}
