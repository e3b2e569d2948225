<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AddressListMailSystem</name>
    <message>
        <source>is an item of Exim&apos;s, which %1 reads as addresses</source>
        <translation>ist ein Element von Exim, das %1 als Adressen liest</translation>
    </message>
</context>
<context>
    <name>AliasDiff</name>
    <message>
        <source>- %1: %2</source>
        <translation>- %1: %2</translation>
    </message>
    <message>
        <source>the old file changed while it was read</source>
        <translation>die alte Datei hat sich während des Lesens geändert</translation>
    </message>
    <message>
        <source>1 more change is not listed.</source>
        <translation>1 weitere Änderung ist nicht aufgeführt.</translation>
    </message>
    <message>
        <source>%1 more changes are not listed.</source>
        <translation>%1 weitere Änderungen sind nicht aufgeführt.</translation>
    </message>
    <message>
        <source>a line is longer than %1 MiB</source>
        <translation>eine Zeile ist länger als %1 MiB</translation>
    </message>
    <message>
        <source>+ %1: %2</source>
        <translation>+ %1: %2</translation>
    </message>
    <message>
        <source>~ %1: %2 -&gt; %3</source>
        <translation>~ %1: %2 -&gt; %3</translation>
    </message>
    <message>
        <source>the old file is larger than %1 MiB</source>
        <translation>die alte Datei ist größer als %1 MiB</translation>
    </message>
    <message>
        <source>the new file is larger than %1 MiB</source>
        <translation>die neue Datei ist größer als %1 MiB</translation>
    </message>
    <message>
        <source>memory ran out</source>
        <translation>der Speicher ist ausgegangen</translation>
    </message>
    <message>
        <source>+%1 added, -%2 removed, ~%3 changed</source>
        <translation>+%1 hinzugefügt, -%2 entfernt, ~%3 geändert</translation>
    </message>
    <message>
        <source>The comparison with the old file was skipped: %1.</source>
        <translation>Der Vergleich mit der alten Datei wurde übersprungen: %1.</translation>
    </message>
    <message>
        <source>no thread could be started for it</source>
        <translation>es konnte kein Thread dafür gestartet werden</translation>
    </message>
</context>
<context>
    <name>AliasImport</name>
    <message>
        <source>it is empty, and the table&apos;s reader drops empty fields</source>
        <translation>es ist leer, und der Tabellenleser verwirft leere Felder</translation>
    </message>
    <message>
        <source>it holds a double quote, which the table&apos;s reader never keeps</source>
        <translation>es enthält ein doppeltes Anführungszeichen, das der Tabellenleser nie behält</translation>
    </message>
    <message>
        <source>it starts or ends with a blank, which the table&apos;s reader drops</source>
        <translation>es beginnt oder endet mit einem Leerzeichen, das der Tabellenleser verwirft</translation>
    </message>
    <message>
        <source>it starts with &quot;#&quot;, which ends a row in a table</source>
        <translation>es beginnt mit &quot;#&quot;, was in einer Tabelle die Zeile beendet</translation>
    </message>
    <message>
        <source>it holds a control character, which a table can&apos;t hold</source>
        <translation>es enthält ein Steuerzeichen, das eine Tabelle nicht aufnehmen kann</translation>
    </message>
    <message>
        <source>no one</source>
        <translation>niemanden</translation>
    </message>
    <message>
        <source> and %1 more</source>
        <translation> und %1 weitere</translation>
    </message>
    <message>
        <source>can&apos;t read it: %1</source>
        <translation>sie kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>%1 more problems of the file are not shown</source>
        <translation>%1 weitere Probleme der Datei werden nicht angezeigt</translation>
    </message>
    <message>
        <source>the mail system takes no alias from it</source>
        <translation>das Mailsystem übernimmt daraus keinen Alias</translation>
    </message>
    <message numerus="yes">
        <source>%1: %n shared member list(s) made rules, %2 member field(s) saved</source>
        <translation>
            <numerusform>%1: %n gemeinsame Mitgliederliste wurde zur Regel, %2 Mitgliedsfelder gespart</numerusform>
            <numerusform>%1: %n gemeinsame Mitgliederlisten wurden zu Regeln, %2 Mitgliedsfelder gespart</numerusform>
        </translation>
    </message>
    <message>
        <source>not imported; no table was written</source>
        <translation>nicht importiert; es wurde keine Tabelle geschrieben</translation>
    </message>
    <message>
        <source>the comment is not UTF-8; each of its bytes was read as a Latin-1 character (--encoding names the file&apos;s encoding)</source>
        <translation>der Kommentar ist kein UTF-8; jedes seiner Bytes wurde als Latin-1-Zeichen gelesen (--encoding nennt die Kodierung der Datei)</translation>
    </message>
    <message>
        <source>the name &quot;%1&quot; can&apos;t be carried by a table: %2</source>
        <translation>der Name &quot;%1&quot; lässt sich nicht in einer Tabelle darstellen: %2</translation>
    </message>
    <message>
        <source>the mail system delivers %1 of &quot;%2&quot; to %3; the table takes these as separate members (a field %4 would be one)</source>
        <translation>das Mailsystem stellt %1 von &quot;%2&quot; an %3 zu; die Tabelle übernimmt diese als getrennte Mitglieder (ein Feld %4 wäre eines)</translation>
    </message>
    <message>
        <source>the mail system delivers %1 of &quot;%2&quot; to %3; the table takes these as separate members</source>
        <translation>das Mailsystem stellt %1 von &quot;%2&quot; an %3 zu; die Tabelle übernimmt diese als getrennte Mitglieder</translation>
    </message>
    <message>
        <source>the mail system reads it as %1, which a table can&apos;t carry as fields</source>
        <translation>das Mailsystem liest es als %1, was eine Tabelle nicht als Felder darstellen kann</translation>
    </message>
    <message>
        <source>as a field of a table it would deliver to %1 instead of %2</source>
        <translation>als Feld einer Tabelle würde es an %1 statt an %2 zustellen</translation>
    </message>
    <message>
        <source>the member %1 of &quot;%2&quot; can&apos;t be carried by a table: %3</source>
        <translation>das Mitglied %1 von &quot;%2&quot; lässt sich nicht in einer Tabelle darstellen: %3</translation>
    </message>
    <message>
        <source>&quot;#&quot; starts no comment within an alias: the mail system delivers mail for &quot;%1&quot; to &quot;%2&quot; too; put a comment on a line of its own</source>
        <translation>&quot;#&quot; beginnt innerhalb eines Alias keinen Kommentar: das Mailsystem stellt Mail für &quot;%1&quot; auch an &quot;%2&quot; zu; schreiben Sie einen Kommentar in eine eigene Zeile</translation>
    </message>
    <message>
        <source>&quot;%1&quot; lists no member, which a table can&apos;t carry</source>
        <translation>&quot;%1&quot; nennt kein Mitglied, was eine Tabelle nicht darstellen kann</translation>
    </message>
    <message numerus="yes">
        <source>%n alias(es) can&apos;t be carried by a table (the first %1 are shown); change them in the aliases file, or leave them out of it and keep them in a file of their own that an :include: member names, then import again</source>
        <translation>
            <numerusform>%n Alias lässt sich nicht in einer Tabelle darstellen (die ersten %1 werden angezeigt); ändern Sie ihn in der Aliasdatei, oder nehmen Sie ihn heraus und führen Sie ihn in einer eigenen Datei, die ein :include:-Mitglied nennt, dann importieren Sie erneut</numerusform>
            <numerusform>%n Aliase lassen sich nicht in einer Tabelle darstellen (die ersten %1 werden angezeigt); ändern Sie sie in der Aliasdatei, oder nehmen Sie sie heraus und führen Sie sie in einer eigenen Datei, die ein :include:-Mitglied nennt, dann importieren Sie erneut</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n alias(es) can&apos;t be carried by a table; change them in the aliases file, or leave them out of it and keep them in a file of their own that an :include: member names, then import again</source>
        <translation>
            <numerusform>%n Alias lässt sich nicht in einer Tabelle darstellen; ändern Sie ihn in der Aliasdatei, oder nehmen Sie ihn heraus und führen Sie ihn in einer eigenen Datei, die ein :include:-Mitglied nennt, dann importieren Sie erneut</numerusform>
            <numerusform>%n Aliase lassen sich nicht in einer Tabelle darstellen; ändern Sie sie in der Aliasdatei, oder nehmen Sie sie heraus und führen Sie sie in einer eigenen Datei, die ein :include:-Mitglied nennt, dann importieren Sie erneut</numerusform>
        </translation>
    </message>
    <message>
        <source>the comment on line %1 loses double quotes, control characters or the &quot;#&quot; it starts with, which a table can&apos;t hold</source>
        <translation>der Kommentar in Zeile %1 verliert doppelte Anführungszeichen, Steuerzeichen oder das &quot;#&quot;, mit dem er beginnt, da eine Tabelle sie nicht aufnehmen kann</translation>
    </message>
    <message>
        <source>the comments on lines %1 lose double quotes, control characters or the &quot;#&quot; they start with, which a table can&apos;t hold</source>
        <translation>die Kommentare in den Zeilen %1 verlieren doppelte Anführungszeichen, Steuerzeichen oder das &quot;#&quot;, mit dem sie beginnen, da eine Tabelle sie nicht aufnehmen kann</translation>
    </message>
    <message>
        <source>the table would not load: %1</source>
        <translation>die Tabelle ließe sich nicht laden: %1</translation>
    </message>
    <message>
        <source>the table would lose the alias &quot;%1&quot;</source>
        <translation>die Tabelle würde den Alias &quot;%1&quot; verlieren</translation>
    </message>
    <message>
        <source>the table would give &quot;%1&quot; the members &quot;%2&quot;, not &quot;%3&quot;</source>
        <translation>die Tabelle würde &quot;%1&quot; die Mitglieder &quot;%2&quot; geben, nicht &quot;%3&quot;</translation>
    </message>
    <message>
        <source>the table would add an alias &quot;%1&quot;</source>
        <translation>die Tabelle würde einen Alias &quot;%1&quot; hinzufügen</translation>
    </message>
    <message numerus="yes">
        <source>%n more difference(s)</source>
        <translation>
            <numerusform>%n weiterer Unterschied</numerusform>
            <numerusform>%n weitere Unterschiede</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, line %2: %3</source>
        <translation>%1, Zeile %2: %3</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>AliasLines</name>
    <message>
        <source>read it without --separator</source>
        <translation>lesen Sie sie ohne --separator</translation>
    </message>
    <message>
        <source>read it with --separator tab</source>
        <translation>lesen Sie sie mit --separator tab</translation>
    </message>
    <message>
        <source>read it with --separator &apos;%1&apos;</source>
        <translation>lesen Sie sie mit --separator &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 is an alias row without a name; it gives no line.</source>
        <translation>%1 ist eine Aliaszeile ohne Namen; sie ergibt keine Zeile.</translation>
    </message>
    <message>
        <source>%1: the alias %2 has no members (none given, or rules removed them); it gives no line, since the mail system would reject it.</source>
        <translation>%1: der Alias %2 hat keine Mitglieder (keine angegeben, oder Regeln haben sie entfernt); er ergibt keine Zeile, da das Mailsystem sie zurückweisen würde.</translation>
    </message>
    <message>
        <source>%1: the alias name %2 holds &quot;@&quot;, but the mail system takes local names only (an empty name cell moves the first member into the name). The line is written, with the name quoted.</source>
        <translation>%1: der Aliasname %2 enthält &quot;@&quot;, das Mailsystem nimmt aber nur lokale Namen an (eine leere Namenszelle verschiebt das erste Mitglied in den Namen). Die Zeile wird geschrieben, der Name in Anführungszeichen.</translation>
    </message>
    <message>
        <source>%1: the alias name %2 holds &quot;%&quot; or &quot;!&quot;, which the mail system rewrites into an address elsewhere before it looks up an alias: no mail reaches this alias. The line is written, with the name quoted where needed.</source>
        <translation>%1: der Aliasname %2 enthält &quot;%&quot; oder &quot;!&quot;, was das Mailsystem in eine Adresse anderswo umschreibt, bevor es einen Alias nachschlägt: keine Mail erreicht diesen Alias. Die Zeile wird geschrieben, der Name wo nötig in Anführungszeichen.</translation>
    </message>
    <message>
        <source>%1: the alias name %2 holds a tab, which the mail system reads as a space.</source>
        <translation>%1: der Aliasname %2 enthält einen Tabulator, den das Mailsystem als Leerzeichen liest.</translation>
    </message>
    <message>
        <source>%1: the alias %2 is to the mail system the alias of %3 (names are compared without letter case); only the first takes effect.</source>
        <translation>%1: der Alias %2 ist für das Mailsystem der Alias aus %3 (Namen werden ohne Groß- und Kleinschreibung verglichen); nur der erste wirkt.</translation>
    </message>
    <message>
        <source>%1: the row kind %2 is none of R, A, C; the row gives nothing.</source>
        <translation>%1: die Zeilenart %2 ist keine von R, A, C; die Zeile ergibt nichts.</translation>
    </message>
    <message>
        <source>The table looks separated by &quot;%1&quot;: %2.</source>
        <translation>Die Tabelle scheint durch &quot;%1&quot; getrennt: %2.</translation>
    </message>
    <message>
        <source>%1: the alias %2 is written, but %3</source>
        <translation>%1: der Alias %2 wird geschrieben, aber %3</translation>
    </message>
    <message>
        <source>%1: the alias %2 is to %3 the alias of %4 (names are compared without letter case), which would take the later one or refuse the file; only the first is written.</source>
        <translation>%1: der Alias %2 ist für %3 der Alias aus %4 (Namen werden ohne Groß- und Kleinschreibung verglichen); %3 würde den späteren nehmen oder die Datei zurückweisen; nur der erste wird geschrieben.</translation>
    </message>
    <message>
        <source>%1: the alias %2 gives no line: its member %3 %4.</source>
        <translation>%1: der Alias %2 ergibt keine Zeile: sein Mitglied %3 %4.</translation>
    </message>
    <message>
        <source>%1: the members of the alias %2 take %3 bytes, more than %4 reads on one line (%5 bytes); they are written as %6 lines, the alias and sub-aliases named after it with -part2 and on, which deliver to the same members.</source>
        <translation>%1: die Mitglieder des Alias %2 belegen %3 Bytes, mehr als %4 in einer Zeile liest (%5 Bytes); sie werden als %6 Zeilen geschrieben, der Alias und nach ihm benannte Unteraliase mit -part2 und folgenden, die an dieselben Mitglieder zustellen.</translation>
    </message>
