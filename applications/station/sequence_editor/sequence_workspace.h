#pragma once

#include <QMap>
#include <QString>
#include <QUuid>

/*!
 * What the sequence editor needs of the workplace: the tools a sequence's
 * steps may name. The editor asks this and nothing else, so that it builds
 * and tests without a workspace of devices and plug-ins.
 */
class SequenceWorkspace
{
public:
    virtual ~SequenceWorkspace() = default;

    //! The workplace's tools: each tool's name to its object id.
    virtual QMap<QString, QUuid> toolIds() const = 0;
};
