<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The user texts of the TCP server's port probe, as the language files give them. -->
<TS version="2.1" language="en_GB">
<context>
    <name></name>
    <message id="TcpServer_Port_Available">
        <source>%1 %2 is available</source>
        <translation>%1 %2 is available</translation>
    </message>
    <message id="TcpServer_Cannot_Listen">
        <source>Cannot listen on %1 %2: %3</source>
        <translation>Cannot listen on %1 %2: %3</translation>
    </message>
</context>
</TS>
