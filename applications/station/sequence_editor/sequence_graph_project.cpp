// The project and its files: the sequences directory and its listing, new
// and open, duplicate and delete, and the helpers the forms ask for.
#include <station/sequence_editor/sequence_graph.h>

#include <utilities/io/d_utilities_files.h>
#include <station/sequence_editor/sequence_graph_p.h>
#include <station/sequence_editor/sequence_project_files.h>
#include <station/sequence_editor/sequence_workspace.h>

#include <sequencer/model/node_info.h>
#include <sequencer/model/sequence_file_infos.h>

#include <sequencer/media/d_gui_media.h>
#include <sequencer/media/d_media_data.h>
#include <utilities/logging/d_utilities_log.h>
#include <plugins_management/plugin/i_plugin.h>
#include <plugins_management/plugin/i_plugins_manager.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

#include <unistd.h>

namespace {

// Steps whose texts are not sized by the media zone: their legacy sizes are not worth a question.
const QStringList c_noTextSizeStepTypes { QStringLiteral("userInput"), QStringLiteral("message"),
    QStringLiteral("inputPolling"), QStringLiteral("buttonInput") };

// Subfolder of the private station folder that deleteTempOpenedSequences() removes together with
// its contents.
const char c_openedSequencesDirName[] = "openedSequences";

// The write flag of the file's permissions for the current user: the owner's
// flag on our own files. Asking the system instead would let a privileged
// user pass every file.
bool hasUserWriteFlag(const QFileInfo &info)
{
    // Own files are judged by their mode bits alone: a file of mode 0444 owned by the current user
    // gives false, even when that user is root.
    if (info.ownerId() == uint(::geteuid()))
        return info.permissions().testFlag(QFileDevice::WriteOwner);
    return info.permission(QFileDevice::WriteUser);
}

} // namespace

void SequenceGraphPrivate::checkChanges()
{
    m_sequence.checkChanges(m_graphModel, m_nodes, m_workspaceProperties);
}

void SequenceGraph::setSequencesDirectory(const QString &directory)
{
    // An unchanged directory stops here, so listeners of sigSequenceFilesChanged() are not woken
    // for nothing.
    if (directory == d->m_sequencesDirectory)
        return;
    d->m_sequencesDirectory = directory;
    Q_EMIT sigSequenceFilesChanged();
}

// Unlike setSequencesDirectory(), this emits the change signal even when the directory stays the
// same. Without a workspace the tools already held are kept, whereas a missing plugins manager
// empties the step types.
void SequenceGraph::initialize(const QString &sequencesDirectory, const SequenceWorkspace *workspace)
{
    d->m_sequencesDirectory = sequencesDirectory;

    if (workspace)
        d->m_workspaceProperties.tools = workspace->toolIds();

    const QSharedPointer<IPluginsManager> manager = getPluginsManager();
    d->m_workspaceProperties.steps
        = manager ? manager->getTypeNamesFromType(IPlugin::Step) : QMap<QString, QUuid>();

    Q_EMIT sigSequenceFilesChanged();
}

void SequenceGraph::listSequenceFiles()
{
    d->m_sequenceFilesModel.listFilesInDirectory(d->m_sequencesDirectory);
}

void SequenceGraph::setAcceptedStatus(const QStringList &status)
{
    d->m_sequenceFilesModel.setStatusAccepted(status);
}

void SequenceGraph::setSequencesFilter(const QString &input, const QString &validator)
{
    // The match is not anchored, so the first part of the input that fits becomes the filter:
    // "ab/12" with the validator "[a-z]+" filters on "ab". Input without any match is used
    // unchanged. The result is a wildcard pattern, so "*" and "?" keep their special meaning and
    // an empty filter lets every name through.
    const QRegularExpression pattern(validator.isEmpty() ? QStringLiteral(".*") : validator);
    const QRegularExpressionMatch match = pattern.match(input);
    const QString filter = match.hasMatch() ? match.captured(0) : input;
    d->m_sequenceFilesProxy.setFilterWildcard(filter);
}

// Each save copies this path into its context when it is requested, so a change takes effect with
// the next request.
void SequenceGraph::setTemplatesPath(const QString &templatesPath)
{
    if (templatesPath != d->m_templatesPath)
        d->m_templatesPath = templatesPath;
}

