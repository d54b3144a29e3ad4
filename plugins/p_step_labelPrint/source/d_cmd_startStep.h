#pragma once

#include <step_frame/d_abstract_step_command.h>
#include <utilities/printing/d_print_system.h>

#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

class DPrintJobWatch;

namespace LabelPrintStep {

/*!
 * "startStep" of the label-print step, which has no chart and no
 * keep-alive: in the order's silence the last event is repeated.
 *
 * The start keeps the step's "labelParameters" as JSON text and asks the
 * runner for the sequence parameters; their answer fills the "{{name}}"
 * tags of the text and prints the label through LabelPrinter, titled
 * "<serial> label", on a worker thread: this thread never waits on the
 * print system, so skips and operator answers are heard at once.
 *
 * The step ends when the label has printed, not when its job was handed
 * over: a job the print system refuses ends the step at once, "doneOk"
 * false, its reason said to the operator (a "stepReturn" with "message"
 * and "isError"); an accepted job is followed (DPrintJobWatch). A job not
 * printed within its printer's bound ("printTimeout" seconds of the
 * printer's entry in the station's "printers" list, 5 by default) is said
 * to the operator ("The label is waiting at printer P: reason", with
 * "labelWaiting" true), who can answer with the "userInput" command
 * "printAgain" (the waiting job is canceled and the label sent again) or
 * "wait" (another bound), or skip the step with the skip right; a job
 * that prints meanwhile ends the step OK, one that is canceled or lost
 * ends it failed. The result map's "results" record "printed", the
 * "printer" and the "printMessage" of a label that did not print.
 *
 * A skip of this step cancels a job still waiting and reports "doneOk"
 * false; a rework that is called off reports "stepFinished" alone.
 *
 * Tag values are written as JSON string contents, so that a sequence
 * parameter (a scanned serial, say) stays inside the text that holds its
 * tag and cannot add a layer, a file or a printer to the label.
 *
 * One step prints one label: once the report is out, later parameter
 * answers, skips and reworks change nothing.
 */
class DCmdStartStep : public DAbstractStepCommand
{
    Q_OBJECT

public:
    //! The plug-in parameter naming the folder of the label's pictures.
    static const QString c_mediaDirectoryKey;
    //! The plug-in parameter, set only without a print server, naming the PDF file labels are printed into.
    static const QString c_outputPdfFileKey;

    DCmdStartStep(const QVariantMap &parameters, QObject *parent);
    explicit DCmdStartStep(QObject *parent);

    bool executeTheCommand() override;
    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;

    /*!
     * \a text with every "{{name}}" tag of \a parameters replaced by the
     * value's text (a boolean as "OK" or "NOK") escaped for a JSON string.
     */
    static QString fillLabelText(const QString &text, const QVariantMap &parameters);

    //! The sequence parameter whose value titles the label's print job.
    static const QString c_serialNumberKey;
    //! The printer entry's bound, in seconds, for a job to print.
    static const QString c_printTimeoutKey;
    static constexpr int c_defaultPrintTimeoutMs = 5000;

private:
    void cmdRcvSeqParameters(const QVariantMap &data);
    void cmdSkip(const QVariantMap &data);
    void cmdRework(const QVariantMap &data);
    void cmdUserInput(const QVariantMap &data);
    void startPrint();
    void printHandedOver(bool accepted, const DPrintSystem::Submission &submission);
    void labelNotPrinted(const QString &message);
    void tellOperator(const QString &message, bool waiting);
    int printTimeoutMs(const QString &printer) const;
    void stepDone();

    QString m_labelText;
    QString m_mediaFolder;
    QString m_jobTitle;
    QString m_printMessage;
    QString m_printer;
    bool m_reworkEnded = false;
    bool m_printing = false;
    bool m_finished = false;
    QPointer<DPrintJobWatch> m_watch;
};

} // namespace LabelPrintStep