</context>
<context>
    <name>AliasModel</name>
    <message>
        <source>removed</source>
        <translation>entfernt</translation>
    </message>
    <message>
        <source>changed</source>
        <translation>geändert</translation>
    </message>
    <message>
        <source>added</source>
        <translation>hinzugefügt</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>unverändert</translation>
    </message>
    <message>
        <source>ignored</source>
        <translation>ignoriert</translation>
    </message>
    <message>
        <source>The aliases file has this alias; a write removes it.</source>
        <translation>Die Aliasdatei enthält diesen Alias; ein Schreiben entfernt ihn.</translation>
    </message>
    <message>
        <source>The aliases file delivers this alias&apos;s mail to other members; a write changes it.</source>
        <translation>Die Aliasdatei stellt die Mail dieses Alias an andere Mitglieder zu; ein Schreiben ändert ihn.</translation>
    </message>
    <message>
        <source>The aliases file lacks this alias; a write adds it.</source>
        <translation>Der Aliasdatei fehlt dieser Alias; ein Schreiben fügt ihn hinzu.</translation>
    </message>
    <message>
        <source>The aliases file delivers this alias&apos;s mail to the same members.</source>
        <translation>Die Aliasdatei stellt die Mail dieses Alias an dieselben Mitglieder zu.</translation>
    </message>
    <message>
        <source>The mail system takes no alias from this line; its warnings say why.</source>
        <translation>Das Mailsystem übernimmt aus dieser Zeile keinen Alias; ihre Warnungen nennen den Grund.</translation>
    </message>
    <message>
        <source>Not compared with the aliases file: %1.</source>
        <translation>Nicht mit der Aliasdatei verglichen: %1.</translation>
    </message>
    <message>
        <source>Alias</source>
        <translation>Alias</translation>
    </message>
    <message>
        <source>Members</source>
        <translation>Mitglieder</translation>
    </message>
    <message>
        <source>Members before</source>
        <translation>Mitglieder vorher</translation>
    </message>
    <message>
        <source>Row</source>
        <translation>Zeile</translation>
    </message>
    <message>
        <source>CSV line</source>
        <translation>CSV-Zeile</translation>
    </message>
    <message>
        <source>Warnings</source>
        <translation>Warnungen</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Status</translation>
    </message>
</context>
<context>
    <name>AliasWriter</name>
    <message>
        <source>a write failed or was cut short (is the disk full?)</source>
        <translation>ein Schreibvorgang ist fehlgeschlagen oder wurde abgebrochen (ist der Datenträger voll?)</translation>
    </message>
    <message>
        <source>its line %1 holds &quot;%2&quot; (U+%3), which the output encoding %4 can&apos;t encode</source>
        <translation>ihre Zeile %1 enthält &quot;%2&quot; (U+%3), das die Ausgabekodierung %4 nicht darstellen kann</translation>
    </message>
    <message>
        <source>memory ran out</source>
        <translation>der Speicher ist ausgegangen</translation>
    </message>
</context>
<context>
    <name>AliasesFile</name>
    <message>
        <source>the line starts with a blank but continues no alias; the mail system ignores it</source>
        <translation>die Zeile beginnt mit einem Leerzeichen, setzt aber keinen Alias fort; das Mailsystem ignoriert sie</translation>
    </message>
    <message>
        <source>the line is not valid UTF-8; the mail system ignores it</source>
        <translation>die Zeile ist kein gültiges UTF-8; das Mailsystem ignoriert sie</translation>
    </message>
    <message>
        <source>a NUL byte; the mail system ignores the rest of the alias from there</source>
        <translation>ein NUL-Byte; das Mailsystem ignoriert den Rest des Alias ab dort</translation>
    </message>
    <message>
        <source>no colon after the name; the mail system ignores the line</source>
        <translation>kein Doppelpunkt nach dem Namen; das Mailsystem ignoriert die Zeile</translation>
    </message>
    <message>
        <source>no name before the colon; the mail system ignores the line</source>
        <translation>kein Name vor dem Doppelpunkt; das Mailsystem ignoriert die Zeile</translation>
    </message>
    <message>
        <source>nothing after the colon; the mail system ignores the line</source>
        <translation>nichts nach dem Doppelpunkt; das Mailsystem ignoriert die Zeile</translation>
    </message>
    <message>
        <source>a comma before the colon; the mail system ignores the line</source>
        <translation>ein Komma vor dem Doppelpunkt; das Mailsystem ignoriert die Zeile</translation>
    </message>
    <message>
        <source>the name &quot;%1&quot; holds &quot;@&quot; or &quot;%&quot; outside quotes, which a local name can&apos;t; the mail system ignores the line</source>
        <translation>der Name &quot;%1&quot; enthält &quot;@&quot; oder &quot;%&quot; außerhalb von Anführungszeichen, was ein lokaler Name nicht darf; das Mailsystem ignoriert die Zeile</translation>
    </message>
    <message>
        <source>the name is empty (&quot;&quot;); no address can name this alias</source>
        <translation>der Name ist leer (&quot;&quot;); keine Adresse kann diesen Alias nennen</translation>
    </message>
    <message>
        <source>&quot;%1&quot; lists no member</source>
        <translation>&quot;%1&quot; nennt kein Mitglied</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is already an alias on line %2; the mail system keeps that one and ignores this one</source>
        <translation>&quot;%1&quot; ist bereits ein Alias in Zeile %2; das Mailsystem behält jenen und ignoriert diesen</translation>
    </message>
    <message>
        <source>line %1 is longer than %2 MiB, the limit for a line</source>
        <translation>Zeile %1 ist länger als %2 MiB, die Grenze für eine Zeile</translation>
    </message>
    <message>
        <source>it is larger than %1, the limit for a table</source>
        <translation>sie ist größer als %1, die Grenze für eine Tabelle</translation>
    </message>
    <message>
        <source>it changed while it was read (%1 bytes when opened, %2 read, %3 bytes now); import it again once it is saved whole</source>
        <translation>sie hat sich während des Lesens geändert (%1 Bytes beim Öffnen, %2 gelesen, jetzt %3 Bytes); importieren Sie sie erneut, sobald sie vollständig gespeichert ist</translation>
    </message>
    <message>
        <source>it holds more than %1 aliases and comments, the limit for the rows of a table</source>
        <translation>sie enthält mehr als %1 Aliase und Kommentare, die Grenze für die Zeilen einer Tabelle</translation>
    </message>
