#pragma once

#include "signal_log.h"

#include <plugins_management/plugin/d_element.h>
#include <plugins_management/plugin/d_plugins_manager.h>

#include <QPair>
#include <QStringList>
#include <QUuid>

class DAbstractPlugin;

namespace StationTest {

/*!
 * The real plug-in manager on its thread, driven as the main program
 * drives it: requests go through its queued slots, answers come back as
 * its signals, recorded in log() under "loaded", "created", "deleted",
 * "allDeleted" and "built" (the factory's instance descriptions). Once an
 * instance is deleted, its "created" and "built" entries keep only its id.
 */
class ManagerBench
{
public:
    ManagerBench();

    DPluginsManager *manager() const { return m_manager; }
    SignalLog &log() { return m_log; }

    //! Loads the plug-ins of \a paths with \a configuration and answers the reported count (-1: no answer).
    int load(const QStringList &paths, const pConfigObject &configuration = pConfigObject::create());
    /*!
     * Copies \a files into the plug-in folder \a folder, made when missing,
     * and loads that folder as load() does; -1 when a copy failed.
     */
    int loadCopies(const QStringList &files, const QString &folder,
                   const pConfigObject &configuration = pConfigObject::create());
    //! Asks for an instance and answers the manager's (element, doneOk); an empty element without answer.
    QPair<pDElement, bool> create(const QUuid &pluginId, const QUuid &objectId);
    //! The instance the factory made for \a objectId, taken from its description.
    DAbstractPlugin *instanceOf(const QUuid &objectId) const;
    //! Asks for the deletion of \a objectId; the answer is "deleted".
    void remove(const QUuid &objectId);

private:
    DPluginsManager *m_manager = nullptr;
    SignalLog m_log;
    bool m_watchingFactory = false;
};

} // namespace StationTest
