<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AddNetworkDialog</name>
    <message>
        <location filename="../add_network_dialog.cpp" line="199"/>
        <source>Select comport:</source>
        <translation>Schnittstelle wählen:</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="200"/>
        <source>Refresh Communication port list...</source>
        <translation>Liste der Schnittstellen aktualisieren...</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="201"/>
        <source>Timeout time:</source>
        <translation>Antwortzeit:</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="202"/>
        <location filename="../add_network_dialog.cpp" line="204"/>
        <source>msec</source>
        <translation>ms</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="203"/>
        <source>Cycle time:</source>
        <translation>Zykluszeit:</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="205"/>
        <source>Scan full address range</source>
        <translation>Gesamten Adressbereich absuchen</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="206"/>
        <source>End an answer at its last byte</source>
        <translation>Antwort mit ihrem letzten Byte beenden</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="208"/>
        <source>Take an answer as complete when its check byte arrives, instead of waiting for the cycle time</source>
        <translation>Eine Antwort gilt als vollständig, sobald ihr Prüfbyte eintrifft, statt die Zykluszeit abzuwarten</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="209"/>
        <source>Special detect mode On</source>
        <translation>Erweiterte Suche ein</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="210"/>
        <source>Start address:</source>
        <translation>Startadresse:</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="211"/>
        <source>End address:</source>
        <translation>Endadresse:</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="212"/>
        <source>Max Retry Count:</source>
        <translation>Max. Wiederholungen:</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="213"/>
        <source>Only first detect</source>
        <translation>Nur erstes Gerät suchen</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="214"/>
        <source>Save settings as default</source>
        <translation>Einstellungen als Vorgabe speichern</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="215"/>
        <source>Clear default settings</source>
        <translation>Vorgaben zurücksetzen</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="216"/>
        <source>Automatic port list update</source>
        <translation>Schnittstellenliste automatisch aktualisieren</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="218"/>
        <source>Automatically updated list of communication ports if the new modem is connected / disconnected</source>
        <translation>Die Liste der Schnittstellen wird aktualisiert, wenn ein Modem angeschlossen oder entfernt wird</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="219"/>
        <source>Show only compatible</source>
        <translation>Nur kompatible zeigen</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="220"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="221"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="241"/>
        <source>Add networks...</source>
        <translation>Netzwerk hinzufügen...</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="242"/>
        <source>Node settings</source>
        <translation>Netzwerkeinstellungen</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="277"/>
        <location filename="../add_network_dialog.cpp" line="286"/>
        <source>Demo line (simulated instruments)</source>
        <translation>Demoleitung (simulierte Geräte)</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="290"/>
        <source> - used by a network</source>
        <translation> - von einem Netzwerk benutzt</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="292"/>
        <source> - used by another program</source>
        <translation> - von einem anderen Programm benutzt</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="328"/>
        <source>HART-IP %1:%2 (%3)</source>
        <translation>HART-IP %1:%2 (%3)</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="328"/>
        <source>TCP</source>
        <translation>TCP</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="328"/>
        <source>UDP</source>
        <translation>UDP</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="331"/>
        <source>HART-IP...</source>
        <translation>HART-IP...</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="332"/>
        <source>A line to a HART-IP device, multiplexer or gateway (host and port)</source>
        <translation>Eine Leitung zu einem HART-IP-Gerät, Multiplexer oder Gateway (Host und Port)</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="470"/>
        <source>The modem (port) it is used up to now has been removed, it can not be found!<byte value="xd"/>
Please select an other one from the list!</source>
        <translation>Das bisher benutzte Modem (die Schnittstelle) wurde entfernt und ist nicht mehr zu finden!<byte value="xd"/>
Bitte wählen Sie ein anderes aus der Liste!</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="472"/>
        <source>You want to select the first available port?</source>
        <translation>Die erste freie Schnittstelle wählen?</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="495"/>
        <source>New modem connected!<byte value="xd"/>
Do you want to update the list of communication ports?</source>
        <translation>Neues Modem angeschlossen!<byte value="xd"/>