void SequenceGraph::toggleMiniMode()
{
    d->m_graphMinified = !d->m_graphMinified;
    Q_EMIT sigGraphMinifiedChanged();
}

void SequenceGraph::newProject()
{
    resetNodeProperties();
    d->m_sequence.newProject(d->m_sequencesDirectory);

    d->m_graphModel.clear();
    SequenceGraphPrivate::m_unique = 0;
    const QByteArray start = QByteArrayLiteral("link in");
    const QByteArray end = QByteArrayLiteral("link out");
    // A sequence without steps still has its start and end vertices, joined directly.
    // editProject() relies on this pair when it subtracts 2 from the vertex count.
    d->m_graphModel.addVertex(start);
    d->m_graphModel.addVertex(end);
    d->m_graphModel.insertEdge(start, end, 0);
}

// Returns "OK" once the sequence is open and an empty string otherwise. A base name that is not in
// the listing returns before the graph is cleared and emits no error; a file that fails to load
// returns after the clearing, with the error logged and emitted.
QString SequenceGraph::editProject(const QString &baseName)
{
    resetNodeProperties();

    SequenceFileInfos record;
    if (!d->m_sequenceFilesModel.getByBaseName(baseName, record))
        return QString();

    d->m_graphModel.clear();
    DErrorInfo error;
    if (!d->m_sequence.setProject(d->m_sequencesDirectory, record, d->m_graphModel, d->m_nodes, error)) {
        error = SequenceProjectFiles::openingError(error, baseName);
        D_LOG(critical) << error;
        Q_EMIT sigSetError(error);
        // sigSetError() goes out for every loading failure, the message signal only for errors
        // meant for the user.
        if (error.isUserVisible())
            Q_EMIT sigSetErrorMessage(error.message());
        return QString();
    }

    // A share out of reach leaves its media marked unavailable; the sequence opens all the same.
    DErrorInfo mediaError;
    d->m_sequence.loadExternalMediaFiles(mediaError, true);

    const int vertices = int(d->m_graphModel.size());
    // Start and end are not steps: 5 vertices set the counter to 3, and 2 vertices or fewer set it
    // to 0.
    SequenceGraphPrivate::m_unique = vertices >= 3 ? vertices - 2 : 0;
    return QStringLiteral("OK");
}

// Works from the listing's record, so the file on disk is copied, not the edits of the open
// sequence. An unknown name or an empty copy path writes nothing; the listing is read again in
// either case.
void SequenceGraph::duplicateSequenceFile(const QString &baseName)
{
    SequenceFileInfos record;
    if (d->m_sequenceFilesModel.getByBaseName(baseName, record)) {
        const QString copyPath = SequenceProjectFiles::copyFilePath(record);
        if (!copyPath.isEmpty())
            SequenceProjectFiles::copySequenceFile(record.filePath, copyPath);
    }
    listSequenceFiles();
}

// Every way out reads the directory again, so the screens also drop an entry whose file has
// already disappeared.
void SequenceGraph::deleteSequenceFile(const QString &baseName)
{
    SequenceFileInfos record;
    if (!d->m_sequenceFilesModel.getByBaseName(baseName, record)) {
        D_LOG(critical) << "ERROR: No sequence file found with baseName:" << baseName;
        listSequenceFiles();
        return;
    }

    const QString path = record.filePath;
    const QFileInfo info(path);
    if (!info.exists()) {
        D_LOG(critical) << "ERROR: File does not exist:" << path;
        listSequenceFiles();
        return;
    }
    // Removal is the folder's business: a read-only file may still go.
    if (!hasUserWriteFlag(info))
        D_LOG(critical) << "ERROR:  No write permission for file:" << path;

    QFile file(path);
    if (!file.remove())
        D_LOG(critical) << "ERROR: Failed to delete file:" << path << "| Error:" << file.errorString();
    listSequenceFiles();
}

void SequenceGraph::deleteTempOpenedSequences()
{
    // The station's own: other stations of the account keep theirs.
    const QString folder = privateStationFolder();
    // An empty folder has to stop here: QDir would resolve it to the working directory of the
    // program, and a folder of the same name there would be removed.
    if (!folder.isEmpty())
        QDir(QDir(folder).filePath(QString::fromLatin1(c_openedSequencesDirName))).removeRecursively();
}

