<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The update logs popup's English texts, so that a test reads them as the station shows them. -->
<TS version="2.1" language="en_GB">
<context>
    <name></name>
    <message id="UpdateLogsPopup__1_lines">
        <source>%1 lines</source>
        <translation>%1 lines</translation>
    </message>
    <message id="UpdateLogsPopup_Filter">
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message id="UpdateLogsPopup_Log_file">
        <source>Log file</source>
        <translation>Log file</translation>
    </message>
</context>
</TS>