Die Liste der Schnittstellen aktualisieren?</translation>
    </message>
    <message>
        <source>A simulated line with several instruments, to try the program without hardware</source>
        <translation type="vanished">Eine simulierte Leitung mit mehreren Geräten, um das Programm ohne Hardware zu erproben</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="542"/>
        <location filename="../screenshots.cpp" line="91"/>
        <source>&lt;&lt; Less</source>
        <translation>&lt;&lt; Weniger</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="542"/>
        <source>More &gt;&gt;</source>
        <translation>Mehr &gt;&gt;</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="569"/>
        <source>The selected com port (%1) already in use!</source>
        <translation>Die gewählte Schnittstelle (%1) wird bereits benutzt!</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="570"/>
        <source>The selected com port (%1) already in use, this port use by another program!</source>
        <translation>Die gewählte Schnittstelle (%1) wird bereits benutzt, ein anderes Programm verwendet sie!</translation>
    </message>
    <message>
        <location filename="../add_network_dialog.cpp" line="572"/>
        <source>Choose another port?</source>
        <translation>Eine andere Schnittstelle wählen?</translation>
    </message>
</context>
<context>
    <name>DeviceTableModel</name>
    <message>
        <location filename="../device_table_model.cpp" line="81"/>
        <source>No.</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <location filename="../device_table_model.cpp" line="82"/>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <location filename="../device_table_model.cpp" line="83"/>
        <source>Factory</source>
        <translation>Hersteller</translation>
    </message>
    <message>
        <location filename="../device_table_model.cpp" line="84"/>
        <source>Device type ID</source>
        <translation>Gerätetyp</translation>
    </message>
    <message>
        <location filename="../device_table_model.cpp" line="85"/>
        <source>Device ID</source>
        <translation>Geräte-ID</translation>
    </message>
    <message>
        <location filename="../device_table_model.cpp" line="86"/>
        <source>Tag</source>
        <translation>Tag</translation>
    </message>
    <message>
        <location filename="../device_table_model.cpp" line="87"/>
        <source>Descriptor</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <location filename="../device_table_model.cpp" line="88"/>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <location filename="../device_table_model.cpp" line="89"/>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
    <message>
        <location filename="../device_table_model.cpp" line="90"/>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <location filename="../device_table_model.cpp" line="91"/>
        <source>Time Stamp</source>
        <translation>Zeitstempel</translation>
    </message>
    <message>
        <location filename="../device_table_model.cpp" line="92"/>
        <source>TX count</source>
        <translation>TX-Zähler</translation>
    </message>
    <message>
        <location filename="../device_table_model.cpp" line="93"/>
        <source>RX count</source>
        <translation>RX-Zähler</translation>
    </message>
    <message>
        <location filename="../device_table_model.cpp" line="94"/>
        <source>Value</source>
        <translation>Messwert</translation>
    </message>
</context>
<context>
    <name>DeviceWaitingForm</name>
    <message>
        <location filename="../device_waiting_form.cpp" line="36"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location filename="../device_waiting_form.cpp" line="72"/>
        <source>The aborting in progress</source>
        <translation>Wird abgebrochen</translation>
    </message>
</context>
<context>
    <name>HartIpDialog</name>
    <message>
        <location filename="../hart_ip_dialog.cpp" line="15"/>
        <source>HART-IP line</source>
        <translation>HART-IP-Leitung</translation>
    </message>
    <message>
        <location filename="../hart_ip_dialog.cpp" line="18"/>
        <source>An IPv4 address, localhost or an IPv6 address</source>
        <translation>Eine IPv4-Adresse, localhost oder eine IPv6-Adresse</translation>
    </message>
    <message>
        <location filename="../hart_ip_dialog.cpp" line="24"/>
        <source>UDP</source>
        <translation>UDP</translation>
    </message>
    <message>
        <location filename="../hart_ip_dialog.cpp" line="25"/>
        <source>TCP</source>
        <translation>TCP</translation>
    </message>
    <message>
        <location filename="../hart_ip_dialog.cpp" line="32"/>
        <source>Host:</source>
        <translation>Host:</translation>
    </message>
    <message>
        <location filename="../hart_ip_dialog.cpp" line="33"/>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <location filename="../hart_ip_dialog.cpp" line="34"/>
        <source>Connection:</source>
        <translation>Verbindung:</translation>
    </message>
    <message>
        <location filename="../hart_ip_dialog.cpp" line="65"/>
        <source>&quot;%1&quot; is not an address a HART-IP line can use. Give an IPv4 address (such as 192.168.0.10), localhost or an IPv6 address; host names are not looked up.</source>
        <translation>&quot;%1&quot; ist keine Adresse, die eine HART-IP-Leitung verwenden kann. Geben Sie eine IPv4-Adresse (etwa 192.168.0.10), localhost oder eine IPv6-Adresse an; Hostnamen werden nicht aufgelöst.</translation>
    </message>
