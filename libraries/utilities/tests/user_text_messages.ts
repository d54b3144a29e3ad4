<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Id-based texts of the user-text test: values in their places, in another order, or one short. -->
<TS version="2.1" language="fr_FR">
<context>
    <name></name>
    <message id="Test_File__1_on__2">
        <source>File %1 on %2</source>
        <translation>Fichier %1 sur %2</translation>
    </message>
    <message id="Test_Swapped__1__2">
        <source>%1 then %2</source>
        <translation>%2 puis %1</translation>
    </message>
    <message id="Test_One_place">
        <source>Port %1 is busy</source>
        <translation>Le port %1 est occupé</translation>
    </message>
</context>
</TS>
