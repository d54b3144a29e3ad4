<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The texts of the JSON file helper, so that a test reads them with their placeholders filled. -->
<TS version="2.1" language="en_GB">
<context>
    <name></name>
    <message id="JsonFile_empty_name">
        <source>No file name given</source>
        <translation>No file name given</translation>
    </message>
    <message id="JsonFile_cannot_convert___1__to_JSON_document">
        <source>Cannot convert %1 to a JSON document</source>
        <translation>Cannot convert %1 to a JSON document</translation>
    </message>
    <message id="JsonFile_empty_data">
        <source>Nothing to write</source>
        <translation>Nothing to write</translation>
    </message>
    <message id="JsonFile_cannot_open_file___1__for_writing___2">
        <source>Cannot open the file %1 for writing: %2</source>
        <translation>Cannot open the file %1 for writing: %2</translation>
    </message>
    <message id="JsonFile_cannot_open_file___1__for_reading___2">
        <source>Cannot open the file %1 for reading: %2</source>
        <translation>Cannot open the file %1 for reading: %2</translation>
    </message>
    <message id="JsonFile_cannot_write_file___1___2">
        <source>Cannot write the file %1: %2</source>
        <translation>Cannot write the file %1: %2</translation>
    </message>
    <message id="JsonFile_invalid_JSON_file___1__at_offset__2">
        <source>Invalid JSON file: %1 at offset %2</source>
        <translation>Invalid JSON file: %1 at offset %2</translation>
    </message>
</context>
</TS>
