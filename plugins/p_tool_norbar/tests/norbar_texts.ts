<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The Norbar tool's summary of a reading, with its place markers, for the listening tests. -->
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="DCmdStart_Prog___1__C___2Nm__A___3_">
        <source>P%1 %2Nm %3°</source>
        <translation>P%1 %2Nm %3°</translation>
    </message>
</context>
</TS>