</context>
<context>
    <name>Body</name>
    <message>
        <source>Quillet</source>
        <translation>Quillet</translation>
    </message>
    <message>
        <source>How far the current load or write has got</source>
        <translation>Wie weit das laufende Laden oder Schreiben ist</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Load one of the tables loaded last</source>
        <translation>Eine der zuletzt geladenen Tabellen laden</translation>
    </message>
    <message>
        <source>&amp;Recent</source>
        <translation>&amp;Zuletzt</translation>
    </message>
    <message>
        <source>Recent tables</source>
        <translation>Zuletzt geladene Tabellen</translation>
    </message>
    <message>
        <source>&amp;Make Aliases</source>
        <translation>Aliase &amp;erstellen</translation>
    </message>
    <message>
        <source>Make Aliases</source>
        <translation>Aliase erstellen</translation>
    </message>
    <message>
        <source>Output file</source>
        <translation>Ausgabedatei</translation>
    </message>
    <message>
        <source>&amp;Separator:</source>
        <translation>&amp;Trennzeichen:</translation>
    </message>
    <message>
        <source>The character between the fields of the table, from the next load on</source>
        <translation>Das Zeichen zwischen den Feldern der Tabelle, ab dem nächsten Laden</translation>
    </message>
    <message>
        <source>Separator</source>
        <translation>Trennzeichen</translation>
    </message>
    <message>
        <source>&amp;Encoding:</source>
        <translation>&amp;Kodierung:</translation>
    </message>
    <message>
        <source>The encoding of a table without a byte-order mark, from the next load on</source>
        <translation>Die Kodierung einer Tabelle ohne Byte-Order-Mark, ab dem nächsten Laden</translation>
    </message>
    <message>
        <source>Encoding</source>
        <translation>Kodierung</translation>
    </message>
    <message>
        <source>Show the folder that &quot;Make Aliases&quot; writes to</source>
        <translation>Den Ordner zeigen, in den &quot;Aliase erstellen&quot; schreibt</translation>
    </message>
    <message>
        <source>Open &amp;Folder</source>
        <translation>&amp;Ordner öffnen</translation>
    </message>
    <message>
        <source>Open the output folder</source>
        <translation>Den Ausgabeordner öffnen</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>Reading the table</source>
        <translation>Tabelle wird gelesen</translation>
    </message>
    <message>
        <source>Expanding rules</source>
        <translation>Regeln werden angewandt</translation>
    </message>
    <message>
        <source>Building lines</source>
        <translation>Zeilen werden erstellt</translation>
    </message>
    <message>
        <source>Writing the aliases file</source>
        <translation>Aliasdatei wird geschrieben</translation>
    </message>
    <message>
        <source>Comparing with the old aliases file</source>
        <translation>Vergleich mit der alten Aliasdatei</translation>
    </message>
    <message>
        <source>Tables (*.csv *.txt *.ods *.fods *.xlsx *.xlsm)</source>
        <translation>Tabellen (*.csv *.txt *.ods *.fods *.xlsx *.xlsm)</translation>
    </message>
    <message>
        <source>CSV files (*.csv *.txt)</source>
        <translation>CSV-Dateien (*.csv *.txt)</translation>
    </message>
    <message>
        <source>Workbooks (*.ods *.fods *.xlsx *.xlsm)</source>
        <translation>Arbeitsmappen (*.ods *.fods *.xlsx *.xlsm)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>&quot;Make Aliases&quot; writes %1</source>
        <translation>&quot;Aliase erstellen&quot; schreibt %1</translation>
    </message>
    <message>
        <source>No table loaded yet.</source>
        <translation>Noch keine Tabelle geladen.</translation>
    </message>
    <message>
        <source>%1 loads the last one again: %2</source>
        <translation>%1 lädt die letzte erneut: %2</translation>
    </message>
    <message>
        <source>&quot;Make Aliases&quot; (%1) then writes %2;
before it removes or changes aliases there, it asks.</source>
        <translation>&quot;Aliase erstellen&quot; (%1) schreibt dann %2;
bevor es dort Aliase entfernt oder ändert, fragt es nach.</translation>
    </message>
    <message>
        <source>Write %1 (%2)</source>
        <translation>%1 schreiben (%2)</translation>
    </message>
    <message>
        <source>Nothing to write yet: load a table first</source>
        <translation>Noch nichts zu schreiben: laden Sie zuerst eine Tabelle</translation>
    </message>
    <message>
        <source>Nothing to write: the last load failed</source>
        <translation>Nichts zu schreiben: das letzte Laden ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>Nothing to write: the table gave no alias line</source>
        <translation>Nichts zu schreiben: die Tabelle ergab keine Aliaszeile</translation>
    </message>
    <message>
        <source>=== Load %1</source>
        <translation>=== %1 laden</translation>
    </message>
    <message>
        <source>%1 was not loaded; nothing can be written until a load succeeds.</source>
        <translation>%1 wurde nicht geladen; bis ein Laden gelingt, kann nichts geschrieben werden.</translation>
    </message>
    <message>
        <source>%1 gave no alias line, so &quot;Make Aliases&quot; has nothing to write.</source>
        <translation>%1 ergab keine Aliaszeile, daher hat &quot;Aliase erstellen&quot; nichts zu schreiben.</translation>
    </message>
    <message>
        <source>It looks separated by &quot;%1&quot;: choose that separator and load it again (%2).</source>
        <translation>Sie scheint durch &quot;%1&quot; getrennt: wählen Sie dieses Trennzeichen und laden Sie sie erneut (%2).</translation>
    </message>
    <message>
        <source>%1 - Quillet</source>
        <translation>%1 - Quillet</translation>
    </message>
    <message>
        <source>Nothing was written; %1 is as it was.</source>
        <translation>Es wurde nichts geschrieben; %1 ist unverändert.</translation>
    </message>
    <message>
        <source>%1 gave no alias line. It looks separated by &quot;%2&quot; rather than &quot;%3&quot;.</source>
        <translation>%1 ergab keine Aliaszeile. Sie scheint eher durch &quot;%2&quot; als durch &quot;%3&quot; getrennt.</translation>
    </message>
    <message>
        <source>&amp;Load again with &quot;%1&quot;</source>
        <translation>Mit &quot;%1&quot; erneut &amp;laden</translation>
    </message>
    <message>
        <source>=== Make Aliases: %1</source>
        <translation>=== Aliase erstellen: %1</translation>
    </message>
    <message>
        <source>Left %1 as it was, since it already holds these lines: lines %2 below the header, aliases %3, time %4</source>
        <translation>%1 blieb unverändert, da sie diese Zeilen schon enthält: Zeilen unter dem Kopf %2, Aliase %3, Zeit %4</translation>
    </message>
    <message>
        <source>Wrote %1, its aliases unchanged: lines %2 below the header, aliases %3, time %4</source>
        <translation>%1 geschrieben, ihre Aliase unverändert: Zeilen unter dem Kopf %2, Aliase %3, Zeit %4</translation>
    </message>
    <message>
        <source>Wrote %1: lines %2 below the header, aliases %3, time %4</source>
        <translation>%1 geschrieben: Zeilen unter dem Kopf %2, Aliase %3, Zeit %4</translation>
    </message>
    <message>
        <source>Loaded %1: rows %2, aliases %3, comments %4, rules %5, warnings %6, time %7</source>
        <translation>%1 geladen: Zeilen %2, Aliase %3, Kommentare %4, Regeln %5, Warnungen %6, Zeit %7</translation>
    </message>
    <message>
        <source>%1: %p%</source>
        <translation>%1: %p%</translation>
    </message>
    <message>
        <source>Closing when the current work is done.</source>
        <translation>Wird geschlossen, sobald die laufende Arbeit fertig ist.</translation>
    </message>
    <message>
        <source>Busy: drop the table again once the current work is done.</source>
        <translation>Beschäftigt: ziehen Sie die Tabelle erneut hierher, sobald die laufende Arbeit fertig ist.</translation>
    </message>
    <message>
        <source>Only one local file can be dropped here.</source>
        <translation>Hier kann nur eine lokale Datei abgelegt werden.</translation>
    </message>
    <message>
        <source>Drop to load %1</source>
        <translation>Ablegen, um %1 zu laden</translation>
    </message>
    <message>
        <source>&amp;Load Table…</source>
        <translation>Tabelle &amp;laden…</translation>
    </message>
    <message>
        <source>Load Table</source>
        <translation>Tabelle laden</translation>
    </message>
    <message>
        <source>Open the loaded table with the desktop&apos;s application for it</source>
        <translation>Die geladene Tabelle mit der dafür vorgesehenen Anwendung des Desktops öffnen</translation>
    </message>
    <message>
        <source>Open in Spreads&amp;heet</source>
        <translation>In Ta&amp;bellenkalkulation öffnen</translation>
    </message>
    <message>
        <source>Open the table in a spreadsheet</source>
        <translation>Die Tabelle in einer Tabellenkalkulation öffnen</translation>
    </message>
    <message>
        <source>Views</source>
        <translation>Ansichten</translation>
    </message>
    <message>
        <source>&amp;Aliases</source>
        <translation>Alia&amp;se</translation>
    </message>
    <message>
        <source>Counts</source>
        <translation>Anzahlen</translation>
    </message>
    <message>
        <source>Fil&amp;ter:</source>
        <translation>&amp;Filter:</translation>
    </message>
    <message>
        <source>Show only the aliases whose name or members hold this text</source>
        <translation>Nur die Aliase zeigen, deren Name oder Mitglieder diesen Text enthalten</translation>
    </message>
    <message>
        <source>Name or member</source>
        <translation>Name oder Mitglied</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Show only the aliases that &quot;Make Aliases&quot; would add, remove or change</source>
        <translation>Nur die Aliase zeigen, die &quot;Aliase erstellen&quot; hinzufügen, entfernen oder ändern würde</translation>
    </message>
    <message>
        <source>&amp;Changes only</source>
        <translation>&amp;Nur Änderungen</translation>
    </message>
    <message>
        <source>Changes only</source>
        <translation>Nur Änderungen</translation>
    </message>
    <message>
        <source>Aliases</source>
        <translation>Aliase</translation>
    </message>
    <message>
        <source>The aliases of the loaded table, and what &quot;Make Aliases&quot; would do to each</source>
        <translation>Die Aliase der geladenen Tabelle, und was &quot;Aliase erstellen&quot; mit jedem tun würde</translation>
    </message>
    <message>
        <source>Lo&amp;g</source>
        <translation>&amp;Protokoll</translation>
    </message>
    <message>
        <source>Load a table</source>
        <translation>Eine Tabelle laden</translation>
    </message>
    <message>
        <source>Load a CSV table or a workbook (%1); %2 loads the last one again</source>
        <translation>Eine CSV-Tabelle oder eine Arbeitsmappe laden (%1); %2 lädt die letzte erneut</translation>
    </message>
    <message>
        <source>No aliases.</source>
        <translation>Keine Aliase.</translation>
    </message>
    <message>
        <source>Aliases %1; not compared with the aliases file: %2.</source>
        <translation>Aliase %1; nicht mit der Aliasdatei verglichen: %2.</translation>
    </message>
    <message>
        <source>Aliases %1: added %2, removed %3, changed %4, unchanged %5.</source>
        <translation>Aliase %1: hinzugefügt %2, entfernt %3, geändert %4, unverändert %5.</translation>
    </message>
    <message>
        <source>Warnings: %1 (the log lists them).</source>
        <translation>Warnungen: %1 (das Protokoll führt sie auf).</translation>
    </message>
    <message>
        <source>Shown: %1.</source>
        <translation>Angezeigt: %1.</translation>
    </message>
    <message>
        <source>%1 changed on disk; loading it again.</source>
        <translation>%1 wurde auf dem Datenträger geändert; sie wird erneut geladen.</translation>
    </message>
    <message>
        <source>Load a CSV table or a workbook with &quot;Load Table…&quot; (%1), or drop one on this window.</source>
        <translation>Laden Sie eine CSV-Tabelle oder eine Arbeitsmappe mit &quot;Tabelle laden…&quot; (%1), oder legen Sie eine auf diesem Fenster ab.</translation>
    </message>
    <message>
        <source>the lines did not match the comparison</source>
        <translation>die Zeilen stimmten nicht mit dem Vergleich überein</translation>
    </message>
