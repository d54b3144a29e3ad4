<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The display texts of the tool's lock state and of a result's abstract, as a language file gives them. -->
<TS version="2.1" language="en_GB">
<context>
    <name></name>
    <message id="DCmdTightening_Locked">
        <source>locked</source>
        <translation>locked</translation>
    </message>
    <message id="DCmdTightening_Unlocked">
        <source>unlocked</source>
        <translation>unlocked</translation>
    </message>
    <message id="DCmdTightening_Fastening">
        <source>fastening</source>
        <translation>fastening</translation>
    </message>
    <message id="DCmdTightening_Loosening">
        <source>loosening</source>
        <translation>loosening</translation>
    </message>
    <message id="DCmdStart_Tool_not_ready">
        <source>Tool not ready</source>
        <translation>Tool not ready</translation>
    </message>
    <message id="DCmdStart_Tool_not_ready__1">
        <source>Tool not ready: %1</source>
        <translation>Tool not ready: %1</translation>
    </message>
    <message id="DCmdStart_Prog___1__C___2Nm__A___3_">
        <source>Prog: %1 / C: %2Nm / A: %3°</source>
        <translation>Prog: %1 / C: %2Nm / A: %3°</translation>
    </message>
</context>
</TS>
