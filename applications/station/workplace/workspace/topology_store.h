#pragma once

class WorkspacePrivate;

namespace StationWorkspace {

//! Writes the topology back to the element file, unloads it, and stops the pending connections.
class TopologyStore
{
public:
    explicit TopologyStore(WorkspacePrivate &d) : d(d) {}

    void saveSettings();
    void unloadAll();
    void disconnectTools();

private:
    WorkspacePrivate &d;
};

} // namespace StationWorkspace