</context>
<context>
    <name>ChangePreview</name>
    <message>
        <source>&quot;Make Aliases&quot; would not write %1: %2.</source>
        <translation>&quot;Aliase erstellen&quot; würde %1 nicht schreiben: %2.</translation>
    </message>
    <message>
        <source>%1 does not exist yet; &quot;Make Aliases&quot; creates it.</source>
        <translation>%1 gibt es noch nicht; &quot;Aliase erstellen&quot; legt sie an.</translation>
    </message>
    <message>
        <source>What &quot;Make Aliases&quot; would change in %1 is not known: %2.</source>
        <translation>Was &quot;Aliase erstellen&quot; in %1 ändern würde, ist nicht bekannt: %2.</translation>
    </message>
    <message>
        <source>&quot;Make Aliases&quot; would leave the aliases of %1 unchanged: %2</source>
        <translation>&quot;Aliase erstellen&quot; würde die Aliase von %1 nicht ändern: %2</translation>
    </message>
    <message>
        <source>&quot;Make Aliases&quot; would change %1: %2</source>
        <translation>&quot;Aliase erstellen&quot; würde %1 ändern: %2</translation>
    </message>
    <message>
        <source>&quot;Make Aliases&quot; would replace %1:</source>
        <translation>&quot;Aliase erstellen&quot; würde %1 ersetzen:</translation>
    </message>
    <message>
        <source>1 alias removed</source>
        <translation>1 Alias entfernt</translation>
    </message>
    <message>
        <source>%1 aliases removed</source>
        <translation>%1 Aliase entfernt</translation>
    </message>
    <message>
        <source>1 alias changed</source>
        <translation>1 Alias geändert</translation>
    </message>
    <message>
        <source>%1 aliases changed</source>
        <translation>%1 Aliase geändert</translation>
    </message>
    <message>
        <source>1 alias added</source>
        <translation>1 Alias hinzugefügt</translation>
    </message>
    <message>
        <source>%1 aliases added</source>
        <translation>%1 Aliase hinzugefügt</translation>
    </message>
    <message>
        <source>Mail to a removed alias is no longer delivered. Write the file?</source>
        <translation>Mail an einen entfernten Alias wird nicht mehr zugestellt. Die Datei schreiben?</translation>
    </message>
    <message>
        <source>Write the file?</source>
        <translation>Die Datei schreiben?</translation>
    </message>
</context>
<context>
    <name>ConfirmWrite</name>
    <message>
        <source>Write the aliases file?</source>
        <translation>Die Aliasdatei schreiben?</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Frage</translation>
    </message>
    <message>
        <source>Aliases a write changes</source>
        <translation>Aliase, die ein Schreiben ändert</translation>
    </message>
    <message>
        <source>The aliases removed, changed and added, with their members before and after</source>
        <translation>Die entfernten, geänderten und hinzugefügten Aliase, mit ihren Mitgliedern vorher und nachher</translation>
    </message>
    <message>
        <source>&amp;Write</source>
        <translation>&amp;Schreiben</translation>
    </message>
</context>
<context>
    <name>Conversion</name>
    <message>
        <source>Can&apos;t load %1: memory ran out.</source>
        <translation>%1 kann nicht geladen werden: der Speicher ist ausgegangen.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was written, but %2.</source>
        <translation>&quot;%1&quot; wurde geschrieben, aber %2.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was not written: %2. The old file is unchanged.</source>
        <translation>&quot;%1&quot; wurde nicht geschrieben: %2. Die alte Datei ist unverändert.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; already holds these aliases; it was left as it was.</source>
        <translation>&quot;%1&quot; enthält diese Aliase bereits; die Datei blieb unverändert.</translation>
    </message>
    <message>
        <source>no table has been loaded</source>
        <translation>es wurde keine Tabelle geladen</translation>
    </message>
    <message>
        <source>the last load failed</source>
        <translation>das letzte Laden ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>the table %1 gave no alias line</source>
        <translation>die Tabelle %1 ergab keine Aliaszeile</translation>
    </message>
    <message>
        <source>Can&apos;t load %1: its aliases file would be %2, larger than %3, the limit for an aliases file. Do its rules repeat long member lists in many aliases?</source>
        <translation>%1 kann nicht geladen werden: ihre Aliasdatei wäre %2 groß, größer als %3, die Grenze für eine Aliasdatei. Wiederholen ihre Regeln lange Mitgliederlisten in vielen Aliasen?</translation>
    </message>
    <message>
        <source>Can&apos;t load %1: one of its alias lines would be %2, longer than %3, the limit for a line. Do its rules repeat long member lists?</source>
        <translation>%1 kann nicht geladen werden: eine ihrer Aliaszeilen wäre %2 lang, länger als %3, die Grenze für eine Zeile. Wiederholen ihre Regeln lange Mitgliederlisten?</translation>
    </message>
</context>
<context>
    <name>DeliveryChecks</name>
    <message>
        <source>the alias %1 names %2, which Postfix refuses: mail to it bounces &quot;bad recipient address syntax&quot; (5.1.3)</source>
        <translation>der Alias %1 nennt %2, was Postfix zurückweist: Mail dorthin kommt mit &quot;bad recipient address syntax&quot; (5.1.3) zurück</translation>
    </message>
    <message>
        <source>the alias %1 names itself, and the alias owner-%1 makes its members new mail: the copy for %1 comes back to %1 and bounces &quot;mail forwarding loop&quot; (5.4.6)</source>
        <translation>der Alias %1 nennt sich selbst, und der Alias owner-%1 macht aus der Mail an seine Mitglieder neue Mail: die Kopie für %1 läuft zu %1 zurück und wird mit &quot;mail forwarding loop&quot; (5.4.6) abgewiesen</translation>
    </message>
    <message>
        <source>the alias %1 names itself, but %1 is no local user: that copy bounces &quot;unknown user&quot; (5.1.1)</source>
        <translation>der Alias %1 nennt sich selbst, aber %1 ist kein lokaler Benutzer: diese Kopie kommt mit &quot;unknown user&quot; (5.1.1) zurück</translation>
    </message>
    <message>
        <source>the alias %1 names %2, which is neither an alias nor a local user: mail to it bounces &quot;unknown user&quot; (5.1.1)</source>
        <translation>der Alias %1 nennt %2, das weder ein Alias noch ein lokaler Benutzer ist: Mail dorthin kommt mit &quot;unknown user&quot; (5.1.1) zurück</translation>
    </message>
    <message>
        <source>the alias %1 includes %2, which Postfix refuses (%3): mail to it bounces</source>
        <translation>der Alias %1 bindet %2 ein, was Postfix zurückweist (%3): Mail dorthin kommt zurück</translation>
    </message>
    <message>
        <source>the include file %2 of the alias %1 names commands or files, which Postfix refuses there: mail to them bounces (5.7.1)</source>
        <translation>die Include-Datei %2 des Alias %1 nennt Befehle oder Dateien, die Postfix dort zurückweist: Mail an sie kommt zurück (5.7.1)</translation>
    </message>
    <message>
        <source>the include file %2 of the alias %1 has lines longer than %3 bytes, which Postfix cuts, maybe within an address</source>
        <translation>die Include-Datei %2 des Alias %1 hat Zeilen mit mehr als %3 Bytes, die Postfix abschneidet, womöglich mitten in einer Adresse</translation>
    </message>
    <message>
        <source>the aliases %1 name each other in a loop: Postfix expands them %2 levels deep and bounces the mail &quot;alias database loop&quot; (5.4.6)</source>
        <translation>die Aliase %1 nennen einander in einer Schleife: Postfix löst sie %2 Ebenen tief auf und schickt die Mail mit &quot;alias database loop&quot; (5.4.6) zurück</translation>
    </message>
    <message>
        <source>mail to the alias %1 passes through %2 aliases nested in each other: Postfix bounces it &quot;alias database loop&quot; (5.4.6) at %3 levels</source>
        <translation>Mail an den Alias %1 durchläuft %2 ineinander verschachtelte Aliase: Postfix schickt sie bei %3 Ebenen mit &quot;alias database loop&quot; (5.4.6) zurück</translation>
    </message>
    <message>
        <source>mail to the alias %1 reaches %2 more than once: lists sent on as new mail (below an owner- alias or from an include file) each deliver a copy</source>
        <translation>Mail an den Alias %1 erreicht %2 mehr als einmal: Listen, die als neue Mail weitergeschickt werden (unter einem owner-Alias oder aus einer Include-Datei), stellen jeweils eine Kopie zu</translation>
    </message>
</context>
<context>
    <name>EximMailSystem</name>
    <message>
        <source>Exim compares letters past ASCII with their case, so mail to &quot;%1&quot; does not reach it.</source>
        <translation>Exim unterscheidet bei Buchstaben jenseits von ASCII Groß- und Kleinschreibung, daher erreicht Mail an &quot;%1&quot; den Alias nicht.</translation>
    </message>
</context>
<context>
    <name>LocalSite</name>
    <message>
        <source>can&apos;t read the users file %1: %2</source>
        <translation>die Benutzerdatei %1 kann nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>LogArea</name>
    <message>
        <source>Log Area</source>
        <translation>Protokollbereich</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Messages of the loads and writes, newest last</source>
        <translation>Meldungen des Ladens und Schreibens, die neueste zuletzt</translation>
    </message>
    <message>
        <source>The log file that &quot;Write To&quot; appends every message to, as plain text</source>
        <translation>Die Protokolldatei, an die &quot;Schreiben in&quot; jede Meldung als reinen Text anhängt</translation>
    </message>
    <message>
        <source>Log file</source>
        <translation>Protokolldatei</translation>
    </message>
    <message>
        <source>Also append every message, stamped with date and time, to the log file named beside</source>
        <translation>Jede Meldung mit Datum und Uhrzeit auch an die daneben genannte Protokolldatei anhängen</translation>
    </message>
    <message>
        <source>&amp;Write To</source>
        <translation>Schreiben &amp;in</translation>
    </message>
    <message>
        <source>Write to the log file</source>
        <translation>In die Protokolldatei schreiben</translation>
    </message>
    <message>
        <source>Also show the rules applied and each alias&apos;s changes, from the next load or write on</source>
        <translation>Auch die angewandten Regeln und die Änderungen jedes Alias zeigen, ab dem nächsten Laden oder Schreiben</translation>
    </message>
    <message>
        <source>&amp;Verbose</source>
        <translation>&amp;Ausführlich</translation>
    </message>
    <message>
        <source>Verbose</source>
        <translation>Ausführlich</translation>
    </message>
    <message>
        <source>Can&apos;t write the log file &quot;%1&quot;: %2. Messages are shown here only.</source>
        <translation>Die Protokolldatei &quot;%1&quot; kann nicht geschrieben werden: %2. Meldungen werden nur hier angezeigt.</translation>
    </message>
    <message>
        <source>Warning: </source>
        <translation>Warnung: </translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>Fehler: </translation>
    </message>
