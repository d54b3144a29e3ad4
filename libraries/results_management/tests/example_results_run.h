#pragma once

#include <QString>
#include <QStringList>

/*!
 * The example run that the station's example results database holds: what
 * a template preview shows. The tool make_example_results_database records
 * it with the library's own recorder; the tests compare the shipped file
 * with it.
 */
namespace ExampleResultsRun {

//! The run values a template can show; each gets a text an operator recognises.
inline QStringList runValueNames()
{
    return { QStringLiteral("company_logo"), QStringLiteral("company_address"), QStringLiteral("report_footer"),
             QStringLiteral("SERIAL_NUMBER"), QStringLiteral("JOB_NAME"), QStringLiteral("JOB_ID"),
             QStringLiteral("JOB_VERSION") };
}

//! The action names of the example run, in recording order.
inline QStringList actionNames()
{
    return { QStringLiteral("Screw M6 front left"), QStringLiteral("Screw M6 front right"),
             QStringLiteral("Screw M8 hinge") };
}

//! Records the example run into the new results file \a path; false with a message on failure.
bool record(const QString &path, QString *error);

} // namespace ExampleResultsRun
