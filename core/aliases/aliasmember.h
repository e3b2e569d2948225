#ifndef ALIASMEMBER_H
#define ALIASMEMBER_H

#include <QString>
#include <QStringList>
#include <QStringView>

// How a member of a table is written into an aliases file, so that the
// mail system delivers to what the member says. The delivery agent reads
// an alias's members as a list of addresses, where blanks and , : ; @ < >
// ( ) [ ] \ " have meanings of their own; only double quotes keep such a
// text whole.
struct WrittenMember
{
    enum Verdict {
        AsIs,      // written as the table has it
        Rewritten, // written as text, in the form that keeps its meaning
        Misread,   // written as it stands, though the mail system reads it otherwise
        Refused    // another mail system's item: its alias is not written
    };
    Verdict verdict = AsIs;
    QString text; // the written form; for Refused, why

};

// A command ("|cmd", also "| cmd"), a file ("/path") or an include
// (":include:/path") that holds a blank or such a character is written in
// double quotes with \ and " escaped, so that the whole text is the
// command, path or include:
//     |/usr/bin/vacation -a ann ann   gives  "|/usr/bin/vacation -a ann ann"
// "Name <address>" whose name holds a comma or the like gets the name in
// quotes:
//     Smith, John <js@x.org>          gives  "Smith, John" <js@x.org>
// Any other member with a comma, a semicolon, a backslash or an unbalanced
// [ ( < is Misread: no form keeps its meaning.
WrittenMember writtenMember(QStringView member);

// A first look at a member as size bytes of UTF-8: false when it is
// surely written as it is, as almost every member is.
bool mayNeedWrittenForm(const char *member, int size);

// Whether member is a command, a file or an include, which may hold blanks.
bool isDeliveryTarget(QStringView member);

#endif // ALIASMEMBER_H
