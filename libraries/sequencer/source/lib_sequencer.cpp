/*
 * Defines the mode names and fixed UUIDs of the sequencer, and builds instances through a factory
 * that returns a shared pointer and also stores it in the object. The remaining methods have an
 * empty body or return a constant, such as false, -1, null or an empty string. They read no
 * member, so their results do not depend on the order of calls.
 */
#include "lib_sequencer.h"

#include "d_directories_paths.h"
#include "d_element.h"
#include "d_messenger.h"
#include "d_results_manager.h"
#include "d_sync_manager.h"

const QString Sequencer::C_functionModeNormal = QStringLiteral("Normal");
const QString Sequencer::C_functionModeStepAmend = QStringLiteral("StepAmend");
const QString Sequencer::C_functionModeSequenceRework = QStringLiteral("SequenceRework");
// Must stay below the three names: statics of one file are initialised in the order of their
// definitions, and this list copies the strings.
const QStringList Sequencer::C_functionModes
    = {Sequencer::C_functionModeNormal, Sequencer::C_functionModeSequenceRework, Sequencer::C_functionModeStepAmend};

// Builds the value from the same text on each call, so ids from different calls compare equal.
// QUuid gives a null id, not an error, for text it cannot parse, so a typing slip would go
// unnoticed here.
QUuid Sequencer::sequencerUuid()
{
    return QUuid(QStringLiteral("{08ce786e-b99a-4895-b8a5-c0177acfdde6}"));
}

QUuid Sequencer::resultsManagerUuid()
{
    return QUuid(QStringLiteral("{eebad5e9-90c7-423b-be2b-3ede652443d6}"));
}

QUuid Sequencer::informationServerUuid()
{
    return QUuid(QStringLiteral("{5bad5cb4-96f6-47ac-8455-2ab33f3deef8}"));
}

QSharedPointer<Sequencer> Sequencer::create(
    const QSharedPointer<QJsonObject> &mainConfiguration, bool autoLaunch, bool autoSerialNumber)
{
    // No parent is passed: with a QObject parent as well, both the parent and the shared pointer
    // would delete the object.
    QSharedPointer<Sequencer> sequencer(new Sequencer(mainConfiguration, autoLaunch, autoSerialNumber));
    // Can only be set once the shared pointer exists, so m_self is not yet usable inside the
    // constructor.
    sequencer->m_self = sequencer;
    return sequencer;
}

Sequencer::Sequencer(const QSharedPointer<QJsonObject> &mainConfiguration, bool autoLaunch, bool autoSerialNumber,
    QObject *parent)
    : QObject(parent)
    , m_graph(1000)
{
    Q_UNUSED(mainConfiguration)
    Q_UNUSED(autoLaunch)
    Q_UNUSED(autoSerialNumber)
}

Sequencer::~Sequencer() = default;

void Sequencer::releaseSelfReference() {}
void Sequencer::initialize(const QVariantMap &) {}
void Sequencer::setSyncManager(DSyncManager *) {}
void Sequencer::setDirectoriesPaths(const QSharedPointer<DDirectoriesPaths> &) {}
QString Sequencer::currentPath(const QString &, const QString &) const { return QString(); }
void Sequencer::allowRemoteControlSender(const QUuid &) {}
void Sequencer::setRemoteControlSenders(const QList<QUuid> &) {}
QList<QUuid> Sequencer::remoteControlSenders() const { return QList<QUuid>(); }
void Sequencer::start() {}
void Sequencer::pause() {}
void Sequencer::resume() {}
void Sequencer::skip(int, const QString &) {}
void Sequencer::abort() {}
void Sequencer::goToNextReworkStep() {}
// True in every case, unlike the other bool methods of this file, which return false.
bool Sequencer::assignPlugins() { return true; }
// Null in every case, so the result must be tested before it is dereferenced.
DGuiSequence *Sequencer::currentSequence() const { return nullptr; }
QString Sequencer::mediaDir() const { return QString(); }
void Sequencer::setFunctionMode(const QString &) {}
bool Sequencer::checkSequencerAvailable() const { return false; }
bool Sequencer::sequenceProductionOpened() const { return false; }
QString Sequencer::resolveSequenceBaseName(const QString &, const QString &, const QString &) const { return QString(); }
QString Sequencer::getSerialNumberByProxyIndex(int) const { return QString(); }
// -1 cannot be mistaken for the first sequence, as 0 could.
int Sequencer::lastSequenceIndex() const { return -1; }
int Sequencer::getSequenceIndexFromBaseName(const QString &) const { return -1; }
void Sequencer::setSequenceRework(bool) {}
void Sequencer::sltSequencerAvailableChange() {}
void Sequencer::setLastSequenceId(const QString &) {}
void Sequencer::loadSequencesDirectory() {}
void Sequencer::sltLoadSequencesDirectory() {}
void Sequencer::sltLoadingSequencesDirectoryDone() {}
void Sequencer::sltLoadingResultsDirectoryDone() {}
void Sequencer::sltDatabaseAvailableChanged() {}
void Sequencer::cmdMsgCmdCallback(const QUuid &, const QString &, const QVariantMap &) {}
void Sequencer::sltReportExamplePreviewBuilt(bool, const QString &) {}
void Sequencer::sltReportTemplateRetrieved(const QString &, const QString &) {}
void Sequencer::registerQmlTypes() {}
void Sequencer::setUpProxies() {}
int Sequencer::connectResultsManager(DResultsManager *) { return 0; }
void Sequencer::createMessenger() {}
void Sequencer::reportError(const DErrorInfo &) {}
bool Sequencer::sendCommandTo(const QUuid &, const QString &, const QVariantMap &) { return false; }
QVariantMap Sequencer::resultsDirectoriesMap() const { return QVariantMap(); }
// The answer is false for every sender and does not depend on earlier calls to
// allowRemoteControlSender().
bool Sequencer::isRemoteControlSenderAllowed(const QUuid &, const QString &) const { return false; }
bool Sequencer::isResultsManagerSender(const QUuid &, const QString &) const { return false; }
