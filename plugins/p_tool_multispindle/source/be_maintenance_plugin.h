#pragma once

#include "d_abstract_plugin_backend.h"
#include "d_object.h"

namespace MultispindleTool {

/*!
 * The back-end of the multispindle's maintenance panel (QML module
 * PlgLibToolMultispindle). The panel's editing of the tool's serial
 * number, validity date and alert delay comes with the tightening tools'
 * panel family; until then the type is only registered.
 */
class BeMaintenanceToolMultispindle : public DAbstractPluginBackend
{
    Q_OBJECT

public:
    explicit BeMaintenanceToolMultispindle(QObject *parent = nullptr);
};

//! A channel item of the multispindle's maintenance panel; the multispindle's panel lists none.
class DMultispindleToolChannel : public DObject
{
    Q_OBJECT

public:
    explicit DMultispindleToolChannel(QObject *parent = nullptr);
};

} // namespace MultispindleTool
