<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- A few page titles, so that a test sees the titles looked up by their ids. -->
<TS version="2.1" language="en_GB">
<context>
    <name></name>
    <message id="TilesPage_Results">
        <source>Results</source>
        <translation>Results</translation>
    </message>
    <message id="ConfigurationPage_Printers">
        <source>Printers</source>
        <translation>Printers</translation>
    </message>
    <message id="MaintenancePage_Device_test">
        <source>Device test</source>
        <translation>Device test</translation>
    </message>
</context>
</TS>
