/*
 * Splits sequence file names into their parts and composes them again, keeping the fields of
 * SequenceFileInfos in step. setFilePath goes from a path to the fields, the compose methods from
 * the fields to base name, path and sorting value. composeFilePath uses the stored baseName, so
 * composeBaseName has to run before it once a field has changed.
 */
#include <sequencer/model/sequence_file_infos.h>

#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// "A12_3_Door_R.seq" gives sequenceId "A12", version "3", sequenceName "Door", status "R" and
// extension "seq". In "A12_3_R" the "R" is taken as the name, because that group comes first, and
// the status stays empty.
const QRegularExpression &fileNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(?<sequenceId>[^_\\.]+)_(?<version>\\d+)(?:_(?<sequenceName>[^_\\.]+))?(?:_(?<status>[^_\\.]{1}))?"
        "(?:\\.(?<extension>.+))?$"));
    return pattern;
}

} // namespace

QString composeSequenceFileName(const QVariantMap &parts)
{
    // One arg call fills all four places, so a "%2" inside a value is not replaced in turn.
    QString name = QStringLiteral("%1_%2_%3_%4")
                       .arg(parts.value(QStringLiteral("sequenceId")).toString(),
                           QString::number(parts.value(QStringLiteral("version")).toInt()),
                           parts.value(QStringLiteral("sequenceName")).toString(),
                           parts.value(QStringLiteral("status")).toString());
    const QString extension = parts.value(QStringLiteral("extension")).toString();
    if (!extension.isEmpty())
        name += QLatin1Char('.') + extension;
    return name;
}

QVariantMap decomposeSequenceFileName(const QString &fileName)
{
    if (fileName.isEmpty())
        return {};
    const QRegularExpression &pattern = fileNamePattern();
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch()) {
        // Unquoted by QDebug, so that the pattern reads as it is written.
        D_STATIC_LOG(critical).noquote() << "The input file name" << QLatin1Char('"') + fileName + QLatin1Char('"')
                                           << "does not match the expected format:"
                                           << QLatin1Char('"') + pattern.pattern() + QLatin1Char('"');
        return {};
    }
    QVariantMap parts;
    for (const QString &group : pattern.namedCaptureGroups()) {
        // The whole match is listed with an empty group name. A named group that took no part is
        // still inserted, as an empty string.
        if (!group.isEmpty())
            parts.insert(group, match.captured(group));
    }
    parts.insert(QStringLiteral("fileName"), fileName);
    return parts;
}

// If the name does not match, the parts are emptied, version becomes 0 and the result is false,
// though the path fields are set. "A12_0_Door_R" is refused too, since versions start at 1.
bool SequenceFileInfos::setFilePath(const QString &path)
{
    const QFileInfo file(path);
    filePath = path;
    baseName = file.completeBaseName();
    dirPath = file.absolutePath();

    const QVariantMap parts = decomposeSequenceFileName(baseName);
    sequenceId = parts.value(QStringLiteral("sequenceId")).toString();
    sequenceName = parts.value(QStringLiteral("sequenceName")).toString();
    status = parts.value(QStringLiteral("status")).toString();
    version = parts.value(QStringLiteral("version")).toString().toInt();
    composeSortingValue();
    return !sequenceId.isEmpty() && !sequenceName.isEmpty() && !status.isEmpty() && version > 0;
}

void SequenceFileInfos::composeBaseName()
{
    baseName = sequenceId + QLatin1Char('_') + QString::number(version) + QLatin1Char('_') + sequenceName
        + QLatin1Char('_') + status;
}

void SequenceFileInfos::composeFilePath()
{
    const QString fileName = baseName + QStringLiteral(".seq");
    // The identity and name come from the file: one starting with ':' is
    // still a name of the folder.
    filePath = dirPath.isEmpty() ? fileName : entryPath(dirPath, fileName);
}

// The version is left out, so all versions with the same id, name and status share one value.
void SequenceFileInfos::composeSortingValue()
{
    sortingValue = sequenceId + QLatin1Char('_') + sequenceName + QLatin1Char('_') + status;
}

void SequenceFileInfos::assignOpened(const SequenceFileInfos &other)
{
    *this = other;
    // Must follow the copy, which brings along the other record's own loadedVersion.
    loadedVersion = other.version;
}

bool SequenceFileInfos::operator==(const SequenceFileInfos &other) const
{
    return baseName == other.baseName && dirPath == other.dirPath && filePath == other.filePath
        && sequenceId == other.sequenceId && sequenceName == other.sequenceName
        && loadedVersion == other.loadedVersion && version == other.version && status == other.status
        && sortingValue == other.sortingValue;
}
