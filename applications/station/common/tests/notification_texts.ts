<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The status texts of the folder notification items, so that a test reads them with their placeholders filled. -->
<TS version="2.1" language="en_GB">
<context>
    <name></name>
    <message id="Folder_Connecting_to_server__1">
        <source>Connecting to server %1</source>
        <translation>Connecting to server %1</translation>
    </message>
    <message id="Folder_Server__1_not_responding__retry_in__2s">
        <source>Server %1 not responding, retry in %2 s</source>
        <translation>Server %1 not responding, retry in %2 s</translation>
    </message>
    <message id="Folder_Server__1_responded__mounting">
        <source>Server %1 responded, mounting</source>
        <translation>Server %1 responded, mounting</translation>
    </message>
    <message id="Folder_Mounting__1__attempt__2___3">
        <source>Mounting %1, attempt %2 of %3</source>
        <translation>Mounting %1, attempt %2 of %3</translation>
    </message>
    <message id="Folder_Connected">
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
</context>
</TS>
