#pragma once

#include <QString>

#include <functional>

/*!
 * Turns a network address "host/share[/…]" into the local path where that
 * share is mounted, with a trailing "/"; sets \a ok to false (and returns an
 * empty text) when the share is not mounted. External media of a sequence
 * are read through it.
 *
 * The station's configuration provides the real resolver; an empty
 * resolver means that no configuration is available.
 */
using ShareResolver = std::function<QString(const QString &address, bool &ok)>;
