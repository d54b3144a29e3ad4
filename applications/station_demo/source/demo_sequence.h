#pragma once

#include <QString>
#include <QUuid>

namespace StationDemo {

//! The demo's screwdriver, which its sequence names as its tool.
QString demoToolName();
QUuid demoToolPluginId();
//! The report template the sequence names: the report engine's default.
QString demoReportTemplate();

/*!
 * Saves into \a sequencesPath, through the station's sequence API, the
 * validated sample sequence \a id: link in → a tightening step "Fasten the
 * bracket" with two screws on program 1 of the demo's screwdriver (one
 * retry each), shown with a drawing of the bracket and its instructions →
 * link out, with the report template of \a templatesPath. Its names,
 * instructions and the drawing's caption are in the language of the
 * station texts installed. Its base name; empty, with \a error, on failure.
 */
QString saveDemoSequence(const QString &sequencesPath, const QString &templatesPath, const QString &id, QString *error);

} // namespace StationDemo
