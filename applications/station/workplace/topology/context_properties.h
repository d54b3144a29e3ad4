#pragma once

#include <utilities/logging/d_utilities_log.h>
#include <utilities/ui/gui_engine.h>

#include <QMap>
#include <QObject>
#include <QString>

namespace TopologyEditor {

/*!
 * Publishes \a objects as context properties through the application's
 * GuiEngine, in one call; without one, or with one that is not valid, logs
 * why and publishes nothing. The editor and its catalogue work all the
 * same, out of QML's reach.
 */
inline bool publishContextProperties(const QMap<QString, QObject *> &objects)
{
    GuiEngine *guiEngine = GuiEngine::s_instance;
    if (!guiEngine) {
        D_STATIC_LOG(critical) << "Failure to get instance of GuiEngine";
        return false;
    }
    if (!guiEngine->isValid()) {
        D_STATIC_LOG(critical) << "GuiEngine instance is not valid";
        return false;
    }
    guiEngine->setContextProperties(objects);
    return true;
}

} // namespace TopologyEditor
