<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The report screen's id-based texts, in English, for the report tests. -->
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="ERROR_No_file_found_with_this_reference">
        <source>No file found with this reference: %1</source>
        <translation>No file found with this reference: %1</translation>
    </message>
    <message id="SelectReportPanel_Invalid_report_file">
        <source>Invalid report file</source>
        <translation>Invalid report file</translation>
    </message>
    <message id="ConfigurationTemplates_Error_printing_report_not_possible">
        <source>Printing the report is not possible</source>
        <translation>Printing the report is not possible</translation>
    </message>
    <message id="ReportWorker_report_waiting_at_printer">
        <source>The report is waiting at printer @1</source>
        <translation>The report is waiting at printer @1</translation>
    </message>
</context>
</TS>
