<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The column titles of the certificate lists, as the language files give them. -->
<TS version="2.1" language="en_GB">
<context>
    <name></name>
    <message id="ServiceItem_Cert_File">
        <source>File</source>
        <translation>File</translation>
    </message>
    <message id="ServiceItem_Cert_Expiration">
        <source>Expires on</source>
        <translation>Expires on</translation>
    </message>
    <message id="ServiceItem_Cert_Fingerprint">
        <source>SHA-256 fingerprint</source>
        <translation>SHA-256 fingerprint</translation>
    </message>
</context>
</TS>
