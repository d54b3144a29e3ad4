/*
 * Gives form tests real step nodes of one real sequence and tracks each node from creation to
 * deletion. Creation adds a node to the list and destruction takes it out, so the destructor
 * deletes just those still listed, while the sequence they were built with is alive.
 */
#include <station/sequence_editor/tests/forms/step_records.h>

#include <sequencer/model/constants_model.h>
#include <sequencer/model/node_info.h>
#include <sequencer/model/sequence.h>

#include <QDir>
#include <QQmlEngine>
#include <QUuid>

namespace FormsTest {

StepRecords::StepRecords(QObject *parent)
    : QObject(parent)
    , m_sequence(std::make_unique<Sequence>())
{
    m_sequence->newProject(m_sequencesDirectory.path());
    QQmlEngine::setObjectOwnership(m_sequence.get(), QQmlEngine::CppOwnership);
}

StepRecords::~StepRecords()
{
    qDeleteAll(m_records);
    const QString workingDirectory = m_sequence->unpackedSequenceDirectoryPath();
    // An empty path must not get through: QDir takes it as the current directory, which would then
    // be wiped.
    if (!workingDirectory.isEmpty())
        QDir(workingDirectory).removeRecursively();
}

QObject *StepRecords::sequence() const
{
    return m_sequence.get();
}

QObject *StepRecords::createRecord(const QString &type, const QString &label)
{
    auto *record = new NodeInfo(QUuid::createUuid().toString(), type, label, m_sequence.get());
    // Without this, the QML engine could garbage-collect a parentless object returned from an
    // invokable while the list still holds it.
    QQmlEngine::setObjectOwnership(record, QQmlEngine::CppOwnership);
    m_records.append(record);
    return record;
}

void StepRecords::destroyRecord(QObject *record)
{
    auto *node = qobject_cast<NodeInfo *>(record);
    // A null pointer, another type or a node not in the list is left alone.
    if (node && m_records.removeOne(node))
        delete node;
}

void StepRecords::clearVariables()
{
    ConstantsModel *constants = m_sequence->constants();
    while (constants && constants->rowCount() > 0) {
        const QString uid = constants->data(constants->index(0, 0), ConstantsModel::UidRole).toString();
        const int before = constants->rowCount();
        m_sequence->deleteConstant(uid);
        // A deletion that removes no row would leave row 0 in place and loop forever.
        if (constants->rowCount() == before)
            break;
    }
}

} // namespace FormsTest