</context>
<context>
    <name>LogTableModel</name>
    <message>
        <location filename="../log_table_model.cpp" line="77"/>
        <source>Systime</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <location filename="../log_table_model.cpp" line="79"/>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <location filename="../log_table_model.cpp" line="79"/>
        <source>Class</source>
        <translation>Klasse</translation>
    </message>
    <message>
        <location filename="../log_table_model.cpp" line="81"/>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
</context>
<context>
    <name>LogWindow</name>
    <message>
        <location filename="../log_window.cpp" line="97"/>
        <source>System Log window</source>
        <translation>Systemprotokoll</translation>
    </message>
    <message>
        <location filename="../log_window.cpp" line="98"/>
        <source>Log window</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <location filename="../log_window.cpp" line="102"/>
        <source>Communication Log.</source>
        <translation>Kommunikationsprotokoll</translation>
    </message>
    <message>
        <location filename="../log_window.cpp" line="103"/>
        <source>Error Log.</source>
        <translation>Fehlerprotokoll</translation>
    </message>
    <message>
        <location filename="../log_window.cpp" line="104"/>
        <location filename="../log_window.cpp" line="109"/>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <location filename="../log_window.cpp" line="105"/>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <location filename="../log_window.cpp" line="106"/>
        <source>Select &amp;All</source>
        <translation>&amp;Alles auswählen</translation>
    </message>
    <message>
        <location filename="../log_window.cpp" line="107"/>
        <location filename="../log_window.cpp" line="166"/>
        <source>Save to file...</source>
        <translation>In Datei speichern...</translation>
    </message>
    <message>
        <location filename="../log_window.cpp" line="108"/>
        <location filename="../log_window.cpp" line="209"/>
        <source>Auto append to file</source>
        <translation>Laufend an Datei anhängen</translation>
    </message>
    <message>
        <location filename="../log_window.cpp" line="166"/>
        <location filename="../log_window.cpp" line="209"/>
        <source>Text file (*.txt)</source>
        <translation>Textdatei (*.txt)</translation>
    </message>
    <message>
        <location filename="../log_window.cpp" line="172"/>
        <location filename="../log_window.cpp" line="215"/>
        <source>The file already exists!<byte value="xd"/>
Overwrite?</source>
        <translation>Die Datei existiert bereits!<byte value="xd"/>
Überschreiben?</translation>
    </message>
    <message>
        <location filename="../log_window.cpp" line="182"/>
        <source>Save successful.</source>
        <translation>Erfolgreich gespeichert.</translation>
    </message>
    <message>
        <location filename="../log_window.cpp" line="185"/>
        <source>The log could not be saved to %1.<byte value="xd"/>
Check that the folder exists and can be written.</source>
        <translation>Das Protokoll konnte nicht in %1 gespeichert werden.<byte value="xd"/>
Prüfen Sie, ob der Ordner existiert und beschreibbar ist.</translation>
    </message>
    <message>
        <location filename="../log_window.cpp" line="199"/>
        <source>Continue saving the file was last used?<byte value="xd"/>
Last used file is: %1</source>
        <translation>In die zuletzt benutzte Datei weiterschreiben?<byte value="xd"/>
Zuletzt benutzte Datei: %1</translation>
    </message>
    <message>
        <location filename="../log_window.cpp" line="226"/>
        <source>Error!<byte value="xd"/>
Create or open the specified file failed!</source>
        <translation>Fehler!<byte value="xd"/>
