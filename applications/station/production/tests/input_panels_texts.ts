<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The input panels' texts in their default English, so that the tests compare what an operator reads. -->
<TS version="2.1" language="en_GB">
<context>
    <name></name>
    <message id="UserInputPanel_Enter_a_value">
        <source>Enter a value</source>
        <translation>Enter a value</translation>
    </message>
    <message id="ValidationButton_OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="ButtonChoisePanel_Invalid_input">
        <source>Invalid input</source>
        <translation>Invalid input</translation>
    </message>
    <message id="LabelPrintPanel_Print_again">
        <source>Print again</source>
        <translation>Print again</translation>
    </message>
    <message id="LabelPrintPanel_Wait">
        <source>Wait</source>
        <translation>Wait</translation>
    </message>
</context>
</TS>
