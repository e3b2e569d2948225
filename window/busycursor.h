#ifndef BUSYCURSOR_H
#define BUSYCURSOR_H

#include <QGuiApplication>

// Shows the busy cursor over the application for as long as it lives: work
// goes on, and the window can still be used.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

#endif // BUSYCURSOR_H
