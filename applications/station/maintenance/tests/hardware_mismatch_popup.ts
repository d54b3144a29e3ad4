<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The mismatch popup's texts, so that a test reads them as the station shows them. -->
<TS version="2.1" language="en_GB">
<context>
    <name></name>
    <message id="HardwareMismatchPopup_title">
        <source>The connected hardware does not match the configuration.</source>
        <translation>The connected hardware does not match the configuration.</translation>
    </message>
    <message id="HardwareMismatchPopup_expected">
        <source>Expected: %1</source>
        <translation>Expected: %1</translation>
    </message>
    <message id="HardwareMismatchPopup_detected">
        <source>Detected: %1</source>
        <translation>Detected: %1</translation>
    </message>
    <message id="HardwareMismatchPopup_source">
        <source>Source: %1</source>
        <translation>Source: %1</translation>
    </message>
    <message id="HardwareMismatchPopup_open_config">
        <source>Open configuration</source>
        <translation>Open configuration</translation>
    </message>
    <message id="HardwareMismatchPopup_ignore">
        <source>Ignore</source>
        <translation>Ignore</translation>
    </message>
</context>
</TS>