</context>
<context>
    <name>MapRebuild</name>
    <message>
        <source>%1 could not be started: %2</source>
        <translation>%1 konnte nicht gestartet werden: %2</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1 ist fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>the map %1 of %2 is missing</source>
        <translation>die Datenbank %1 zu %2 fehlt</translation>
    </message>
    <message>
        <source>the map %1 is older than %2</source>
        <translation>die Datenbank %1 ist älter als %2</translation>
    </message>
    <message>
        <source>the map of %1 was not rebuilt: %2</source>
        <translation>die Datenbank zu %1 wurde nicht neu erstellt: %2</translation>
    </message>
    <message>
        <source>%1 could not be read back: %2</source>
        <translation>%1 konnte nicht zurückgelesen werden: %2</translation>
    </message>
    <message>
        <source>the map of %1 could not be asked: %2</source>
        <translation>die Datenbank zu %1 konnte nicht abgefragt werden: %2</translation>
    </message>
    <message>
        <source>the map %1 does not hold the alias %2 as %3 says</source>
        <translation>die Datenbank %1 enthält den Alias %2 nicht so, wie %3 ihn angibt</translation>
    </message>
    <message>
        <source>the map %1 lacks the alias %2 of %3</source>
        <translation>der Datenbank %1 fehlt der Alias %2 aus %3</translation>
    </message>
</context>
<context>
    <name>MemberForms</name>
    <message>
        <source>nothing</source>
        <translation>nichts</translation>
    </message>
    <message>
        <source>%1: the member %2 of the alias %3 is not one address to the mail system, which reads it as %4. It is written as it stands.</source>
        <translation>%1: das Mitglied %2 des Alias %3 ist für das Mailsystem keine einzelne Adresse, es liest es als %4. Es wird so geschrieben, wie es dasteht.</translation>
    </message>
    <message>
        <source>%1: the field %2 of the rule %3 is not one address to the mail system, which reads it as %4. It is written as it stands.</source>
        <translation>%1: das Feld %2 der Regel %3 ist für das Mailsystem keine einzelne Adresse, es liest es als %4. Es wird so geschrieben, wie es dasteht.</translation>
    </message>
</context>
<context>
    <name>OdsReader</name>
    <message>
        <source>it is no spreadsheet</source>
        <translation>sie ist keine Tabellenkalkulation</translation>
    </message>
    <message>
        <source>its content declares a document type, which no spreadsheet does</source>
        <translation>ihr Inhalt deklariert einen Dokumenttyp, was keine Tabellenkalkulation tut</translation>
    </message>
    <message>
        <source>its content is damaged (%1, line %2)</source>
        <translation>ihr Inhalt ist beschädigt (%1, Zeile %2)</translation>
    </message>
    <message>
        <source>cell %1 holds a formula whose result the file does not give; open the workbook in a spreadsheet and save it again</source>
        <translation>Zelle %1 enthält eine Formel, deren Ergebnis die Datei nicht angibt; öffnen Sie die Arbeitsmappe in einer Tabellenkalkulation und speichern Sie sie erneut</translation>
    </message>
    <message>
        <source>row %1 has a cell past the last column of a sheet (%2)</source>
        <translation>Zeile %1 hat eine Zelle hinter der letzten Spalte eines Tabellenblatts (%2)</translation>
    </message>
    <message>
        <source>the sheet has text past its last row (%1)</source>
        <translation>das Tabellenblatt hat Text hinter seiner letzten Zeile (%1)</translation>
    </message>
</context>
<context>
    <name>OpenSmtpdMailSystem</name>
    <message>
        <source>OpenSMTPD refuses names past ASCII when mail comes for them (&quot;Recipient address syntax error&quot;): mail to it bounces.</source>
        <translation>OpenSMTPD weist Namen jenseits von ASCII zurück, wenn Mail für sie ankommt (&quot;Recipient address syntax error&quot;): Mail dorthin kommt zurück.</translation>
    </message>
</context>
<context>
    <name>ReadingChoice</name>
    <message>
        <source>Comma ,</source>
        <translation>Komma ,</translation>
    </message>
    <message>
        <source>Semicolon ;</source>
        <translation>Semikolon ;</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Tabulator</translation>
    </message>
    <message>
        <source>Bar |</source>
        <translation>Senkrechter Strich |</translation>
    </message>
    <message>
        <source>System (%1)</source>
        <translation>System (%1)</translation>
    </message>
    <message>
        <source>tab</source>
        <translation>Tabulator</translation>
    </message>
</context>
<context>
    <name>RemovalGuard</name>
    <message>
        <source>it would remove %1 of the %2 aliases of the old file, more than the %3 allowed (was the table cut short?)</source>
        <translation>es würde %1 der %2 Aliase der alten Datei entfernen, mehr als die erlaubten %3 (wurde die Tabelle abgeschnitten?)</translation>
    </message>
    <message>
        <source>the aliases of the old file could not be counted (%1), so what the write would remove or change is not known</source>
        <translation>die Aliase der alten Datei konnten nicht gezählt werden (%1), daher ist nicht bekannt, was das Schreiben entfernen oder ändern würde</translation>
    </message>
    <message>
        <source>it would change %1 of the %2 aliases of the old file, more than the %3 allowed (was the table cut short?)</source>
        <translation>es würde %1 der %2 Aliase der alten Datei ändern, mehr als die erlaubten %3 (wurde die Tabelle abgeschnitten?)</translation>
    </message>
    <message>
        <source>%1 N (a number, a share like 60%, or all)</source>
        <translation>%1 N (eine Zahl, ein Anteil wie 60% oder all)</translation>
    </message>
</context>
<context>
    <name>ResolvedPath</name>
    <message>
        <source>no file name is given</source>
        <translation>es ist kein Dateiname angegeben</translation>
    </message>
    <message>
        <source>can&apos;t open its folder (%1)</source>
        <translation>ihr Ordner kann nicht geöffnet werden (%1)</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>sie ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>it is a symbolic link to %1, which is not a regular file</source>
        <translation>sie ist ein symbolischer Link auf %1, das keine reguläre Datei ist</translation>
    </message>
    <message>
        <source>it is a symbolic link to %1, a missing file in a directory you may not write</source>
        <translation>sie ist ein symbolischer Link auf %1, eine fehlende Datei in einem Verzeichnis, in das Sie nicht schreiben dürfen</translation>
    </message>
    <message>
        <source>can&apos;t look at %1 (%2)</source>
        <translation>%1 kann nicht untersucht werden (%2)</translation>
    </message>
    <message>
        <source>it is a symbolic link owned by another user (uid %1); only links owned by you or root are followed</source>
        <translation>sie ist ein symbolischer Link eines anderen Benutzers (UID %1); nur Links, die Ihnen oder root gehören, werden verfolgt</translation>
    </message>
    <message>
        <source>its folder %1 is a symbolic link owned by another user (uid %2); only links owned by you or root are followed</source>
        <translation>ihr Ordner %1 ist ein symbolischer Link eines anderen Benutzers (UID %2); nur Links, die Ihnen oder root gehören, werden verfolgt</translation>
    </message>
    <message>
        <source>it leads to %1, a symbolic link owned by another user (uid %2); only links owned by you or root are followed</source>
        <translation>sie führt zu %1, einem symbolischen Link eines anderen Benutzers (UID %2); nur Links, die Ihnen oder root gehören, werden verfolgt</translation>
    </message>
    <message>
        <source>it is a chain of more than %1 symbolic links</source>
        <translation>sie ist eine Kette von mehr als %1 symbolischen Links</translation>
    </message>
    <message>
        <source>can&apos;t read the symbolic link %1 (%2)</source>
        <translation>der symbolische Link %1 kann nicht gelesen werden (%2)</translation>
    </message>
    <message>
        <source>%1 is a symbolic link in a folder that another user may write; links there are not followed, whoever owns them</source>
        <translation>%1 ist ein symbolischer Link in einem Ordner, in den ein anderer Benutzer schreiben darf; Links dort werden nicht verfolgt, egal wem sie gehören</translation>
    </message>
</context>
<context>
    <name>RowNames</name>
    <message>
        <source>row %1</source>
        <translation>Zeile %1</translation>
    </message>
    <message>
        <source>CSV line %1</source>
        <translation>CSV-Zeile %1</translation>
    </message>
    <message>
        <source>Row %1</source>
        <translation>Zeile %1</translation>
    </message>
</context>
<context>
    <name>RuleExpansion</name>
    <message>
        <source>Rule &quot;%1&quot; from %2 never settles: it brings back its own key. No aliases were made.</source>
        <translation>Die Regel &quot;%1&quot; aus %2 kommt nie zur Ruhe: sie bringt ihren eigenen Schlüssel zurück. Es wurden keine Aliase erstellt.</translation>
    </message>
    <message>
        <source>Rule &quot;%1&quot; from %2 makes the table too large (over %3 fields). No aliases were made.</source>
        <translation>Die Regel &quot;%1&quot; aus %2 macht die Tabelle zu groß (über %3 Felder). Es wurden keine Aliase erstellt.</translation>
    </message>
    <message>
        <source>Rule &quot;%1&quot; from %2 never settles: the rules keep changing each other. No aliases were made.</source>
        <translation>Die Regel &quot;%1&quot; aus %2 kommt nie zur Ruhe: die Regeln ändern einander immer weiter. Es wurden keine Aliase erstellt.</translation>
    </message>
    <message>
        <source>Rule &quot;%1&quot; from %2 replaced 1 field.</source>
        <translation>Die Regel &quot;%1&quot; aus %2 hat 1 Feld ersetzt.</translation>
    </message>
    <message>
        <source>Rule &quot;%1&quot; from %2 replaced %3 fields.</source>
        <translation>Die Regel &quot;%1&quot; aus %2 hat %3 Felder ersetzt.</translation>
    </message>
