<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="en_GB">
<context>
    <name></name>
    <message id="ConfigurationBarcode_Enter_exemple_value_to_test">
        <source>Enter exemple value to test</source>
        <translation>Enter an example value to test</translation>
    </message>
    <message id="ConfigurationPrinter_Printers_settings">
        <source>Printers settings</source>
        <translation>Printer settings</translation>
    </message>
    <message id="ConfigurationRavikParameters_Mechanical">
        <source>Mecanical</source>
        <translation>Mechanical</translation>
    </message>
    <message id="ConfigurationUsers_Users_settings">
        <source>Users settings</source>
        <translation>User settings</translation>
    </message>
    <message id="MaintenanceSystemUpdate_HALVO_Corvel_informations">
        <source>HALVO Corvel informations</source>
        <translation>HALVO Corvel information</translation>
    </message>
    <message id="ProfilesEdition_Distant">
        <source>Distant</source>
        <translation>Remote</translation>
    </message>
    <message id="ProfilesEdition_halvo_ip">
        <source>Halvo Corvel Ip Adress</source>
        <translation>Halvo Corvel IP address</translation>
    </message>
</context>
</TS>
