<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The user texts of the TCP client's connection test, as the language files give them. -->
<TS version="2.1" language="en_GB">
<context>
    <name></name>
    <message id="TcpClient_TCP_Success">
        <source>%1%2:%3 answers over TCP</source>
        <translation>%1%2:%3 answers over TCP</translation>
    </message>
    <message id="TcpClient_Connection_Failed">
        <source>Cannot connect to %1%2:%3: %4</source>
        <translation>Cannot connect to %1%2:%3: %4</translation>
    </message>
    <message id="TcpClient_TLS_Success">
        <source>%1%2:%3 answers over TLS</source>
        <translation>%1%2:%3 answers over TLS</translation>
    </message>
    <message id="TcpClient_mTLS_Validated">
        <source>, client certificate accepted</source>
        <translation>, client certificate accepted</translation>
    </message>
    <message id="TcpClient_mTLS_Rejected">
        <source>%1%2:%3 refused the client certificate</source>
        <translation>%1%2:%3 refused the client certificate</translation>
    </message>
    <message id="TcpClient_TLS_Cert_Failed">
        <source>The certificate of %1%2:%3 is not trusted:
%4</source>
        <translation>The certificate of %1%2:%3 is not trusted:
%4</translation>
    </message>
    <message id="TcpClient_TLS_Connection_Failed">
        <source>TLS connection to %1%2:%3 failed: %4</source>
        <translation>TLS connection to %1%2:%3 failed: %4</translation>
    </message>
    <message id="TcpClient_TLS_Config_Error">
        <source>No TLS configuration could be made for the test</source>
        <translation>No TLS configuration could be made for the test</translation>
    </message>
    <message id="TcpClient_mTLS_P12_Missing">
        <source>Mutual TLS needs a client certificate package</source>
        <translation>Mutual TLS needs a client certificate package</translation>
    </message>
    <message id="TcpClient_mTLS_Config_Error">
        <source>The client certificate package cannot be used: %1</source>
        <translation>The client certificate package cannot be used: %1</translation>
    </message>
</context>
</TS>