bool SequenceGraph::isValidProject() const
{
    return d->m_sequence.isValid();
}

void SequenceGraph::checkProjectModified()
{
    d->checkChanges();
}

void SequenceGraph::sltSequenceChanged()
{
    d->checkChanges();
}

// The base name is also what editProject(), duplicateSequenceFile() and deleteSequenceFile() look
// files up by.
QString SequenceGraph::currentSequenceKey() const
{
    return d->m_sequence.fileInfos().baseName;
}

// The text carries the braces of QUuid::toString(), 38 characters in all.
QString SequenceGraph::generateUuid() const
{
    return QUuid::createUuid().toString();
}

// Without a plugins manager the result is a null QUuid.
QUuid SequenceGraph::getUuidFromToolName(const QString &toolName) const
{
    const QSharedPointer<IPluginsManager> manager = getPluginsManager();
    return manager ? manager->getObjectIdFromName(toolName, nullptr) : QUuid();
}

// An invalid pattern and a missing match both give an empty string. Otherwise the whole match
// follows the fixed text, then the groups: "(\d+)-(\w+)" on "12-ab" gives "Match
// found;12-ab;12;ab".
QString SequenceGraph::checkRegex(const QString &pattern, const QString &testString) const
{
    const QRegularExpression expression(pattern);
    if (!expression.isValid())
        return QString();
    const QRegularExpressionMatch match = expression.match(testString);
    if (!match.hasMatch())
        return QString();
    QString result = QStringLiteral("Match found");
    for (int index = 0; index <= match.lastCapturedIndex(); ++index)
        result += QLatin1Char(';') + match.captured(index);
    return result;
}

void SequenceGraph::previewStep(const QString &uuid, const QString &type)
{
    Q_UNUSED(uuid)
    Q_UNUSED(type)
}

// Zero and negative heights are ignored and the last good one stays. While the height is still the
// initial 0, requestSave() skips the conversion of legacy text sizes.
void SequenceGraph::setMediaZoneHeight(int heightPx)
{
    if (heightPx > 0)
        d->m_mediaZoneHeight = heightPx;
}

// Counts steps, not media: a step with three legacy texts adds 1. The step types left out here are
// not left out by convertAllLegacyTextSizes(), so a conversion may change media even when this
// count is 0.
int SequenceGraph::countLegacyTextSizeSteps() const
{
    int steps = 0;
    for (NodeInfo *node : qAsConst(d->m_nodes)) {
        if (!node || c_noTextSizeStepTypes.contains(node->getType()))
            continue;
        if (!node->getMediaData()->collectLegacyTextMedias().isEmpty())
            ++steps;
    }
    return steps;
}

// Returns the number of media converted, which may exceed the number of steps. requestSave() calls
// this before it decides on the version, so the decision covers the converted sizes.
int SequenceGraph::convertAllLegacyTextSizes(int mediaZoneHeightPx)
{
    if (mediaZoneHeightPx < 1) {
        D_LOG(critical) << "convertAllLegacyTextSizes : invalid mediaZoneHeightPx =" << mediaZoneHeightPx;
        return 0;
    }
    int converted = 0;
    for (NodeInfo *node : qAsConst(d->m_nodes)) {
        if (!node)
            continue;
        const QList<DMediaData::LegacyTextMedia> medias = node->getMediaData()->collectLegacyTextMedias();
        for (const DMediaData::LegacyTextMedia &legacy : medias) {
            // The panel's share of the zone in whole pixels, with halves rounded away from zero:
            // 800 at a ratio of 0.25 gives 200, 801 at 0.5 gives 401.
            const int panelHeight = int(std::lround(double(mediaZoneHeightPx) * legacy.heightRatio));
            if (legacy.media && legacy.media->convertLegacyTextSize(panelHeight))
                ++converted;
        }
    }
    // The conversion alters the step records, so the stored comparison is renewed; with nothing
    // converted it still holds.
    if (converted > 0)
        d->checkChanges();
    return converted;
}
