/*
 * Sorts a command line into parallel lists, in which one index gives an option's name, value, rest
 * and extra. parse() cuts the arguments at each option and hands the pieces to add(), which fills
 * the lists that contains() and value() search.
 */
#include "optionstore.h"

OptionStore options;

// A lone "-" counts too, so it ends the words of the option before it.
static bool isOption(const QString &argument)
{
    return argument.startsWith(QLatin1Char('-'));
}

void OptionStore::parse(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromUtf8(argv[i]));

    int i = 0;
    while (i < arguments.size()) {
        if (!isOption(arguments.at(i))) {
            ++i;
            continue;
        }
        int next = i + 1;
        while (next < arguments.size() && !isOption(arguments.at(next)))
            ++next;
        // In "prog -r a.csv b -w", i is 1 and next is 4: two words from index 2.
        const QStringList words = arguments.mid(i + 1, next - i - 1);
        add(arguments.at(i), words.value(0), words.join(QLatin1Char(' ')), QString());
        i = next;
    }
}

void OptionStore::add(const QString &name, const QString &value, const QString &rest,
                      const QString &extra)
{
    // The first wins: after "-R x -r y" both names are listed, but value() gives "x" for either.
    const QString upperName = name.toUpper();
    if (!names.contains(name)) {
        names.append(name);
        values.append(value);
        rests.append(rest);
        extras.append(extra);
    }
    if (!upperNames.contains(upperName)) {
        upperNames.append(upperName);
        upperValues.append(value);
        upperRests.append(rest);
        upperExtras.append(extra);
    }
    allNames.append(name);
    allUpperNames.append(upperName);
    allValues.append(value);
    allRests.append(rest);
    allExtras.append(extra);
}

bool OptionStore::contains(const QString &name) const
{
    return names.contains(name);
}

QString OptionStore::value(const QString &name, const QString &defaultValue) const
{
    const int at = upperNames.indexOf(name.toUpper());
    return at < 0 ? defaultValue : upperValues.at(at);
}
