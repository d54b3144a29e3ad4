#pragma once

#include <step_frame/d_abstract_step_command.h>

#include <QSharedPointer>
#include <QString>
#include <QVariantMap>


namespace VariablesExtractorStep {

/*!
 * "startStep" of the variables-extractor step (stopped by "stopStep"):
 * cuts pieces out of the text of one sequence parameter ("extractFrom")
 * and writes them into other sequence parameters, without operator, tool
 * or timer.
 *
 * The start asks the runner for the sequence parameters; their arrival
 * reports "stepStarted" and runs the extraction on the entry of the chart's
 * "PsExtract": each action's "reg_string" is matched once against the
 * source text and every named group of the match is stored with one
 * "updateSequenceParameters" event, the group "fromTo" under the action's
 * "saveIn" (nothing is stored when that name is empty) and any other group
 * under its own name. finishStep() then reports every action and
 * "stepFinished".
 *
 * doneOk starts true; a missing source, a step without actions or without
 * "extractFrom", or parameters that come without "parameters" turn it
 * false for every action. Once the final report went out, later
 * "UpdateSequenceParameters" (the runner's answers to the stores) are
 * ignored.
 */
class DCmdStartVariablesExtractor : public DAbstractStepCommand
{
    Q_OBJECT

public:
    explicit DCmdStartVariablesExtractor(const QVariantMap &parameters, QObject *parent = nullptr);
    explicit DCmdStartVariablesExtractor(QObject *parent = nullptr);
    ~DCmdStartVariablesExtractor() override;

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

private:
    //! "UpdateSequenceParameters": the sequence parameters the extraction reads.
    void cmdRcvSeqParameters(const QVariantMap &data);
    //! Entry of "PsExtract": every action in turn, then the final report.
    void startExtract();
    //! Extracts with one action; false when its source is missing.
    bool extractWith(Action &action);
    //! The action events of every action, then "stepFinished".
    void finishStep();

    QString m_extractFrom;
    QVariantMap m_sequenceParameters;
};

} // namespace VariablesExtractorStep
