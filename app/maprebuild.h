#ifndef MAPREBUILD_H
#define MAPREBUILD_H

#include <QCoreApplication>
#include <QString>

class MailSystem;

// The map a mail system reads an aliases file through: how old it is,
// and its rebuild, checked by asking the map for every alias of the file.
class MapRebuild
{
    Q_DECLARE_TR_FUNCTIONS(MapRebuild)

public:
    MapRebuild(const MailSystem &system, const QString &aliasesFile);

    // Why the map does not hold what the file says as far as its age
    // tells (missing, or older than the file); empty when it is current
    // or the mail system reads the file itself.
    QString staleness() const;
    // Whether there is a map to be stale: the mail system keeps one, and
    // it was built.
    bool mapExists() const;
    // Rebuilds the map and asks it for each alias of the file; empty when
    // it answers as the file says, else what went wrong, naming the map.
    QString rebuild() const;

private:
    QString mapFile() const;
    QString checkAnswers() const;

    const MailSystem &system;
    QString path;
};

#endif // MAPREBUILD_H
