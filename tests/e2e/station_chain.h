#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

namespace StationTest {

/*!
 * \file
 * The files of a station with one tool on its device on its driver: its
 * element file and tightening sequences on that tool, saved through the
 * station's sequence API. The headless station, the station program's
 * own tests and the end-to-end scenarios of each tool family share them.
 */

//! One element of the chain: its plug-in, its name and its own settings.
struct ChainElement
{
    QUuid pluginId;
    QString name;
    /*!
     * What the element's instance reads from its section of the element
     * file ("parameters", "channels" …); "channels" given as a map by id
     * is written as the file holds it, a list of channels with their "id".
     * The "channel" pairs of "links" ({"id": lower's channel, "value": own
     * channel}) go on the element's link to its lower element.
     */
    QVariantMap settings;
};

/*!
 * A tool on its device on its driver, and the plug-ins the station loads
 * for them. A device without plug-in id means a driver that is its own
 * device (the board's GPIO driver): the tool then sits on the driver.
 */
struct ToolChain
{
    ChainElement driver;
    ChainElement device;
    ChainElement tool;
    //! The plug-in targets ("plgn_driver_serial" …), the tightening step's included.
    QStringList pluginTargets;
};

//! The object ids of the chain's three elements.
struct ChainIds
{
    QUuid driver;
    QUuid device;
    QUuid tool;
    //! Three new ids.
    static ChainIds create();
};

//! One tightening action of a sequence: its program, and its retries with their program.
struct TighteningAction
{
    int program = 1;
    int retries = 0;
    int retryProgram = 0;
};

//! The tightening step plug-in that sequences on the chain's tool run.
extern const QUuid c_tighteningStepPluginId;
//! The STANLEY nutrunner tool's plug-in.
extern const QUuid c_stanleyNutrunnerPluginId;

//! The Open Protocol controller devices a nutrunner may sit on.
enum class OpenProtocolDevice { Stanley, Generic };

/*!
 * The STANLEY nutrunner \a toolName on \a device (the STANLEY device or
 * the generic Open Protocol one) on the Open Protocol driver, the
 * controller on 127.0.0.1:\a port. Several chains in one station take
 * \a suffix for the names of their driver and device.
 */
ToolChain stanleyNutrunnerChain(quint16 port, const QString &toolName,
    OpenProtocolDevice device = OpenProtocolDevice::Stanley, const QString &suffix = QStringLiteral("1"));

/*!
 * Writes, whole or not at all, the element file \a path: the workspace's
 * root over the tool \a ids.tool on the device \a ids.device on the driver
 * \a ids.driver, each with its settings of \a chain.
 */
bool writeChainElementsFile(const QString &path, const ChainIds &ids, const ToolChain &chain);

/*!
 * Saves into \a sequencesPath, through the station's sequence API, the
 * validated sequence \a id / \a name: link in → a tightening step with
 * \a actions on the tool \a toolName (of the plug-in \a toolPluginId) →
 * link out, with the run report template, copied into \a templatesPath.
 * Its base name, empty on failure.
 */
QString saveTighteningSequence(const QString &sequencesPath, const QString &templatesPath, const QString &id,
    const QString &name, const QList<TighteningAction> &actions, const QString &toolName, const QUuid &toolPluginId);

/*!
 * The report template file the sequences saved from now on name and carry,
 * under its own file name; an empty \a sourcePath goes back to the run
 * report template of the results tests.
 */
void setReportTemplateSource(const QString &sourcePath);
/*!
 * With \a without, the sequences saved from now on name and carry no
 * report template at all, so that their runs make no PDF report; false
 * goes back to the template of setReportTemplateSource().
 */
void setWithoutReportTemplate(bool without);
/*!
 * The printer that the sequences saved from now on name for the paper
 * copy of their runs' reports (a print queue of the print system); none
 * when empty, the default.
 */
void setReportPrinter(const QString &printerName);

//! A tool beside the step's main tool that guides the operator, in the step's role \a role ("positioning", "bitSocket"), on its own device and driver.
struct GuidanceTool
{
    QString role;
    ToolChain chain;
};

//! A tightening action of a guided step: where the arm must stand (\a pointId) and which tray slot gives the socket (\a bitId).
struct GuidedAction
{
    TighteningAction tightening;
    int pointId = 0;
    int bitId = 0;
    //! The point's axis values and tolerances as the action stores them ("a,b,c,d"); none when empty.
    QString coordinates = QString();
    QString tolerances = QString();
};

/*!
 * Writes, whole or not at all, the element file \a path with several
 * chains: the workspace's root over each chain's tool \a ids[i].tool on
 * its device on its driver, each with its settings of \a chains[i].
 */
bool writeChainsElementsFile(const QString &path, const QList<ChainIds> &ids, const QList<ToolChain> &chains);

/*!
 * Like saveTighteningSequence(), for a step whose actions stand at points
 * of an arm and take their socket from a tray: \a guidance names the tool
 * of each further role of the step.
 */
QString saveGuidedTighteningSequence(const QString &sequencesPath, const QString &templatesPath, const QString &id,
    const QString &name, const QList<GuidedAction> &actions, const QString &toolName, const QUuid &toolPluginId,
    const QList<GuidanceTool> &guidance);

/*!
 * Like saveTighteningSequence(), for a "vision" step: the same step plug-in
 * drives a camera tool, each action an inspection on its program.
 */
QString saveVisionSequence(const QString &sequencesPath, const QString &templatesPath, const QString &id,
    const QString &name, const QList<TighteningAction> &actions, const QString &toolName, const QUuid &toolPluginId);
//! One step of a sequence of any kind of step, in the order the run walks them.
struct SequenceStep
{
    //! The step's type ("analogInput", "measurement", "picking" …), which names its step plug-in.
    QString type;
    QString label;
    //! The name of the tool that fills the step's role "tool"; none when empty.
    QString toolName;
    //! The step's own keys beside its actions ("channel", "onDuration" …).
    QVariantMap data;
    //! Each action's parameters ("id", "label" and the step's own keys).
    QList<QVariantMap> actions;
    //! For a "tightening" step: its actions, each a screw on its program.
    QList<TighteningAction> tightenings = {};
};

/*!
 * Saves into \a sequencesPath, through the station's sequence API, the
 * validated sequence \a id / \a name: link in → each of \a steps in turn
 * → link out, with the run report template, copied into \a templatesPath.
 * \a stepPlugins gives the step plug-in of each step type, \a toolPlugins
 * the plug-in of each tool name. The files \a toolBackups travel in the
 * sequence as its tool backups, as the editor adds them (a name's blanks
 * become "_"). Its base name, empty on failure.
 */
QString saveStepsSequence(const QString &sequencesPath, const QString &templatesPath, const QString &id,
    const QString &name, const QList<SequenceStep> &steps, const QMap<QString, QUuid> &stepPlugins,
    const QMap<QString, QUuid> &toolPlugins, const QStringList &toolBackups = {});

} // namespace StationTest