Die angegebene Datei konnte nicht angelegt oder geöffnet werden!</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../main_window.cpp" line="128"/>
        <source>Update Communication Ports list is in progress...</source>
        <translation>Die Liste der Schnittstellen wird aktualisiert...</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="362"/>
        <source>Are you sure you want to delete all selected Node?</source>
        <translation>Alle ausgewählten Netzwerke wirklich löschen?</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="383"/>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="384"/>
        <source>&amp;Network</source>
        <translation>&amp;Netzwerk</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="385"/>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="386"/>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="387"/>
        <source>&amp;Setup</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="388"/>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="389"/>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="390"/>
        <source>Add Network</source>
        <translation>Netzwerk hinzufügen</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="391"/>
        <source>Del Network</source>
        <translation>Netzwerk löschen</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="392"/>
        <source>Del All Network</source>
        <translation>Alle Netzwerke löschen</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="393"/>
        <source>Detect start all node</source>
        <translation>Alle Netzwerke absuchen</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="394"/>
        <source>Detect all node</source>
        <translation>Alle Netzwerke absuchen</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="395"/>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="396"/>
        <source>System Log window</source>
        <translation>Systemprotokoll</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="397"/>
        <source>Node Log Window(s)</source>
        <translation>Netzwerkprotokolle</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="398"/>
        <source>Show All</source>
        <translation>Alle zeigen</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="399"/>
        <source>Hide All</source>
        <translation>Alle ausblenden</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="400"/>
        <source>Next window</source>
        <translation>Nächstes Fenster</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="401"/>
        <source>Previous window</source>
        <translation>Vorheriges Fenster</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="402"/>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="403"/>
        <source>About...</source>
        <translation>Über...</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="423"/>
        <source>Your settings cannot be kept: %1<byte value="xd"/>
The program runs with its default settings and will not save changes. Check that the folder exists and that you may write to it.</source>
        <translation>Ihre Einstellungen können nicht gespeichert werden: %1<byte value="xd"/>
Das Programm läuft mit den Vorgaben und speichert keine Änderungen. Prüfen Sie, ob der Ordner existiert und ob Sie darin schreiben dürfen.</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="546"/>
        <source>The maximum number of nodes: %1, you can not create more!</source>
        <translation>Höchstzahl der Netzwerke: %1, es können keine weiteren angelegt werden!</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="661"/>
        <source>Are you sure you want to delete %1 Node?</source>
        <translation>Netzwerk %1 wirklich löschen?</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="671"/>
        <source>Are you sure you want to delete all the Node?</source>
        <translation>Wirklich alle Netzwerke löschen?</translation>
    </message>
</context>
<context>
    <name>NodeListForm</name>
    <message>
        <location filename="../node_list_form.cpp" line="138"/>
        <source>Node %1[%2] - Device list...</source>
        <translation>Netzwerk %1[%2] - Geräteliste...</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="220"/>
        <source>Detect</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="221"/>
        <source>Search device</source>
        <translation>Geräte suchen</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="222"/>
        <source>Stop detect</source>
        <translation>Suche anhalten</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="223"/>
        <source>Node Settings</source>
        <translation>Netzwerkeinstellungen</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="224"/>
        <source>Polling</source>
        <translation>Abfrage</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="225"/>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="226"/>
        <source>Disconnect</source>
        <translation>Trennen</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="227"/>
        <source>Log Window On/Off</source>
        <translation>Protokoll ein/aus</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="228"/>
        <source>Clear Device counters</source>
        <translation>Gerätezähler löschen</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="229"/>
        <source>Clear all device counters</source>
        <translation>Alle Gerätezähler löschen</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="230"/>
        <source>Measuring window On</source>
        <translation>Messfenster ein</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="231"/>
        <source>All measuring window On</source>
        <translation>Alle Messfenster ein</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="232"/>
        <source>Close all measure window</source>
        <translation>Alle Messfenster schließen</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="233"/>
        <source>Select invert</source>
        <translation>Auswahl umkehren</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="234"/>
        <source>Show Device Status Window</source>
        <translation>Gerätestatusfenster anzeigen</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="560"/>
        <source>The status window could not be opened: %1<byte value="xd"/>
Try again; if it fails again, restart the program.</source>
        <translation>Das Statusfenster konnte nicht geöffnet werden: %1<byte value="xd"/>
Versuchen Sie es erneut; schlägt es wieder fehl, starten Sie das Programm neu.</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="302"/>
        <source>The communication port disappeared or no longer exists!<byte value="xd"/>
Check the Modem and / or the communication port!</source>
        <translation>Die Schnittstelle ist verschwunden oder existiert nicht mehr!<byte value="xd"/>