</context>
<context>
    <name>SafeReplace</name>
    <message>
        <source>it is not a regular file</source>
        <translation>sie ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>no file name is given</source>
        <translation>es ist kein Dateiname angegeben</translation>
    </message>
    <message>
        <source>it belongs to another user (uid %1); give a file of your own</source>
        <translation>sie gehört einem anderen Benutzer (UID %1); geben Sie eine eigene Datei an</translation>
    </message>
    <message>
        <source>can&apos;t write the new file (%1)</source>
        <translation>die neue Datei kann nicht geschrieben werden (%1)</translation>
    </message>
    <message>
        <source>can&apos;t make a file in its folder (%1)</source>
        <translation>in ihrem Ordner kann keine Datei angelegt werden (%1)</translation>
    </message>
    <message>
        <source>can&apos;t set the mode of the new file (%1)</source>
        <translation>die Rechte der neuen Datei können nicht gesetzt werden (%1)</translation>
    </message>
    <message>
        <source>%1 belonged to another user (uid %2); the new file is yours, with mode %3</source>
        <translation>%1 gehörte einem anderen Benutzer (UID %2); die neue Datei gehört Ihnen, mit den Rechten %3</translation>
    </message>
    <message>
        <source>can&apos;t give the new file a name in its folder (%1)</source>
        <translation>die neue Datei kann in ihrem Ordner keinen Namen bekommen (%1)</translation>
    </message>
    <message>
        <source>the new file was not opened</source>
        <translation>die neue Datei wurde nicht geöffnet</translation>
    </message>
    <message>
        <source>a write failed or was cut short (%1)</source>
        <translation>ein Schreibvorgang ist fehlgeschlagen oder wurde abgebrochen (%1)</translation>
    </message>
    <message>
        <source>syncing it to the disk failed (%1)</source>
        <translation>das Synchronisieren auf den Datenträger ist fehlgeschlagen (%1)</translation>
    </message>
    <message>
        <source>closing it failed (%1)</source>
        <translation>das Schließen ist fehlgeschlagen (%1)</translation>
    </message>
    <message>
        <source>syncing its folder to the disk failed (%1)</source>
        <translation>das Synchronisieren ihres Ordners auf den Datenträger ist fehlgeschlagen (%1)</translation>
    </message>
    <message>
        <source>can&apos;t put the new file in its place (%1)</source>
        <translation>die neue Datei kann nicht an ihre Stelle gesetzt werden (%1)</translation>
    </message>
    <message>
        <source>syncing its folder to the disk failed once the new file was in place (%1); after a crash the old file may be back</source>
        <translation>das Synchronisieren ihres Ordners auf den Datenträger ist fehlgeschlagen, nachdem die neue Datei an ihrer Stelle war (%1); nach einem Absturz kann die alte Datei wieder da sein</translation>
    </message>
    <message>
        <source>can&apos;t open it to write (%1)</source>
        <translation>sie kann nicht zum Schreiben geöffnet werden (%1)</translation>
    </message>
    <message>
        <source>it was replaced while it was checked</source>
        <translation>sie wurde ersetzt, während sie geprüft wurde</translation>
    </message>
    <message>
        <source>it can&apos;t be read again through /proc/self/fd</source>
        <translation>sie kann nicht erneut über /proc/self/fd gelesen werden</translation>
    </message>
</context>
<context>
    <name>SendmailMailSystem</name>
    <message>
        <source>Sendmail refuses names past ASCII (&quot;illegal alias name&quot;): it leaves the alias out, and mail to it bounces as to an unknown user.</source>
        <translation>Sendmail weist Namen jenseits von ASCII zurück (&quot;illegal alias name&quot;): es lässt den Alias weg, und Mail dorthin kommt wie an einen unbekannten Benutzer zurück.</translation>
    </message>
</context>
<context>
    <name>TableChecks</name>
    <message>
        <source>%1: the rule key %2 is a row kind: the rule rewrites the kind of every row of that kind.</source>
        <translation>%1: der Regelschlüssel %2 ist eine Zeilenart: die Regel schreibt die Art jeder Zeile dieser Art um.</translation>
    </message>
    <message>
        <source>%1: the rule key %2 is also the key of the rule on %3, which rewrites this rule&apos;s key: this rule does not apply as written.</source>
        <translation>%1: der Regelschlüssel %2 ist auch der Schlüssel der Regel in %3, die den Schlüssel dieser Regel umschreibt: diese Regel wirkt nicht wie geschrieben.</translation>
    </message>
    <message>
        <source>%1: the alias name %2 is the key of the rule on %3: the rule replaces the name too.</source>
        <translation>%1: der Aliasname %2 ist der Schlüssel der Regel in %3: die Regel ersetzt auch den Namen.</translation>
    </message>
    <message>
        <source>%1: the member %2 of the alias %3 holds a blank: a missing comma? It is written as it stands.</source>
        <translation>%1: das Mitglied %2 des Alias %3 enthält ein Leerzeichen: fehlt ein Komma? Es wird so geschrieben, wie es dasteht.</translation>
    </message>
    <message>
        <source>%1: the field %2 of the rule %3 holds a blank: a missing comma? It is written as it stands.</source>
        <translation>%1: das Feld %2 der Regel %3 enthält ein Leerzeichen: fehlt ein Komma? Es wird so geschrieben, wie es dasteht.</translation>
    </message>
</context>
<context>
    <name>TableInput</name>
    <message>
        <source>can&apos;t read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>TableReader</name>
    <message>
        <source>Can&apos;t open %1 as a CSV file to read.</source>
        <translation>%1 kann nicht als CSV-Datei zum Lesen geöffnet werden.</translation>
    </message>
    <message>
        <source>Can&apos;t read %1: the table is larger than %2, the limit for a table.</source>
        <translation>%1 kann nicht gelesen werden: die Tabelle ist größer als %2, die Grenze für eine Tabelle.</translation>
    </message>
    <message>
        <source>Can&apos;t read %1: the table has more than %2 rows, the limit for a table.</source>
        <translation>%1 kann nicht gelesen werden: die Tabelle hat mehr als %2 Zeilen, die Grenze für eine Tabelle.</translation>
    </message>
    <message>
        <source>Can&apos;t read %1: the table has more than %2 fields, the limit for a table.</source>
        <translation>%1 kann nicht gelesen werden: die Tabelle hat mehr als %2 Felder, die Grenze für eine Tabelle.</translation>
    </message>
    <message>
        <source>CSV line %1, column %2</source>
        <translation>CSV-Zeile %1, Spalte %2</translation>
    </message>
    <message>
        <source>Can&apos;t read %1 past CSV line %2: %3.</source>
        <translation>%1 kann nicht über CSV-Zeile %2 hinaus gelesen werden: %3.</translation>
    </message>
    <message>
        <source>Can&apos;t read %1: %2 holds bytes that are not valid %3, the encoding its byte-order mark names. Save the table again as %3.</source>
        <translation>%1 kann nicht gelesen werden: %2 enthält Bytes, die in %3, der Kodierung, die ihr Byte-Order-Mark nennt, ungültig sind. Speichern Sie die Tabelle erneut als %3.</translation>
    </message>
    <message>
        <source>Can&apos;t read %1: %2 holds bytes that are not valid %3. Give the table&apos;s encoding with --encoding NAME (for example --encoding windows-1252), or save the table as UTF-8.</source>
        <translation>%1 kann nicht gelesen werden: %2 enthält Bytes, die in %3 ungültig sind. Geben Sie die Kodierung der Tabelle mit --encoding NAME an (zum Beispiel --encoding windows-1252), oder speichern Sie die Tabelle als UTF-8.</translation>
    </message>
    <message>
        <source>%1 (the locale&apos;s encoding)</source>
        <translation>%1 (die Kodierung der Locale)</translation>
    </message>
    <message>
        <source>Can&apos;t read %1: %2 holds the control character U+%3. Not a text table?</source>
        <translation>%1 kann nicht gelesen werden: %2 enthält das Steuerzeichen U+%3. Keine Texttabelle?</translation>
    </message>
    <message>
        <source>Can&apos;t read %1: CSV line %2 is longer than %3 characters, the limit for a line. Not a text table?</source>
        <translation>%1 kann nicht gelesen werden: CSV-Zeile %2 ist länger als %3 Zeichen, die Grenze für eine Zeile. Keine Texttabelle?</translation>
    </message>
    <message>
        <source>Can&apos;t read %1: it changed while it was read (%2 bytes when opened, %3 read, %4 bytes now). Load it again once it is saved whole.</source>
        <translation>%1 kann nicht gelesen werden: sie hat sich während des Lesens geändert (%2 Bytes beim Öffnen, %3 gelesen, jetzt %4 Bytes). Laden Sie sie erneut, sobald sie vollständig gespeichert ist.</translation>
    </message>
    <message>
        <source>CSV line %1: the table ends inside this alias row, without a line end; it may have been cut short. Check its last alias, and end the table with a line end.</source>
        <translation>CSV-Zeile %1: die Tabelle endet in dieser Aliaszeile, ohne Zeilenende; sie wurde vielleicht abgeschnitten. Prüfen Sie ihren letzten Alias, und beenden Sie die Tabelle mit einem Zeilenende.</translation>
    </message>
    <message>
        <source>Can&apos;t read the sheet &quot;%1&quot; of %2: it is a CSV table, not a workbook.</source>
        <translation>Das Tabellenblatt &quot;%1&quot; von %2 kann nicht gelesen werden: sie ist eine CSV-Tabelle, keine Arbeitsmappe.</translation>
    </message>
    <message>
        <source>Can&apos;t read %1: %2.</source>
        <translation>%1 kann nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source> of the sheet &quot;%1&quot;</source>
        <translation> des Tabellenblatts &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Can&apos;t read %1: cell %2 holds a line break, but a cell is one field of the table. Put each field in a cell of its own.</source>
        <translation>%1 kann nicht gelesen werden: Zelle %2 enthält einen Zeilenumbruch, eine Zelle ist aber ein Feld der Tabelle. Setzen Sie jedes Feld in eine eigene Zelle.</translation>
    </message>
    <message>
        <source>Can&apos;t read %1: cell %2 holds the control character U+%3.</source>
        <translation>%1 kann nicht gelesen werden: Zelle %2 enthält das Steuerzeichen U+%3.</translation>
    </message>
    <message>
        <source>Can&apos;t read %1: row %2 holds more than %3 characters, the limit for a line.</source>
        <translation>%1 kann nicht gelesen werden: Zeile %2 enthält mehr als %3 Zeichen, die Grenze für eine Zeile.</translation>
    </message>
    <message>
        <source>CSV line %1: the table ends inside this rule row, without a line end; it may have been cut short. Check its last rules, and end the table with a line end.</source>
        <translation>CSV-Zeile %1: die Tabelle endet in dieser Regelzeile, ohne Zeilenende; sie wurde vielleicht abgeschnitten. Prüfen Sie ihre letzten Regeln, und beenden Sie die Tabelle mit einem Zeilenende.</translation>
    </message>
    <message>
        <source>CSV line %1: the table ends inside this comment row, without a line end; it may have been cut short. Check its last rows, and end the table with a line end.</source>
        <translation>CSV-Zeile %1: die Tabelle endet in dieser Kommentarzeile, ohne Zeilenende; sie wurde vielleicht abgeschnitten. Prüfen Sie ihre letzten Zeilen, und beenden Sie die Tabelle mit einem Zeilenende.</translation>
    </message>
    <message>
        <source>CSV line %1: the table ends inside this row, without a line end; it may have been cut short. Check its last rows, and end the table with a line end.</source>
        <translation>CSV-Zeile %1: die Tabelle endet in dieser Zeile, ohne Zeilenende; sie wurde vielleicht abgeschnitten. Prüfen Sie ihre letzten Zeilen, und beenden Sie die Tabelle mit einem Zeilenende.</translation>
    </message>
    <message>
        <source>Can&apos;t read %1: its rows hold more than %2 of text, the limit for a table.</source>
        <translation>%1 kann nicht gelesen werden: ihre Zeilen enthalten mehr als %2 Text, die Grenze für eine Tabelle.</translation>
    </message>
