#pragma once

#include <QList>
#include <QObject>
#include <QTemporaryDir>

#include <memory>

class NodeInfo;
class Sequence;

namespace FormsTest {

/*!
 * The step records the forms edit ("stepRecords"): real nodes of a real
 * new sequence in a throw-away sequences folder. The sequence is also the
 * forms' "sequence", with its real variables.
 */
class StepRecords : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *sequence READ sequence CONSTANT)

public:
    explicit StepRecords(QObject *parent = nullptr);
    ~StepRecords() override;

    QObject *sequence() const;
    Sequence *realSequence() const { return m_sequence.get(); }

    /*!
     * A new step of kind \a type labelled \a label, with a fresh braced
     * UUID, owned by the fixture until destroyRecord() or the end.
     */
    Q_INVOKABLE QObject *createRecord(const QString &type, const QString &label = QString());
    Q_INVOKABLE void destroyRecord(QObject *record);
    //! Empties the sequence's variables between cases.
    Q_INVOKABLE void clearVariables();

private:
    QTemporaryDir m_sequencesDirectory;
    std::unique_ptr<Sequence> m_sequence;
    QList<NodeInfo *> m_records;
};

} // namespace FormsTest
