#pragma once

/*!
 * \file
 * The station's services handed to the layers below its libraries (the
 * graph kit, the PDF documents), which know nothing of the station.
 */

/*!
 * Makes the graph kit ready for the station's drawings: registers its QML
 * types (CustomGraph and StepEdge in App 1.0, and the kit's own module)
 * and hands it the station's item lookup, GuiEngine's, so that
 * CustomGraph::findGraph() finds the graphs of the station's windows.
 * Call it on the GUI thread before a drawing is loaded; a second call
 * does nothing more.
 */
void registerStationGraphTypes();

/*!
 * Has every PDF document look at its file, and read it whole, through the
 * folder probe, so that a report on a share whose server went away holds
 * its caller no longer than the probe's bounded waits, and is never read
 * again once shown.
 */
void lookAtPdfFilesThroughFolderProbe();
