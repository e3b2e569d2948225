#ifndef TABLEWATCHER_H
#define TABLEWATCHER_H

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// Tells when the table at a path has changed on disk, once its writer is
// done: changes that follow each other closely are told once. Many
// editors save by writing another file and renaming it over the table, or
// by removing the table first; the watch then follows the new file at the
// same path, through its folder while the path is gone.
class TableWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TableWatcher(QObject *parent = nullptr);

    // Watches path from now on (none: nothing).
    void watch(const QString &path);
    const QString &path() const { return watched; }
    // How long the table must stay unchanged before the change is told.
    void setQuietTime(int ms) { quiet.setInterval(ms); }

signals:
    void changed();

private:
    void touched();
    void settle();
    void follow();

    QFileSystemWatcher watcher;
    QTimer quiet;
    QString watched;
};

#endif // TABLEWATCHER_H
