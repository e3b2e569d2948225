#ifndef OPTIONSTORE_H
#define OPTIONSTORE_H

#include <QStringList>

// Records the options of a command line: every argument that begins with
// "-", the argument after it as its value (unless that is an option too),
// and all plain arguments up to the next option as its rest.
//
// For "prog -r a.csv b -w": "-r" has the value "a.csv" and the rest "a.csv b";
// "-w" has an empty value and rest.
class OptionStore
{
public:
    void parse(int argc, char **argv);
    void add(const QString &name, const QString &value, const QString &rest,
             const QString &extra);

    // Exact letters only: "-R" does not count as "-r".
    bool contains(const QString &name) const;
    // Any letter case; the first option whose name upper-cases alike wins.
    QString value(const QString &name, const QString &defaultValue) const;

    // One entry per distinct name, as written.
    QStringList names;
    QStringList values;
    QStringList rests;
    QStringList extras;

    // One entry per distinct upper-cased name.
    QStringList upperNames;
    QStringList upperValues;
    QStringList upperRests;
    QStringList upperExtras;

    // One entry per option given, repetitions included.
    QStringList allNames;
    QStringList allUpperNames;
    QStringList allValues;
    QStringList allRests;
    QStringList allExtras;
};

extern OptionStore options;

#endif // OPTIONSTORE_H
