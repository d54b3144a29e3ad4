#pragma once

#include <plugins_management/pluginframework_global.h>

class QObject;

/*!
 * \file
 * Where the endpoints of the bus find the relay that carries their messages.
 *
 * The relay is the plug-in manager: an object that implements IMessenger as
 * its Qt slot sltReceiveMessage() and signal sigSendMessage(), lives on a
 * thread of its own, hands every message it takes to the messengers it is
 * for (d_bus_routes.h) and re-emits it on its signal for those who watch
 * the whole bus.
 * It makes itself known here when it is created and withdraws when it
 * goes; endpoints ask for it when they connect.
 */

/*!
 * Makes \a relay the object that endpoints connect to, replacing the one
 * known before; null withdraws it. Only a QObject that implements IMessenger
 * can be connected to. May be called from any thread.
 */
PLUGINFRAMEWORK_EXPORT void setPluginsManagerToConnect(QObject *relay);

//! Withdraws \a relay when it is the one known; another one stays.
PLUGINFRAMEWORK_EXPORT void withdrawPluginsManagerToConnect(QObject *relay);

/*!
 * The plug-in manager, to connect to its signal and slot, or null.
 *
 * With no manager it logs the critical line "ERROR: Failure to get the
 * plugin manager interface"; with an object that does not implement
 * IMessenger, "ERROR: Failure to get the plugin manager instance".
 */
PLUGINFRAMEWORK_EXPORT QObject *getPluginsManagerToConnect();
