<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Id-based texts the tests switch to when they select the language fr_BE. -->
<TS version="2.1" language="fr_BE">
<context>
    <name></name>
    <message id="Test_Hello">
        <source>Hello</source>
        <translation>Bonjour</translation>
    </message>
    <message id="DAppData_Assembly">
        <source>Assembly</source>
        <translation>Vissage</translation>
    </message>
    <message id="SequenceEditor_Active">
        <source>Active</source>
        <translation>Actif</translation>
    </message>
</context>
</TS>
