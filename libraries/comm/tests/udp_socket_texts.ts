<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The port probe's texts as a language file gives them, for the tests. -->
<TS version="2.1" language="en_GB">
<context>
    <name></name>
    <message id="UdpSocket_Configured_Port">
        <source>%1UDP port %3 can be bound on %2</source>
        <translation>%1UDP port %3 can be bound on %2</translation>
    </message>
    <message id="UdpSocket_Configured_Auto_Port">
        <source>%1UDP port %2 chosen by the system can be bound</source>
        <translation>%1UDP port %2 chosen by the system can be bound</translation>
    </message>
    <message id="UdpSocket_Binding_Failed">
        <source>%1UDP port %2 cannot be bound: %3</source>
        <translation>%1UDP port %2 cannot be bound: %3</translation>
    </message>
</context>
</TS>
