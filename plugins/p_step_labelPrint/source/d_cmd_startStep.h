#pragma once

#include <step_frame/d_abstract_step_command.h>

#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

namespace LabelPrintStep {

/*!
 * "startStep" of the label-print step, which has no chart and no
 * keep-alive: in the order's silence the last event is repeated.
 *
 * The start keeps the step's "labelParameters" as JSON text and asks the
 * runner for the sequence parameters; their answer fills the "{{name}}"
 * tags of the text, prints the label through LabelPrinter on this thread
 * and reports the printer's answer as "doneOk" (actions "status" 2 or 3).
 * A skip of this step reports "doneOk" false without printing; a rework
 * that is called off reports "stepFinished" alone.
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

private:
    void cmdRcvSeqParameters(const QVariantMap &data);
    void cmdSkip(const QVariantMap &data);
    void cmdRework(const QVariantMap &data);
    void stepDone();

    QString m_labelText;
    bool m_reworkEnded = false;
};

} // namespace LabelPrintStep
