<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The Italian texts of Qt 6's dialogs that Qt 5's qtbase_it.qm lacks (texts Qt 6 added or
     reworded), and the few the window words its own way. Compiled by lrelease at build time. -->
<TS version="2.1" language="it_IT">
<context>
    <name>QMessageBox</name>
    <message>
        <source>Show Details...</source>
        <translation>Mostra dettagli</translation>
    </message>
    <message>
        <source>Hide Details...</source>
        <translation>Nascondi dettagli</translation>
    </message>
</context>
<context>
    <name>QPrintSettingsOutput</name>
    <message>
        <source>Double Sided Printing</source>
        <translation>Stampa fronte/retro</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Disattivata</translation>
    </message>
    <message>
        <source>Long side binding</source>
        <translation>Rilegatura sul lato lungo</translation>
    </message>
    <message>
        <source>Short side binding</source>
        <translation>Rilegatura sul lato corto</translation>
    </message>
</context>
<context>
    <name>QPrintPropertiesWidget</name>
    <message>
        <source>Advanced</source>
        <translation>Avanzate</translation>
    </message>
</context>
</TS>
