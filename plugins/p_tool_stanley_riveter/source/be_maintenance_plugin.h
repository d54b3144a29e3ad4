#pragma once

#include "d_abstract_plugin_backend.h"
#include "d_object.h"

namespace StanleyRiveterTool {

/*!
 * The back-end of the riveter's maintenance panel (QML module
 * PlgLibToolStanleyRiveter). The panel's editing of the tool's serial
 * number, validity date and alert delay comes with the tightening tools'
 * panel family; until then the type is only registered.
 */
class BeMaintenanceToolStanleyRiveter : public DAbstractPluginBackend
{
    Q_OBJECT

public:
    explicit BeMaintenanceToolStanleyRiveter(QObject *parent = nullptr);
};

//! A channel item of the riveter's maintenance panel; the riveter's panel lists none.
class DStanleyRiveterToolChannel : public DObject
{
    Q_OBJECT

public:
    explicit DStanleyRiveterToolChannel(QObject *parent = nullptr);
};

} // namespace StanleyRiveterTool
