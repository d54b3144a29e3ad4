#pragma once

#include <sequencer/sequencerlib_global.h>

#include <QString>

/*!
 * The error codes of the sequencer library, for DErrorInfo records: SEQ
 * (opening sequences), SQR (the sequencer itself), MNT and MED (external
 * media), RES (results), RPT (reports) and TLS (tools).
 *
 * registerAll() puts every code into the process's DErrorRegistry with its
 * translated user text and its English log text. Codes without a user text
 * are for the log only and are never shown to the user.
 */
class SEQUENCERLIB_EXPORT SequencerErrors
{
public:
    SequencerErrors() = delete;

    static const QString SEQ_001;
    static const QString SEQ_002;
    static const QString SEQ_003;
    static const QString SEQ_004;
    static const QString SEQ_005;
    static const QString SEQ_006;
    static const QString SEQ_007;
    static const QString SEQ_008;
    static const QString SQR_001;
    static const QString SQR_002;
    static const QString SQR_003;
    static const QString SQR_004;
    static const QString SQR_005;
    static const QString SQR_010;
    static const QString SQR_011;
    static const QString SQR_012;
    static const QString MNT_001;
    static const QString MNT_002;
    static const QString MED_001;
    static const QString MED_002;
    static const QString MED_003;
    static const QString MED_004;
    static const QString MED_005;
    static const QString RES_001;
    static const QString RES_002;
    static const QString RES_003;
    static const QString RES_010;
    static const QString RES_011;
    static const QString RPT_001;
    static const QString RPT_010;
    static const QString TLS_001;
    static const QString TLS_002;
    static const QString TLS_003;

    /*!
     * Registers every code in one call. User texts are translated with the
     * language installed now; the registry keeps the first registration of
     * a code, so a later call changes nothing.
     */
    static void registerAll();
};
