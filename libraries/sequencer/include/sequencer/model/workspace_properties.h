#pragma once

#include <QMap>
#include <QString>
#include <QUuid>

/*!
 * The station's workspace as the sequence editor describes it to the
 * sequence file writer: which step plug-in runs each step type, and the
 * workspace's tools. The writer reads the step map only and never changes
 * the record.
 */
struct WorkspaceProperties
{
    //! Step type name → UUID of the step plug-in that runs it.
    QMap<QString, QUuid> steps;
    //! Tool name → UUID of the tool's plug-in instance.
    QMap<QString, QUuid> tools;
};
