#include <sequencer/sequencer_errors.h>

#include <utilities/kernel/d_error_registry.h>

#include <QtGlobal>

#include <iterator>

const QString SequencerErrors::SEQ_001 = QStringLiteral("SEQ-001");
const QString SequencerErrors::SEQ_002 = QStringLiteral("SEQ-002");
const QString SequencerErrors::SEQ_003 = QStringLiteral("SEQ-003");
const QString SequencerErrors::SEQ_004 = QStringLiteral("SEQ-004");
const QString SequencerErrors::SEQ_005 = QStringLiteral("SEQ-005");
const QString SequencerErrors::SEQ_006 = QStringLiteral("SEQ-006");
const QString SequencerErrors::SEQ_007 = QStringLiteral("SEQ-007");
const QString SequencerErrors::SEQ_008 = QStringLiteral("SEQ-008");
const QString SequencerErrors::SQR_001 = QStringLiteral("SQR-001");
const QString SequencerErrors::SQR_002 = QStringLiteral("SQR-002");
const QString SequencerErrors::SQR_003 = QStringLiteral("SQR-003");
const QString SequencerErrors::SQR_004 = QStringLiteral("SQR-004");
const QString SequencerErrors::SQR_005 = QStringLiteral("SQR-005");
const QString SequencerErrors::SQR_010 = QStringLiteral("SQR-010");
const QString SequencerErrors::SQR_011 = QStringLiteral("SQR-011");
const QString SequencerErrors::SQR_012 = QStringLiteral("SQR-012");
const QString SequencerErrors::MNT_001 = QStringLiteral("MNT-001");
const QString SequencerErrors::MNT_002 = QStringLiteral("MNT-002");
const QString SequencerErrors::MED_001 = QStringLiteral("MED-001");
const QString SequencerErrors::MED_002 = QStringLiteral("MED-002");
const QString SequencerErrors::MED_003 = QStringLiteral("MED-003");
const QString SequencerErrors::MED_004 = QStringLiteral("MED-004");
const QString SequencerErrors::MED_005 = QStringLiteral("MED-005");
const QString SequencerErrors::RES_001 = QStringLiteral("RES-001");
const QString SequencerErrors::RES_002 = QStringLiteral("RES-002");
const QString SequencerErrors::RES_003 = QStringLiteral("RES-003");
const QString SequencerErrors::RES_010 = QStringLiteral("RES-010");
const QString SequencerErrors::RES_011 = QStringLiteral("RES-011");
const QString SequencerErrors::RPT_001 = QStringLiteral("RPT-001");
const QString SequencerErrors::RPT_010 = QStringLiteral("RPT-010");
const QString SequencerErrors::TLS_001 = QStringLiteral("TLS-001");
const QString SequencerErrors::TLS_002 = QStringLiteral("TLS-002");
const QString SequencerErrors::TLS_003 = QStringLiteral("TLS-003");

namespace {

struct Row
{
    const QString &code;
    // The translation identifier of the user text; null for log-only codes.
    const char *messageId;
    const char *logText;
    int level;
};

} // namespace

