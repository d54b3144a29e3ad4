/*
 * Turns the camera's text answers into maps for the caller. Both parsers check the prefix and the
 * size first, then read fixed-width fields through the same strict hexadecimal reader. Bad input
 * never throws: a result answer becomes a "NOK" reading, a status answer a map holding only an
 * error text.
 */
#include "baumer_camera_readers.h"

#include <utilities/logging/d_utilities_log.h>

namespace BaumerCameraTool {

// Keyed by the code as text, so the leading zeros count: "85" would not match "0085".
const QMap<QString, QString> c_modeNames {
    { QStringLiteral("0029"), QStringLiteral("Paramétrage") },
    { QStringLiteral("0085"), QStringLiteral("Activé (Run)") },
    { QStringLiteral("0089"), QStringLiteral("Test") },
};

namespace {

const QString c_error = QStringLiteral("error");

/*!
 * \a digits read as four hexadecimal digits; false for anything else, a
 * sign, blanks or a "0x" included, which a plain base-16 conversion would
 * take (a negative length would then take the whole rest of the answer).
 */
bool readHex(const QString &digits, int &value)
{
    if (digits.size() != 4)
        return false;
    for (const QChar c : digits) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    bool ok = false;
    value = digits.toInt(&ok, 16);
    return ok;
}

// Shares "NOK" with a genuine 'F' verdict but has no "eventCountNo", which a parsed reading always
// carries.
QVariantMap failedReading()
{
    return { { QStringLiteral("resultat"), QStringLiteral("NOK") },
        // The character code of 'F', not the character: two characters as text, so never a judgement.
        { QStringLiteral("resultat_char"), 70 },
        { QStringLiteral("raw_data"), QStringLiteral("ERROR: invalid camera return data") } };
}

} // namespace

QVariantMap parseResultResponse(const QString &answer)
{
    if (!answer.startsWith(QLatin1String("RD")) || answer.size() <= 5) {
        D_STATIC_LOG(debug).noquote() << "Erreur: Réponse invalide -" << answer;
        return failedReading();
    }
    int length = 0;
    if (!readHex(answer.mid(2, 4), length)) {
        D_STATIC_LOG(debug).noquote() << "Erreur: Conversion de la longueur impossible";
        return failedReading();
    }
    // Data starts after the two-letter prefix and four length digits. A length of zero gives an
    // empty text and so a failed reading.
    const QString data = answer.mid(6, length);
    if (data.isEmpty()) {
        D_STATIC_LOG(debug).noquote() << "Aucune donnée de résultat";
        return failedReading();
    }
    // The first 'P' or 'F' decides, and the counter may stand on either side of it. "RD0004P123"
    // gives OK with counter "123"; "RD000412 F" gives NOK with counter "12".
    int judgement = -1;
    for (int i = 0; i < data.size(); ++i) {
        if (data.at(i) == QLatin1Char('P') || data.at(i) == QLatin1Char('F')) {
            judgement = i;
            break;
        }
    }
    if (judgement < 0)
        return failedReading();
    QString counter = QStringLiteral("0");
    if (judgement > 0)
        counter = data.left(judgement).trimmed();
    else if (data.size() > 1)
        counter = data.mid(1).trimmed();
    const QChar verdict = data.at(judgement);
    return { { QStringLiteral("resultat"), verdict == QLatin1Char('P') ? QStringLiteral("OK") : QStringLiteral("NOK") },
        { QStringLiteral("resultat_char"), QString(verdict) }, { QStringLiteral("raw_data"), data },
        { QStringLiteral("eventCountNo"), counter } };
}

QVariantMap parseStatusResponse(const QString &answer)
{
    // Ten characters are the least that hold the prefix and both four-digit fields.
    if (!answer.startsWith(QLatin1String("RS")) || answer.size() <= 9)
        return { { c_error, QStringLiteral("invalid response") } };
    const QString code = answer.mid(2, 4);
    int task = 0;
    if (!readHex(answer.mid(6, 4), task))
        return { { c_error, QStringLiteral("invalid response format") } };
    // "RS00850003" gives the mode "Activé (Run)", task 3 and statut "0085". An unlisted code is no
    // error: it shows up inside the "Inconnu" text.
    return { { QStringLiteral("mode"), c_modeNames.value(code, QStringLiteral("Inconnu (%1)").arg(code)) },
        { QStringLiteral("task"), task }, { QStringLiteral("statut"), code } };
}

} // namespace BaumerCameraTool