</context>
<context>
    <name>Warnings</name>
    <message>
        <source>1 more warning is not shown.</source>
        <translation>1 weitere Warnung wird nicht angezeigt.</translation>
    </message>
    <message>
        <source>%1 more warnings are not shown.</source>
        <translation>%1 weitere Warnungen werden nicht angezeigt.</translation>
    </message>
</context>
<context>
    <name>WorkbookReader</name>
    <message>
        <source>it holds no sheet</source>
        <translation>sie enthält kein Tabellenblatt</translation>
    </message>
    <message>
        <source>it has no sheet &quot;%1&quot;; its sheets are %2</source>
        <translation>sie hat kein Tabellenblatt &quot;%1&quot;; ihre Tabellenblätter sind %2</translation>
    </message>
    <message>
        <source>it is no workbook (.ods, .fods, .xlsx)</source>
        <translation>sie ist keine Arbeitsmappe (.ods, .fods, .xlsx)</translation>
    </message>
    <message>
        <source>it is a password-protected workbook or one in the old .xls format; save it as .xlsx or .ods without a password</source>
        <translation>sie ist eine kennwortgeschützte Arbeitsmappe oder eine im alten .xls-Format; speichern Sie sie als .xlsx oder .ods ohne Kennwort</translation>
    </message>
    <message>
        <source>it is larger than %1, the limit for a table</source>
        <translation>sie ist größer als %1, die Grenze für eine Tabelle</translation>
    </message>
    <message>
        <source>it is damaged: %1</source>
        <translation>sie ist beschädigt: %1</translation>
    </message>
    <message>
        <source>it is an OpenDocument file but no spreadsheet</source>
        <translation>sie ist eine OpenDocument-Datei, aber keine Tabellenkalkulation</translation>
    </message>
    <message>
        <source>it is encrypted; save it without a password</source>
        <translation>sie ist verschlüsselt; speichern Sie sie ohne Kennwort</translation>
    </message>
    <message>
        <source>it is a zip archive but holds no workbook (.ods, .xlsx)</source>
        <translation>sie ist ein ZIP-Archiv, enthält aber keine Arbeitsmappe (.ods, .xlsx)</translation>
    </message>
    <message>
        <source>it unpacks to more than %1, the limit for a table</source>
        <translation>sie entpackt sich zu mehr als %1, der Grenze für eine Tabelle</translation>
    </message>
</context>
<context>
    <name>WorkbookWriter</name>
    <message>
        <source>the table has %1 rows, more than the %2 of a sheet</source>
        <translation>die Tabelle hat %1 Zeilen, mehr als die %2 eines Tabellenblatts</translation>
    </message>
    <message>
        <source>row %1 has %2 fields, more than the %3 columns of a sheet</source>
        <translation>Zeile %1 hat %2 Felder, mehr als die %3 Spalten eines Tabellenblatts</translation>
    </message>
    <message>
        <source>the workbook can&apos;t be made (%1)</source>
        <translation>die Arbeitsmappe kann nicht erstellt werden (%1)</translation>
    </message>
    <message>
        <source>no temporary file can be made (%1)</source>
        <translation>es kann keine temporäre Datei angelegt werden (%1)</translation>
    </message>
    <message>
        <source>the workbook can&apos;t be made</source>
        <translation>die Arbeitsmappe kann nicht erstellt werden</translation>
    </message>
    <message>
        <source>row %1 can&apos;t be written (%2)</source>
        <translation>Zeile %1 kann nicht geschrieben werden (%2)</translation>
    </message>
    <message>
        <source>the workbook can&apos;t be read back (%1)</source>
        <translation>die Arbeitsmappe kann nicht zurückgelesen werden (%1)</translation>
    </message>
    <message>
        <source>the workbook would not give row %1 of the table again</source>
        <translation>die Arbeitsmappe würde Zeile %1 der Tabelle nicht wieder ergeben</translation>
    </message>
    <message>
        <source>the workbook would not read back (%1)</source>
        <translation>die Arbeitsmappe ließe sich nicht zurücklesen (%1)</translation>
    </message>
</context>
<context>
    <name>XlsxReader</name>
    <message>
        <source>its part %1 is damaged (%2, line %3)</source>
        <translation>ihr Teil %1 ist beschädigt (%2, Zeile %3)</translation>
    </message>
    <message>
        <source>its part %1 declares a document type, which no workbook does</source>
        <translation>ihr Teil %1 deklariert einen Dokumenttyp, was keine Arbeitsmappe tut</translation>
    </message>
    <message>
        <source>it names no workbook in it</source>
        <translation>sie nennt keine Arbeitsmappe darin</translation>
    </message>
    <message>
        <source>its sheet &quot;%1&quot; has no part in it</source>
        <translation>ihr Tabellenblatt &quot;%1&quot; hat keinen Teil darin</translation>
    </message>
    <message>
        <source>its shared strings declare a document type, which no workbook does</source>
        <translation>ihre gemeinsamen Zeichenketten deklarieren einen Dokumenttyp, was keine Arbeitsmappe tut</translation>
    </message>
    <message>
        <source>its sheet declares a document type, which no workbook does</source>
        <translation>ihr Tabellenblatt deklariert einen Dokumenttyp, was keine Arbeitsmappe tut</translation>
    </message>
    <message>
        <source>its sheet is damaged (row %1 comes after row %2)</source>
        <translation>ihr Tabellenblatt ist beschädigt (Zeile %1 folgt auf Zeile %2)</translation>
    </message>
    <message>
        <source>the sheet has text past its last row (%1)</source>
        <translation>das Tabellenblatt hat Text hinter seiner letzten Zeile (%1)</translation>
    </message>
    <message>
        <source>its sheet is damaged (cell %1 is out of place)</source>
        <translation>ihr Tabellenblatt ist beschädigt (Zelle %1 steht an falscher Stelle)</translation>
    </message>
    <message>
        <source>row %1 has a cell past the last column of a sheet (%2)</source>
        <translation>Zeile %1 hat eine Zelle hinter der letzten Spalte eines Tabellenblatts (%2)</translation>
    </message>
    <message>
        <source>cell %1 holds a formula whose result the file does not give; open the workbook in a spreadsheet and save it again</source>
        <translation>Zelle %1 enthält eine Formel, deren Ergebnis die Datei nicht angibt; öffnen Sie die Arbeitsmappe in einer Tabellenkalkulation und speichern Sie sie erneut</translation>
    </message>
    <message>
        <source>its sheet is damaged (cell %1 names no shared string)</source>
        <translation>ihr Tabellenblatt ist beschädigt (Zelle %1 nennt keine gemeinsame Zeichenkette)</translation>
    </message>
</context>
<context>
    <name>XmlParser</name>
    <message>
        <source>out of memory</source>
        <translation>kein Speicher mehr</translation>
    </message>
    <message>
        <source>not well-formed</source>
        <translation>nicht wohlgeformt</translation>
    </message>
</context>
<context>
    <name>ZipArchive</name>
    <message>
        <source>its zip archive can&apos;t be read (%1)</source>
        <translation>ihr ZIP-Archiv kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>it is no zip archive</source>
        <translation>sie ist kein ZIP-Archiv</translation>
    </message>
    <message>
        <source>it holds no part %1</source>
        <translation>sie enthält keinen Teil %1</translation>
    </message>
    <message>
        <source>the part %1 is damaged (%2)</source>
        <translation>der Teil %1 ist beschädigt (%2)</translation>
    </message>
    <message>
        <source>it is encrypted</source>
        <translation>sie ist verschlüsselt</translation>
    </message>
    <message>
        <source>the part %1 unpacks to more than the limit</source>
        <translation>der Teil %1 entpackt sich zu mehr als der Grenze</translation>
    </message>
    <message>
        <source>the part %1 is compressed in a way that can&apos;t be read</source>
        <translation>der Teil %1 ist auf eine Weise komprimiert, die nicht gelesen werden kann</translation>
    </message>
    <message>
        <source>it is shorter than its directory says</source>
        <translation>sie ist kürzer, als ihr Verzeichnis angibt</translation>
    </message>
    <message>
        <source>it is longer than its directory says</source>
        <translation>sie ist länger, als ihr Verzeichnis angibt</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>%1: the comparison was skipped: %2
</source>
        <translation>%1: der Vergleich wurde übersprungen: %2
