<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- A language that names one size unit only. -->
<TS version="2.1" language="en_GB">
<context>
    <name></name>
    <message id="BeMaintenanceStorage_B_kB_MB_GB_TB">
        <source>B;kB;MB;GB;TB</source>
        <translation>bytes</translation>
    </message>
</context>
</TS>
