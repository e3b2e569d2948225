/*
 * Defines the log category for timings, with messages below info level disabled by default.
 */
#include "core/timing.h"

Q_LOGGING_CATEGORY(lcTiming, "quillet.timing", QtInfoMsg)
