<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The French of the drawing's own node titles, so that its tests read what a French operator reads. -->
<TS version="2.1" language="fr_FR">
<context>
    <name></name>
    <message id="Sequence_End">
        <source>End</source>
        <translation>Fin</translation>
    </message>
    <message id="Sequence_Start">
        <source>Start</source>
        <translation>Début</translation>
    </message>
</context>
</TS>
