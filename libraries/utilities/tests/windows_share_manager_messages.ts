<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name></name>
    <message id="WindowsShareManager_Mount_point__1___Permanent_error__2">
        <source>Mount point %1: permanent error %2</source>
        <translation>Mount point %1: permanent error %2</translation>
    </message>
    <message id="WindowsShareManager_Error_with_mount_point__1___2">
        <source>Error with mount point %1: %2</source>
        <translation>Error with mount point %1: %2</translation>
    </message>
    <message id="WindowsShareManager_Mount_point__1_mounted">
        <source>Mount point %1 mounted</source>
        <translation>Mount point %1 mounted</translation>
    </message>
</context>
</TS>
