#ifndef LOGSTYLE_H
#define LOGSTYLE_H

#include "core/message.h"

#include <QString>
#include <QTextCharFormat>

// What a line of the log pane is. Each tone has a colour of its own, so an
// aliases line marked for characters outside 7-bit ASCII never looks like a
// warning; warnings and errors are also bold and carry a prefix, which the
// log file keeps, so they stand apart without colour too. The closing line
// of a run is green when all went well, orange after warnings, red when
// something was not done. Everything but the aliases lines wraps.
enum class Tone {
    Output,    // an aliases line of plain 7-bit ASCII
    Marked,    // an aliases line with other characters (or NUL)
    Note,      // a note of the conversion, or a detail
    Heading,   // what a run does, on its first line
    Summary,   // what a load or a write did, all well
    Attention, // what a load or a write did, with warnings
    Warning,   // something in the table needs a look
    Error,     // something was not done
};

QTextCharFormat formatOf(Tone tone);
QString prefixOf(Tone tone);
Tone toneOf(const Message &message);
// A message's text as the pane and the log file show it, with its prefix.
QString textOf(const Message &message);
// Whether the pane shows the message only while "Verbose" is ticked.
bool isVerboseOnly(const Message &message);

#endif // LOGSTYLE_H
