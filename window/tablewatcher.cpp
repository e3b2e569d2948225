#include "window/tablewatcher.h"

#include <QFileInfo>

TableWatcher::TableWatcher(QObject *parent)
    : QObject(parent)
{
    quiet.setSingleShot(true);
    quiet.setInterval(300);
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &TableWatcher::touched);
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (QFileInfo::exists(watched) && !watcher.files().contains(watched))
            touched();
    });
    connect(&quiet, &QTimer::timeout, this, &TableWatcher::settle);
}

void TableWatcher::watch(const QString &path)
{
    const QString absolute = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (absolute == watched)
        return;
    if (!watcher.files().isEmpty())
        watcher.removePaths(watcher.files());
    if (!watcher.directories().isEmpty())
        watcher.removePaths(watcher.directories());
    quiet.stop();
    watched = absolute;
    follow();
}

void TableWatcher::touched()
{
    // A watch holds the file it was set on, which a save by renaming
    // another file over it unlinks: watch the file now at the path at
    // once, so that a save right after is heard too.
    follow();
    quiet.start();
}

void TableWatcher::settle()
{
    follow();
    if (QFileInfo(watched).isFile())
        emit changed();
}

// The file at the path, and its folder for when the path comes back.
void TableWatcher::follow()
{
    if (watched.isEmpty() || !QFileInfo(watched).isFile())
        return;
    if (watcher.files().contains(watched))
        watcher.removePath(watched);
    watcher.addPath(watched);
    const QString folder = QFileInfo(watched).absolutePath();
    if (!watcher.directories().contains(folder))
        watcher.addPath(folder);
}
