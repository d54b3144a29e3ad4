<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Id-based texts of the external-data messages, worded apart from the built-in ones so that a test can tell them apart. -->
<TS version="2.1" language="en_GB">
<context>
    <name></name>
    <message id="DCmdTightening_Extracted_data_contains_one_unmanaged_action">
        <source>Extracted data contains one unmanaged action: %1</source>
        <translation>Unknown action in the data: %1</translation>
    </message>
    <message id="DCmdTightening_Extracted_data_contains_unmanaged_actions">
        <source>Extracted data contains %1 unmanaged actions: %2</source>
        <translation>%1 unknown actions in the data: %2</translation>
    </message>
</context>
</TS>
