#pragma once

#include <utilities/utilslib_global.h>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QObject;

/*!
 * \file
 * Small helpers on value maps, list keys and signals.
 *
 * The functions hold no state, take no locks and never throw. The map
 * functions change the map passed by reference, which the caller must not
 * share with another thread during the call.
 *
 * A list key is a list of texts joined by the key separator "¤" (U+00A4,
 * the currency sign).
 */

/*!
 * The CRC-16 of ISO 3309 over all bytes of \a data, as qChecksum() computes
 * it: checksum("123456789") is 0x906E and the empty array gives 0. Media
 * files and scrambled passwords are recognised by it, so it must never change.
 */
UTILSLIB_EXPORT quint16 checksum(const QByteArray &data);

/*!
 * The strings of \a elements joined by the key separator: a list of texts
 * gives "x¤y", a text itself. A value that is no list gives its text (5
 * gives "5"); a value without any text, such as a map, gives the empty
 * string and a critical line.
 */
UTILSLIB_EXPORT QString joinToKey(const QVariant &elements);

/*!
 * A QStringList variant of \a key split at every key separator, empty parts
 * kept: "x¤¤y" gives x, "" and y, the empty text one empty element. It
 * undoes joinToKey() for a list of at least one text without separator.
 */
UTILSLIB_EXPORT QVariant splitFromKey(const QString &key);

/*!
 * Inserts \a value into \a map under \a key and returns a copy of the map.
 * With \a replace an existing value is replaced. Without it existing values
 * are never touched: the value goes under the first of key, key1, key2, …
 * that the map lacks, so {a: 1} gets {a: 1, a1: 2}.
 */
UTILSLIB_EXPORT QVariantMap addToMap(
    QMap<QString, QVariant> &map, const QString &key, const QVariant &value, bool replace);

/*!
 * Adds each entry of \a defaults whose key \a map lacks and returns a copy
 * of the map. Only top-level keys count: a nested map present in both stays
 * as \a map has it.
 */
UTILSLIB_EXPORT QVariantMap setDefaultToMap(QMap<QString, QVariant> &map, const QMap<QString, QVariant> &defaults);

/*!
 * addToMap() of every entry of \a other, in key order, with \a replace, and
 * a copy of the map. Values are not merged into each other: nested maps and
 * lists are single values. Merging {b: 3, c: 4} into {a: 1, b: 2} gives
 * {a: 1, b: 3, c: 4} with \a replace and {a: 1, b: 2, b1: 3, c: 4} without.
 */
UTILSLIB_EXPORT QVariantMap mergeMap(QMap<QString, QVariant> &map, const QMap<QString, QVariant> &other, bool replace);

/*!
 * Serves the events of the calling thread in a local event loop until the
 * \a signal of \a sender arrives or \a timeoutMs pass (a negative time-out
 * counts as 0), and returns whether the signal came first.
 *
 * Signal and slot are given in the text form of Qt's SIGNAL() and SLOT()
 * macros. Whatever the outcome, the \a slot of \a receiver is called once
 * when the wait ends (it is connected to the local loop's destroyed()).
 * Connection failures are reported by Qt's own warnings and do not end the
 * wait early; without a usable signal only the time-out ends it.
 *
 * \code
 * waitForEvent(socket, SIGNAL(connected()), this, SLOT(onWaitEnded()), 3000);
 * \endcode
 *
 * The calling thread must have an event dispatcher.
 */
UTILSLIB_EXPORT bool waitForEvent(
    const QObject *sender, const QString &signal, const QObject *receiver, const QString &slot, int timeoutMs);
