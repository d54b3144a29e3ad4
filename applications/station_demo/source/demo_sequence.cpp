/*
 * Builds a small tightening sequence in memory and saves it to disk. saveDemoSequence() works in
 * one pass: it gives the sequence its identity, renders the embedded SVG to a PNG and adds that as
 * media, then links start, tightening step and end in a graph and saves graph, nodes and workspace
 * properties together. The short functions before it supply the tool name, tool plug-in id and
 * report template written into the sequence. No state is kept between calls.
 */
#include "demo_sequence.h"

#include <core/d_app_data.h>
#include <sequencer/media/d_gui_media.h>
#include <sequencer/media/d_media_constants.h>
#include <sequencer/media/d_media_data.h>
#include <sequencer/model/graph.h>
#include <sequencer/model/node_info.h>
#include <sequencer/model/sequence.h>
#include <sequencer/model/tightening_action_data.h>
#include <sequencer/model/workspace_properties.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QTemporaryDir>

#include <memory>

namespace StationDemo {

namespace {

const QString c_stepType = QStringLiteral("tightening");
const QString c_drawing = QStringLiteral("demo_bracket.svg");
const QString c_picture = QStringLiteral("demo_bracket.png");
const QSize c_pictureSize(1600, 1000);
// The caption and the step instructions name screws 1 and 2 in words, so another count needs both
// texts changed too.
constexpr int c_screws = 2;
constexpr int c_program = 1;

// The nodes of one sequence, deleted with it.
struct Nodes
{
    // Keyed by node id, as saveFile() takes it. The nodes are built with a pointer to the
    // sequence, so the function declares this after it: the nodes go first, on early returns too.
    QMap<std::string, NodeInfo *> map;
    ~Nodes() { qDeleteAll(map); }
};

} // namespace

QString demoToolName()
{
    return QStringLiteral("T1");
}

QUuid demoToolPluginId()
{
    return QUuid(QStringLiteral("{fe68f24c-ac43-4833-abc7-7d9f33744448}"));
}

QString demoReportTemplate()
{
    return QStringLiteral("default_report.lrxml");
}

// Returns the saved file's base name, or an empty string with the reason in error, which must
// point to a string and is left untouched on success.
QString saveDemoSequence(const QString &sequencesPath, const QString &templatesPath, const QString &id, QString *error)
{
    const auto fail = [error](const QString &why) {
        *error = QStringLiteral("the sample sequence: %1").arg(why);
        return QString();
    };
    if (!QDir().mkpath(sequencesPath))
        return fail(QStringLiteral("cannot make %1").arg(sequencesPath));

    Sequence sequence;
    sequence.newProject(sequencesPath);
    //% "Demo bracket"
    if (!sequence.setId(id) || !sequence.setLabel(qtTrId("StationDemo_Sequence_name")))
        return fail(QStringLiteral("refused identity"));
    sequence.incrementMajorVersion();
    sequence.setStatus(QStringLiteral("V"));
    sequence.setReportTemplate(demoReportTemplate());

    // The drawing travels inside the sequence, as the editor packs a
    // picture; sequences hold pictures, so it is drawn into one first,
    // its caption in the station's language.
    QFile source(QStringLiteral(":/station_demo/") + c_drawing);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the drawing is missing from the program"));
    QByteArray svg = source.readAll();
    //% "Demo bracket: tighten 1, then 2"
    const QString caption = qtTrId("StationDemo_Drawing_caption");
    // The caption lands inside XML, so it is escaped: a translation with "A & B" would otherwise
    // make the drawing unparsable. The match is byte for byte; if the drawing's text differs,
    // nothing is replaced and no error shows.
    svg.replace("Demo bracket: tighten 1, then 2", caption.toHtmlEscaped().toUtf8());
    // The buffer reads svg in place, so svg must stay alive and unchanged until drawing.read() is
    // done.
    QBuffer svgData(&svg);
    QImageReader drawing(&svgData, "svg");
    // Set before read(), so the vector drawing is rendered at this size instead of being enlarged
    // afterwards as pixels.
    drawing.setScaledSize(c_pictureSize);
    const QImage rendered = drawing.read();
    // Deleted with its content when the function returns, so the PNG still exists during
    // addMediaFile() and saveFile().
    QTemporaryDir unpacked;
    const QString picture = unpacked.filePath(c_picture);
    if (!unpacked.isValid() || rendered.isNull() || !rendered.save(picture, "PNG"))
        return fail(QStringLiteral("the drawing cannot be drawn: %1").arg(drawing.errorString()));
    const QString pictureName = sequence.addMediaFile(picture);
    if (pictureName.isEmpty())
        return fail(QStringLiteral("the drawing cannot be added"));

    Graph graph(1000);
    Nodes nodes;
    // Enters a node under the same id in the map and in the graph; the edges below must use these
    // ids again.
    const auto add = [&](const QString &nodeId, const QString &type, const QString &label) {
        auto *node = new NodeInfo(nodeId, type, label, &sequence, nullptr);
        nodes.map.insert(nodeId.toStdString(), node);
        graph.addVertex(nodeId.toUtf8());
        return node;
    };
    // The start and the end are known by their ids: the editor draws the chain from the start's.
    add(DAppData::C_seqInStep, DAppData::C_seqInStep, QStringLiteral("start"));
    //% "Fasten the bracket"
    NodeInfo *step = add(QStringLiteral("{bracket}"), c_stepType, qtTrId("StationDemo_Step_name"));
    add(DAppData::C_seqOutStep, DAppData::C_seqOutStep, QStringLiteral("end"));
    step->setToolUsed(QStringLiteral("tools/tool"), demoToolName());
    for (int screw = 1; screw <= c_screws; ++screw) {
        //% "Screw %1"
        const QString screwName = qtTrId("StationDemo_Screw_name").arg(screw);
        auto *action = qobject_cast<TighteningActionData *>(
            step->createAction(ActionData::getDefaultNewAction(screwName, c_stepType, false)));
        // Null when no action was created or when it is of another type.
        if (!action)
            return fail(QStringLiteral("refused screw %1").arg(screw));
        action->setProgram(QString::number(c_program));
        action->setRetries(1);
        action->setRetryProgram(QString::number(c_program));
    }
    DMediaData *media = step->getMediaData();
    DGuiMedia *target = media->addDirectTargetMedia();
    target->setType(DMediaConstants::CeMtImage);
    target->setSource(pictureName);
    //% "Hold the bracket on the plate, then tighten screw 1 (left) and screw 2 (right)."
    media->addDirectInstructions()->setText(qtTrId("StationDemo_Step_instructions"));
    graph.insertEdge(DAppData::C_seqInStep.toUtf8(), QByteArrayLiteral("{bracket}"), 0);
    graph.insertEdge(QByteArrayLiteral("{bracket}"), DAppData::C_seqOutStep.toUtf8(), 0);

    WorkspaceProperties workspace;
    workspace.steps.insert(c_stepType, DAppData::getStepPlluginUuidFromTag(c_stepType));
    // The key must equal the tool name given to setToolUsed(), hence the shared function.
    workspace.tools.insert(demoToolName(), demoToolPluginId());
    if (!sequence.saveFile(graph, nodes.map, workspace, templatesPath, true))
        return fail(QStringLiteral("cannot be saved into %1").arg(sequencesPath));
    // Strips the last suffix only: "a.b.c" gives "a.b".
    return QFileInfo(sequence.fileInfos().filePath).completeBaseName();
}

} // namespace StationDemo
