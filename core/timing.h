#ifndef TIMING_H
#define TIMING_H

#include <QLoggingCategory>

// How long each stage of a conversion takes, for large tables. Off unless
// asked for: QT_LOGGING_RULES="quillet.timing.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcTiming)

#endif // TIMING_H
