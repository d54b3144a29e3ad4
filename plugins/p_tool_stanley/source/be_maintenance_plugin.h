#pragma once

#include "d_abstract_plugin_backend.h"
#include "d_object.h"

namespace StanleyTool {

/*!
 * The back-end of the nutrunner's maintenance panel (QML module
 * PlgLibToolStanley). The panel's editing of the tool's serial
 * number, validity date and alert delay comes with the tightening tools'
 * panel family; until then the type is only registered.
 */
class BeMaintenanceToolStanley : public DAbstractPluginBackend
{
    Q_OBJECT

public:
    explicit BeMaintenanceToolStanley(QObject *parent = nullptr);
};

//! A channel item of the nutrunner's maintenance panel; the nutrunner's panel lists none.
class DStanleyToolChannel : public DObject
{
    Q_OBJECT

public:
    explicit DStanleyToolChannel(QObject *parent = nullptr);
};

} // namespace StanleyTool