void SequencerErrors::registerAll()
{
    const Row rows[] = {
        //% "ERROR: the sequence file cannot be opened"
        { SEQ_001, QT_TRID_NOOP("Sequencer_ERROR_sequence_file_cannot_be_opened"), "Sequence zip file cannot be opened",
            1 },
        //% "ERROR: the sequence file holds no sequence definition"
        { SEQ_002, QT_TRID_NOOP("Sequencer_ERROR_sequence_json_not_found"),
            "Sequence definition not found in the archive", 1 },
        //% "ERROR: the sequence definition cannot be read"
        { SEQ_003, QT_TRID_NOOP("Sequencer_ERROR_sequence_json_parse_error"), "Sequence file format error (JSON parse)",
            1 },
        //% "ERROR: the sequence file cannot be unpacked"
        { SEQ_004, QT_TRID_NOOP("Sequencer_ERROR_sequence_unpack_failed"), "Sequence archive extraction failed", 1 },
        //% "ERROR: the sequence file is invalid"
        { SEQ_005, QT_TRID_NOOP("Sequencer_ERROR_the_sequence_file_is_invalid"),
            "Sequence file is invalid (parsing failed)", 1 },
        //% "ERROR: cannot load the sequence file"
        { SEQ_006, QT_TRID_NOOP("Sequencer_ERROR__Cannot_load_sequence_file"), "Cannot load sequence file", 1 },
        //% "ERROR: the sequence file was made by a newer version of the station"
        { SEQ_007, QT_TRID_NOOP("Sequencer_ERROR_sequence_format_too_recent"),
            "Sequence file format newer than this Halvo supports", 1 },
        //% "Error: the label of step @1 cannot be read"
        { SEQ_008, QT_TRID_NOOP("Sequencer_Error_label_of_step_cannot_be_read"),
            "Label step without a readable label description", 1 },
        //% "ERROR: the sequencer is not available"
        { SQR_001, QT_TRID_NOOP("Sequencer_ERROR_sequencer_not_available"), "Sequencer not available", 0 },
        //% "ERROR: the sequence could not be started"
        { SQR_002, QT_TRID_NOOP("Sequencer_ERROR_sequence_init_failed"), "Sequence initialization failed", 1 },
        //% "ERROR: the steps of the sequence could not be loaded"
        { SQR_003, QT_TRID_NOOP("Sequencer_ERROR_load_nodes_failed"), "Sequence nodes loading failed", 1 },
        { SQR_004, QT_TRID_NOOP("SelectSequencePanel_ERROR__Sequence_already_done"), "Sequence already done", 2 },
        //% "ERROR: a step of the sequence has no plug-in to run it"
        { SQR_005, QT_TRID_NOOP("Sequencer_ERROR_plugin_assignment_failed"), "Plugin assignment failed", 1 },
        { SQR_010, nullptr, "Null sequence pointer", 0 },
        { SQR_011, nullptr, "Messenger not available", 0 },
        { SQR_012, nullptr, "Signal connection failure", 0 },
        //% "ERROR: an external folder of the sequence cannot be reached"
        { MNT_001, QT_TRID_NOOP("Sequencer_ERROR_external_folder_not_reachable"), "External folder not reachable", 1 },
        { MNT_002, nullptr, "Network configuration unavailable", 0 },
        //% "ERROR: a media file of the sequence cannot be reached"
        { MED_001, QT_TRID_NOOP("Sequencer_ERROR_external_file_not_reachable"), "External media file not reachable",
            1 },
        //% "ERROR: cannot open the PDF file"
        { MED_002, QT_TRID_NOOP("Sequencer_ERROR_cannot_open_pdf"), "Cannot open PDF file", 1 },
        //% "ERROR: a PDF page could not be shown"
        { MED_003, QT_TRID_NOOP("Sequencer_ERROR_pdf_page_conversion_failed"), "PDF page to image conversion failed",
            2 },
        { MED_004, nullptr, "Media file copy failed", 1 },
        { MED_005, nullptr, "Destination directory missing", 0 },
        //% "The results file is not available yet (synchronisation under way)"
        { RES_001, QT_TRID_NOOP("Sequencer_Results_file_unavailable"), "Results file unavailable (sync timeout)", 0 },
        { RES_002, nullptr, "Pending file sync issue", 0 },
        //% "ERROR: a completed run cannot be overwritten"
        { RES_003, QT_TRID_NOOP("Sequencer_ERROR_cannot_overwrite_completed"), "Cannot overwrite completed sequence",
            1 },
        { RES_010, nullptr, "Database load failed", 0 },
        { RES_011, nullptr, "Pending file removal failed", 0 },
        //% "Failure to build the PDF report"
        { RPT_001, QT_TRID_NOOP("Sequencer_Failure_to_build_PDF_report"), "Failure to build PDF report", 2 },
        { RPT_010, nullptr, "Report template not found", 0 },
        //% "ERROR: a tool of the sequence is not available"
        { TLS_001, QT_TRID_NOOP("Sequencer_ERROR_tool_not_available"), "Sequence tool not available", 1 },
        //% "ERROR: the validity of a tool of the sequence has expired"
        { TLS_002, QT_TRID_NOOP("Sequencer_ERROR_tool_expired"), "Sequence tool validity expired", 2 },
        //% "Error: step @1 does not have a main tool"
        { TLS_003, QT_TRID_NOOP("Sequencer_Error__step___1__does_not_have_a_main_tool"),
            "Step does not have a main tool", 1 },
    };

    QVector<DErrorDef> definitions;
    definitions.reserve(int(std::size(rows)));
    for (const Row &row : rows) {
        definitions.append(DErrorDef { row.code, row.messageId ? qtTrId(row.messageId) : QString(),
            QString::fromLatin1(row.logText), row.level });
    }
    DErrorRegistry::instance().registerErrors(definitions);
}
