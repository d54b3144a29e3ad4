<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Id-based texts of the step's display fields, so that the tests see them translated. -->
<TS version="2.1" language="en_GB">
<context>
    <name></name>
    <message id="DCmdStart_Status">
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message id="DCmdStart_Prog_">
        <source>Prog.</source>
        <translation>Prog.</translation>
    </message>
    <message id="DCmdStart_Torque__Nm_">
        <source>Torque (Nm)</source>
        <translation>Torque (Nm)</translation>
    </message>
    <message id="DCmdStart_Angle____">
        <source>Angle (°)</source>
        <translation>Angle (°)</translation>
    </message>
    <message id="DCmdStart_Retries_remaining">
        <source>Retries remaining</source>
        <translation>Retries remaining</translation>
    </message>
    <message id="DCmdStart_Position">
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message id="DCmdStart_Bit_slot">
        <source>Bit slot</source>
        <translation>Bit slot</translation>
    </message>
    <message id="DCmdTightening_Locked">
        <source>locked</source>
        <translation>locked</translation>
    </message>
</context>
</TS>