</translation>
    </message>
    <message>
        <source>the table %1 gave no alias line; -w would leave &quot;%2&quot; as it is</source>
        <translation>die Tabelle %1 ergab keine Aliaszeile; -w würde &quot;%2&quot; unverändert lassen</translation>
    </message>
    <message>
        <source>-w would not write &quot;%1&quot;: %2</source>
        <translation>-w würde &quot;%1&quot; nicht schreiben: %2</translation>
    </message>
    <message>
        <source>-w would not write &quot;%1&quot;: its folder %2 is missing or not writable</source>
        <translation>-w würde &quot;%1&quot; nicht schreiben: ihr Ordner %2 fehlt oder ist nicht beschreibbar</translation>
    </message>
    <message>
        <source>%1 needs a file name</source>
        <translation>%1 braucht einen Dateinamen</translation>
    </message>
    <message>
        <source>%1 needs an encoding name</source>
        <translation>%1 braucht den Namen einer Kodierung</translation>
    </message>
    <message>
        <source>%1 needs a separator</source>
        <translation>%1 braucht ein Trennzeichen</translation>
    </message>
    <message>
        <source>%1 needs a sheet name</source>
        <translation>%1 braucht den Namen eines Tabellenblatts</translation>
    </message>
    <message>
        <source>%1 needs a number of aliases, a share (5%) or &quot;all&quot;</source>
        <translation>%1 braucht eine Anzahl Aliase, einen Anteil (5%) oder &quot;all&quot;</translation>
    </message>
    <message>
        <source>--check writes nothing; leave out -w</source>
        <translation>--check schreibt nichts; lassen Sie -w weg</translation>
    </message>
    <message>
        <source>-o and --output name the same file; give one of them</source>
        <translation>-o und --output nennen dieselbe Datei; geben Sie nur eines an</translation>
    </message>
    <message>
        <source>--import makes a table and converts nothing; leave out %1</source>
        <translation>--import erstellt eine Tabelle und wandelt nichts um; lassen Sie %1 weg</translation>
    </message>
    <message>
        <source>--factor needs --import FILE</source>
        <translation>--factor braucht --import DATEI</translation>
    </message>
    <message>
        <source>--sheet needs a workbook: -r FILE</source>
        <translation>--sheet braucht eine Arbeitsmappe: -r DATEI</translation>
    </message>
    <message>
        <source>--sheet works only with -x or --check</source>
        <translation>--sheet geht nur mit -x oder --check</translation>
    </message>
    <message>
        <source>-o works only with -x or --check</source>
        <translation>-o geht nur mit -x oder --check</translation>
    </message>
    <message>
        <source>-r - (standard input) works only with -x or --check</source>
        <translation>-r - (Standardeingabe) geht nur mit -x oder --check</translation>
    </message>
    <message>
        <source>Usage: quillet [-r FILE] [-w] [-o FILE] [--check] [-x] [--encoding NAME] [--separator C]
               [--sheet NAME] [--json]
       quillet --import FILE [--factor] [-o FILE]
</source>
        <translation>Aufruf: quillet [-r DATEI] [-w] [-o DATEI] [--check] [-x] [--encoding NAME]
               [--separator Z] [--sheet NAME] [--json]
       quillet --import DATEI [--factor] [-o DATEI]
</translation>
    </message>
    <message>
        <source>the argument &quot;%1&quot; holds bytes that are not valid in the locale&apos;s encoding; rename the file</source>
        <translation>das Argument &quot;%1&quot; enthält Bytes, die in der Kodierung der Locale ungültig sind; benennen Sie die Datei um</translation>
    </message>
    <message>
        <source>stray argument &quot;%1&quot;</source>
        <translation>überzähliges Argument &quot;%1&quot;</translation>
    </message>
    <message>
        <source>stray argument &quot;%1&quot; after -r -</source>
        <translation>überzähliges Argument &quot;%1&quot; nach -r -</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unbekannte Option %1</translation>
    </message>
    <message>
        <source>%1 is given twice</source>
        <translation>%1 ist doppelt angegeben</translation>
    </message>
    <message>
        <source>stray argument &quot;%1&quot; after %2</source>
        <translation>überzähliges Argument &quot;%1&quot; nach %2</translation>
    </message>
    <message>
        <source>stray argument &quot;%1&quot; after %2 %3</source>
        <translation>überzähliges Argument &quot;%1&quot; nach %2 %3</translation>
    </message>
    <message>
        <source>unknown encoding &quot;%1&quot;</source>
        <translation>unbekannte Kodierung &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--separator takes one character or &quot;tab&quot;, not &quot;%1&quot;</source>
        <translation>--separator nimmt ein Zeichen oder &quot;tab&quot;, nicht &quot;%1&quot;</translation>
    </message>
    <message>
        <source>quillet: can&apos;t write the table to standard output: %1
</source>
        <translation>quillet: die Tabelle kann nicht auf die Standardausgabe geschrieben werden: %1
</translation>
    </message>
    <message>
        <source>a write failed or was cut short (%1)</source>
        <translation>ein Schreibvorgang ist fehlgeschlagen oder wurde abgebrochen (%1)</translation>
    </message>
    <message>
        <source>quillet: can&apos;t write the table %1: %2</source>
        <translation>quillet: die Tabelle %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>quillet: -o names the aliases file being imported, %1; give another file
</source>
        <translation>quillet: -o nennt die Aliasdatei, die importiert wird, %1; geben Sie eine andere Datei an
</translation>
    </message>
    <message>
        <source>quillet: can&apos;t write the table %1: %2
</source>
        <translation>quillet: die Tabelle %1 kann nicht geschrieben werden: %2
</translation>
    </message>
    <message>
        <source>%1 needs a mail system: postfix, exim, sendmail or opensmtpd</source>
        <translation>%1 braucht ein Mailsystem: postfix, exim, sendmail oder opensmtpd</translation>
    </message>
    <message>
        <source>%1 needs an alias name</source>
        <translation>%1 braucht einen Aliasnamen</translation>
    </message>
    <message>
        <source>%1 needs a user or an address</source>
        <translation>%1 braucht einen Benutzer oder eine Adresse</translation>
    </message>
    <message>
        <source>%1 needs a domain</source>
        <translation>%1 braucht eine Domain</translation>
    </message>
    <message>
        <source>%1 needs a folder</source>
        <translation>%1 braucht einen Ordner</translation>
    </message>
    <message>
        <source>give one of --who and --where</source>
        <translation>geben Sie --who oder --where an</translation>
    </message>
    <message>
        <source>--who and --where write nothing; leave out %1</source>
        <translation>--who und --where schreiben nichts; lassen Sie %1 weg</translation>
    </message>
    <message>
        <source>%1 works only with --who, --where or --check</source>
        <translation>%1 geht nur mit --who, --where oder --check</translation>
    </message>
    <message>
        <source>--check needs a table (-r FILE) or an aliases file (-o FILE)</source>
        <translation>--check braucht eine Tabelle (-r DATEI) oder eine Aliasdatei (-o DATEI)</translation>
    </message>
    <message>
        <source>-o needs -w, --check, --who or --where</source>
        <translation>-o braucht -w, --check, --who oder --where</translation>
    </message>
    <message>
        <source>%1 needs -w or --check</source>
        <translation>%1 braucht -w oder --check</translation>
    </message>
    <message>
        <source>--mail-system works only with -x or --check</source>
        <translation>--mail-system geht nur mit -x oder --check</translation>
    </message>
    <message>
        <source>--rebuild needs -w and -x</source>
        <translation>--rebuild braucht -w und -x</translation>
    </message>
    <message>
        <source>--rebuild can&apos;t check a map of %1 yet; run its own newaliases</source>
        <translation>--rebuild kann eine Datenbank von %1 noch nicht prüfen; führen Sie dessen eigenes newaliases aus</translation>
    </message>
    <message>
        <source>Turns a CSV table into a mail system&apos;s &quot;aliases&quot; file.

  -r FILE            load the table FILE (CSV, .ods, .xlsx); -r - reads stdin
  -w                 write &quot;aliases&quot; in the current directory
  -o, --output FILE  write FILE instead (with --check: compare with it)
  --check [--json]   check the table (alone: the file -o FILE); show changes
  --who NAME         where mail to NAME goes; --where ADDRESS: who reaches it
  -x                 exit when done instead of opening the window
  --max-removed N, --max-changed N  let a write remove, change N (or N%, all)
  --mail-system NAME postfix, exim, sendmail, opensmtpd (default: the local one)
  --rebuild          after a write, rebuild the mail system&apos;s map and check it
  --import FILE      the aliases FILE as a table (-o .csv/.ods); --factor: rules
  --encoding NAME, --separator C  the table&apos;s encoding; its field separator
  --help, --version  show this text, or the version
Exit status: 0 done; 1 the table did not load, or &quot;aliases&quot; was not (or would
not be) written, the old file kept; 2 a command line that can&apos;t run, or
--check warned. Example: quillet -r table.csv -o /etc/aliases -w -x --rebuild
Rows, checks, limits, --import, --who (--users, --root...): see quillet(1).
</source>
        <translation>Wandelt eine CSV-Tabelle in die &quot;aliases&quot;-Datei eines Mailsystems um.

  -r DATEI           Tabelle DATEI laden (CSV, .ods, .xlsx); -r - liest stdin
  -w                 &quot;aliases&quot; im aktuellen Verzeichnis schreiben
  -o, --output DATEI stattdessen DATEI schreiben (mit --check: vergleichen)
  --check [--json]   Tabelle prüfen (allein: Datei -o DATEI); Änderungen zeigen
  --who NAME         wohin Mail an NAME geht; --where ADRESSE: wer sie erreicht
  -x                 nach getaner Arbeit beenden, statt das Fenster zu öffnen
  --max-removed N, --max-changed N  Schreiben darf N entfernen, ändern (N%, all)
  --mail-system NAME postfix, exim, sendmail, opensmtpd (Standard: das lokale)
  --rebuild          nach -w die Datenbank des Mailsystems erneuern und prüfen
  --import DATEI     Aliasdatei als Tabelle (-o .csv/.ods); --factor: Regeln
  --encoding NAME, --separator Z  Kodierung der Tabelle; ihr Feldtrennzeichen
  --help, --version  diesen Text oder die Version zeigen
Exit-Status: 0 fertig; 1 Tabelle nicht geladen oder &quot;aliases&quot; (würde) nicht
geschrieben, alte Datei behalten; 2 Befehlszeile nicht ausführbar, oder --check
warnte. Beispiel: quillet -r table.csv -o /etc/aliases -w -x --rebuild
Zeilen, Prüfungen, Grenzen, --import, --who (--users, --root...): quillet(1).
</translation>
    </message>
    <message>
        <source>%1 takes a number of aliases, a share (5%) or &quot;all&quot;, not &quot;%2&quot;</source>
        <translation>%1 nimmt eine Anzahl Aliase, einen Anteil (5%) oder &quot;all&quot;, nicht &quot;%2&quot;</translation>
    </message>
    <message>
        <source>--mail-system takes one of %1, not &quot;%2&quot;</source>
        <translation>--mail-system nimmt eines von %1, nicht &quot;%2&quot;</translation>
    </message>
    <message>
        <source>%1: aliases %2, comments %3, rules %4, warnings %5, for %6
</source>
        <translation>%1: Aliase %2, Kommentare %3, Regeln %4, Warnungen %5, für %6
</translation>
    </message>
    <message>
        <source>quillet: if the table is whole, allow that with %1
</source>
        <translation>quillet: wenn die Tabelle vollständig ist, erlauben Sie das mit %1
</translation>
    </message>
    <message>
        <source>quillet: warning: %1
</source>
        <translation>quillet: Warnung: %1
</translation>
    </message>
    <message>
        <source>quillet: %1; %2 is written
</source>
        <translation>quillet: %1; %2 wird geschrieben
</translation>
    </message>
    <message>
        <source>syncing it to the disk failed (%1)</source>
        <translation>das Synchronisieren auf den Datenträger ist fehlgeschlagen (%1)</translation>
    </message>
    <message>
        <source>--json works only with --check -r FILE, --who or --where</source>
        <translation>--json geht nur mit --check -r DATEI, --who oder --where</translation>
    </message>
</context>
</TS>
