#include "d_cmd_startStep.h"

#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>
#include <sequencer/printing/label_printer.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace LabelPrintStep {

const QString DCmdStartStep::c_mediaDirectoryKey = QStringLiteral("mediaDirectoryPath");
const QString DCmdStartStep::c_outputPdfFileKey = QStringLiteral("outputPdfFile");

namespace {

const QString c_parameters = QStringLiteral("parameters");

// The contents of a JSON string holding \a text, without its quotes.
QString jsonStringContents(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    // ["…"]: two characters on each side.
    return QString::fromUtf8(array.mid(2, array.size() - 4));
}

} // namespace

DCmdStartStep::DCmdStartStep(const QVariantMap &parameters, QObject *parent)
    : DAbstractStepCommand(QStringLiteral("Label print step"), parameters, parent, KeepAlive::None)
{
    declareStepSpecialCommand(QStringLiteral("UpdateSequenceParameters"),
                              [this](const QVariantMap &data) { cmdRcvSeqParameters(data); });
    declareStepSpecialCommand(QStringLiteral("skipStep"), [this](const QVariantMap &data) { cmdSkip(data); });
    declareStepSpecialCommand(QStringLiteral("skipAction"), [this](const QVariantMap &data) { cmdSkip(data); });
    declareStepSpecialCommand(QStringLiteral("rework"), [this](const QVariantMap &data) { cmdRework(data); });
}

DCmdStartStep::DCmdStartStep(QObject *parent)
    : DCmdStartStep(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdStartStep::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStartStep>::create(parameters, parent());
}

QString DCmdStartStep::fillLabelText(const QString &text, const QVariantMap &parameters)
{
    QVariantMap escaped;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        const QVariant &value = it.value();
        const QString plain = value.userType() == QMetaType::Bool ? (value.toBool() ? QStringLiteral("OK") : QStringLiteral("NOK"))
                                                                   : value.toString();
        escaped.insert(it.key(), jsonStringContents(plain));
    }
    return replaceTagsInText(text, escaped);
}

bool DCmdStartStep::executeTheCommand()
{
    if (!commandExecute())
        return false;
    readStepIdAndFlags();
    const QVariant label = getParameterValue(QStringLiteral("labelParameters"));
    if (label.canConvert<QVariantMap>()) {
        m_labelText = QString::fromUtf8(
            QJsonDocument(QJsonObject::fromVariantMap(label.toMap())).toJson(QJsonDocument::Compact));
    } else {
        D_LOG(critical) << "ERROR: print data cannot be converted to map";
    }
    sendUpdateSequenceParameters();
    sendStepStarted(1);
    return true;
}

void DCmdStartStep::cmdRcvSeqParameters(const QVariantMap &data)
{
    if (!data.contains(c_parameters))
        return;
    const QVariantMap parameters = data.value(c_parameters).toMap();
    m_labelText = fillLabelText(m_labelText, parameters);

    QString mediaFolder = getParameterValue(c_mediaDirectoryKey, QString()).toString();
    const QString unpacked = QStringLiteral("unpackedSequenceDirectoryPath");
    if (parameters.contains(unpacked))
        mediaFolder = parameters.value(unpacked).toString() + QStringLiteral("/media");
    const QString fields = getParameterValue(QStringLiteral("dynamicFields"), QStringLiteral("[]")).toString();

    LabelPrinter printer(mediaFolder);
    printer.setOutputPdfFile(getParameterValue(c_outputPdfFileKey, QString()).toString());
    printer.Execute(m_labelText, fields, false);
    setDoneOk(printer.StartPrint());
    stepDone();
}

void DCmdStartStep::cmdSkip(const QVariantMap &data)
{
    if (data.value(QStringLiteral("stepId")).toString() != stepId())
        return;
    setDoneOk(false);
    stepDone();
}

void DCmdStartStep::cmdRework(const QVariantMap &data)
{
    if (!data.contains(QStringLiteral("reworkMode")) || data.value(QStringLiteral("reworkMode")).toBool())
        return;
    m_reworkEnded = true;
    stepDone();
}

void DCmdStartStep::stepDone()
{
    sendFinalReportInOneMap(finalReturns(), doneOk() ? c_statusDone : c_statusFailed, QVariantMap(), !m_reworkEnded);
}

} // namespace LabelPrintStep