Prüfen Sie das Modem und / oder die Schnittstelle!</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="328"/>
        <source>Reading the devices &quot;Tag&quot; processing...</source>
        <translation>Die &quot;Tags&quot; der Geräte werden gelesen...</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="345"/>
        <location filename="../node_list_form.cpp" line="397"/>
        <location filename="../node_list_form.cpp" line="401"/>
        <source>Error: </source>
        <translation>Fehler: </translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="351"/>
        <source>The device is password protected!<byte value="xd"/>
The given password is wrong, enter the correct password and try again!</source>
        <translation>Das Gerät ist kennwortgeschützt!<byte value="xd"/>
Das angegebene Kennwort ist falsch, geben Sie das richtige Kennwort ein und versuchen Sie es erneut!</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="369"/>
        <source>The device status query...</source>
        <translation>Der Gerätestatus wird abgefragt...</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="370"/>
        <source>Device parameters, settings reading...</source>
        <translation>Geräteparameter und Einstellungen werden gelesen...</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="371"/>
        <source>Downloading the device settings...</source>
        <translation>Die Geräteeinstellungen werden übertragen...</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="434"/>
        <source>Could not open port!<byte value="xd"/>
Check the settings and the port!</source>
        <translation>Die Schnittstelle konnte nicht geöffnet werden!<byte value="xd"/>
Prüfen Sie die Einstellungen und die Schnittstelle!</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="437"/>
        <source><byte value="xd"/>
<byte value="xd"/>
Your account may not use the serial ports: it needs to be a member of the group &quot;dialout&quot;. Add it with<byte value="xd"/>
    sudo adduser $USER dialout<byte value="xd"/>
then log out and in again.</source>
        <translation><byte value="xd"/>
<byte value="xd"/>
Ihr Benutzerkonto darf die seriellen Schnittstellen nicht benutzen: es muss Mitglied der Gruppe &quot;dialout&quot; sein. Fügen Sie es hinzu mit<byte value="xd"/>
    sudo adduser $USER dialout<byte value="xd"/>
und melden Sie sich ab und wieder an.</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="477"/>
        <source>Scanning network...</source>
        <translation>Netzwerk wird abgesucht...</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="478"/>
        <source>Node %1[%2]</source>
        <translation>Netzwerk %1[%2]</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="490"/>
        <location filename="../node_list_form.cpp" line="618"/>
        <source>Are you sure the process terminated?</source>
        <translation>Den Vorgang wirklich abbrechen?</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="588"/>
        <source>Polling progress...  %1, %2</source>
        <translation>Abfrage läuft...  %1, %2</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="574"/>
        <source>Polling Max Timer Active! - Remaining time: %1</source>
        <translation>Höchstdauer der Abfrage läuft! - Restzeit: %1</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="591"/>
        <source>Polling progress...  %1, wait next cmd (%2)</source>
        <translation>Abfrage läuft...  %1, warte auf nächsten Befehl (%2)</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="592"/>
        <source>Polling progress...  %1, wait next device (%2)</source>
        <translation>Abfrage läuft...  %1, warte auf nächstes Gerät (%2)</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="593"/>
        <source>Polling progress...  %1, wait next cycle time (%2)</source>
        <translation>Abfrage läuft...  %1, warte auf nächsten Zyklus (%2)</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="679"/>
        <source>The network is busy now; the change was not written.<byte value="xd"/>
Try again when the running process has ended.</source>
        <translation>Das Netzwerk ist gerade beschäftigt; die Änderung wurde nicht geschrieben.<byte value="xd"/>
Versuchen Sie es erneut, wenn der laufende Vorgang beendet ist.</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="739"/>
        <source>You can not disconnect because the polling is progressing now!</source>
        <translation>Trennen ist nicht möglich, solange die Abfrage läuft!</translation>
    </message>
    <message>
        <location filename="../node_list_form.cpp" line="790"/>
        <source>Error! Unable to open com port!</source>
        <translation>Fehler! Die Schnittstelle kann nicht geöffnet werden!</translation>
    </message>
