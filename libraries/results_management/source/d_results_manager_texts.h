#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

//! The identifiers of the manager's user texts, translated by the language files.
namespace ResultsManagerTexts {

//! A run's database failed to load or to initialise.
//% "The results database of the run could not be opened"
constexpr const char *c_initError = QT_TRID_NOOP("DResultsManager_init_error_msg");
//! The run's database was lost.
//% "Access to the results database was lost"
constexpr const char *c_accessLost = QT_TRID_NOOP("DResultsManager_access_to_database_lost_err_msg");
//! A step's result was corrected from its counters: @1 done, @2 failed, @3 to do.
//% "The step's result was corrected from its counters: @1 done, @2 failed, @3 to do"
constexpr const char *c_stepResultCorrected = QT_TRID_NOOP("DResultsManager_step_result_corrected");
//% "To do"
constexpr const char *c_counterToDo = QT_TRID_NOOP("DGuiStep_Status_ToDo");
//% "Done"
constexpr const char *c_counterDone = QT_TRID_NOOP("DGuiStep_Status_Done");
//% "Failed"
constexpr const char *c_counterFail = QT_TRID_NOOP("DGuiStep_Status_Fail");

//! The translation of \a id with "@1", "@2", … filled in order from \a arguments.
inline QString userText(const char *id, const QStringList &arguments = QStringList())
{
    QString text = qtTrId(id);
    // From the highest number down, so that "@1" never eats the head of "@10".
    for (int i = arguments.size(); i >= 1; --i)
        text.replace(QLatin1Char('@') + QString::number(i), arguments.at(i - 1));
    return text;
}

} // namespace ResultsManagerTexts
