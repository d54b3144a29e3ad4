#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>

/*!
 * \file
 * The readers of the VeriSens sensor's answers. Both are pure: they keep no
 * state but the table of mode names.
 */
namespace BaumerCameraTool {

//! The sensor's mode codes and their names.
extern const QMap<QString, QString> c_modeNames;

/*!
 * Reads a result answer "RD<length><data>": four hexadecimal digits give
 * the length of the data field, whose first 'P' (pass) or 'F' (fail) is the
 * judgement and whose rest, trimmed, the counter (the text before the
 * judgement, or after it when it comes first; "0" when there is none).
 *
 * A reading holds "resultat" ("OK" or "NOK"), "resultat_char" ('P' or 'F'),
 * "raw_data" (the data field) and "eventCountNo" (the counter, a text). An
 * unreadable answer gives the failed reading {"resultat": "NOK",
 * "resultat_char": 70, "raw_data": "ERROR: invalid camera return data"},
 * whose "resultat_char" is no judgement character; a wrong prefix, a short
 * answer, an unreadable length and an empty data field are logged at debug
 * level.
 */
QVariantMap parseResultResponse(const QString &answer);

/*!
 * Reads a status answer "RS<mode code><task>": {"mode": the mode's name
 * ("Inconnu (<code>)" for a code not in c_modeNames), "task": the active
 * task (four hexadecimal digits), "statut": the mode code}. An answer that
 * is not "RS" with at least ten characters gives {"error": "invalid
 * response"}, an unreadable task {"error": "invalid response format"}.
 */
QVariantMap parseStatusResponse(const QString &answer);

} // namespace BaumerCameraTool