</context>
<context>
    <name>NodeTrendActions</name>
    <message>
        <location filename="../node_trend_actions.cpp" line="91"/>
        <source>Trend Window On</source>
        <translation>Trendfenster ein</translation>
    </message>
    <message>
        <location filename="../node_trend_actions.cpp" line="92"/>
        <source>Trend Window Close</source>
        <translation>Trendfenster schließen</translation>
    </message>
    <message>
        <location filename="../node_trend_actions.cpp" line="93"/>
        <source>All Trend Window On</source>
        <translation>Alle Trendfenster ein</translation>
    </message>
    <message>
        <location filename="../node_trend_actions.cpp" line="94"/>
        <source>Close All Trend Window</source>
        <translation>Alle Trendfenster schließen</translation>
    </message>
</context>
<context>
    <name>ProjectWindow</name>
    <message>
        <location filename="../project_window.cpp" line="87"/>
        <source>Node list</source>
        <translation>Netzwerkliste</translation>
    </message>
    <message>
        <location filename="../project_window.cpp" line="89"/>
        <source>HOST PC</source>
        <translation>HOST-PC</translation>
    </message>
    <message>
        <location filename="../project_window.cpp" line="91"/>
        <source>Add network</source>
        <translation>Netzwerk hinzufügen</translation>
    </message>
    <message>
        <location filename="../project_window.cpp" line="92"/>
        <source>Del network</source>
        <translation>Netzwerk löschen</translation>
    </message>
    <message>
        <location filename="../project_window.cpp" line="93"/>
        <source>Del all network</source>
        <translation>Alle Netzwerke löschen</translation>
    </message>
    <message>
        <location filename="../project_window.cpp" line="94"/>
        <source>Del selected network</source>
        <translation>Ausgewählte Netzwerke löschen</translation>
    </message>
    <message>
        <location filename="../project_window.cpp" line="95"/>
        <source>No.</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <location filename="../project_window.cpp" line="95"/>
        <source>Port</source>
        <translation>Schnittstelle</translation>
    </message>
    <message>
        <location filename="../project_window.cpp" line="95"/>
        <source>Device Num.</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <location filename="../project_window.cpp" line="95"/>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <location filename="../project_window.cpp" line="175"/>
        <source>Devices: %1</source>
        <translation>Geräte: %1</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../node_trend_actions.cpp" line="57"/>
        <source>Record file</source>
        <translation>Aufzeichnungsdatei</translation>
    </message>
    <message>
        <location filename="../node_trend_actions.cpp" line="57"/>
        <source>CSV file (*.csv);;All files (*)</source>
        <translation>CSV-Datei (*.csv);;Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>ScanningNetworkForm</name>
    <message>
        <location filename="../scanning_network_form.cpp" line="31"/>
        <source>Please wait...</source>
        <translation>Bitte warten...</translation>
    </message>
    <message>
        <location filename="../scanning_network_form.cpp" line="32"/>
        <source>Abort</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location filename="../scanning_network_form.cpp" line="47"/>
        <source>The aborting in progress...</source>
        <translation>Wird abgebrochen...</translation>
    </message>
    <message>
        <location filename="../scanning_network_form.cpp" line="52"/>
        <source>Detecting...  Short address: </source>
        <translation>Suche...  Kurzadresse: </translation>
    </message>
    <message>
        <location filename="../scanning_network_form.cpp" line="54"/>
        <source>Device found</source>
        <translation>Gerät gefunden</translation>
    </message>
    <message>
        <location filename="../scanning_network_form.cpp" line="55"/>
        <source>Device Not found</source>
        <translation>Kein Gerät gefunden</translation>
    </message>
    <message>
        <location filename="../scanning_network_form.cpp" line="56"/>
        <source>not found, go to next</source>
        <translation>nicht gefunden, weiter</translation>
    </message>
    <message>
        <location filename="../scanning_network_form.cpp" line="57"/>
        <source>found, go to next</source>
        <translation>gefunden, weiter</translation>
    </message>
    <message>
        <location filename="../scanning_network_form.cpp" line="58"/>
        <source>Device found, not supported</source>
        <translation>Gerät gefunden, nicht unterstützt</translation>
    </message>
</context>
<context>
    <name>SplashScreen</name>
    <message>
        <location filename="../splash_screen.cpp" line="56"/>
        <source>Complete.</source>
        <translation>Fertig.</translation>
    </message>
</context>
</TS>
