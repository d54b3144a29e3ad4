<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The storage page's size units, so that a test reads sizes as the station shows them. -->
<TS version="2.1" language="en_GB">
<context>
    <name></name>
    <message id="BeMaintenanceStorage_B_kB_MB_GB_TB">
        <source>B;kB;MB;GB;TB</source>
        <translation>B;kB;MB;GB;TB</translation>
    </message>
    <message id="BeMaintenanceStorage_Start_treatment_of___1">
        <source>Start treatment of %1</source>
        <translation>Start of %1</translation>
    </message>
</context>
</TS>
