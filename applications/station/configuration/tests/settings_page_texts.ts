<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The settings pages' texts as a language file gives them, for the tests. -->
<TS version="2.1" language="en_GB">
<context>
    <name></name>
    <message id="ConfigurationBarcode_Mask">
        <source>Mask</source>
        <translation>Mask</translation>
    </message>
    <message id="ConfigurationBarcode_RegEx">
        <source>RegEx</source>
        <translation>RegEx</translation>
    </message>
    <message id="ConfigurationBarcode_Output_">
        <source>Output:</source>
        <translation>Output:</translation>
    </message>
    <message id="ConfigurationBarcode_No_match">
        <source>No match</source>
        <translation>No match</translation>
    </message>
</context>
</TS>
