#pragma once

#include <QString>
#include <QStringList>

// Where Cuebrow keeps its files: the XDG base directories, which the companion plugin computes
// the same way. Settings (config.json, cuebrow.conf) go to $XDG_CONFIG_HOME/cuebrow, scripts and
// the event log to $XDG_DATA_HOME/cuebrow. An unset, empty or relative variable means the
// standard default under the home folder (~/.config, ~/.local/share). Every path is computed
// from the environment on each call, so a test's temporary home decides all of them.
namespace AppSupport {

enum class Folder { config, data };

// Earlier versions kept every file in home + this folder.
inline constexpr const char *legacyRelativeFolder = "Library/Application Support/Cuebrow";

// The user's home folder: HOME, or the user database's when HOME is unset or unusable; empty
// when there is none, and then every path below is empty and every read or write fails.
QString homeFolder();

// $XDG_CONFIG_HOME or $XDG_DATA_HOME when absolute, else the default under the home folder.
QString baseFolder(Folder folder);

// baseFolder + "/cuebrow", not created.
QString folderPathWithoutCreating(Folder folder);

// The same folder, created with its missing parents, private to the user; a failure to create
// it is left to the following read or write to report.
QString folderPath(Folder folder);

// The file in use for `fileName`: the one in its folder, or, while a move of an earlier
// version's file failed and only that one exists, the earlier file, so that nothing the user
// had is ignored. filePath also creates the folder when the file is to be in it.
QString filePath(Folder folder, const QString &fileName);
QString filePathWithoutCreating(Folder folder, const QString &fileName);

// Where an earlier version kept `fileName`: the macOS-style folder, and for cuebrow.conf the
// place Qt's default settings used ($XDG_CONFIG_HOME/Cuebrow/Cuebrow.conf).
QString legacyFilePath(const QString &fileName);

struct KnownFile
{
    const char *name;
    Folder folder;
};
// Every file Cuebrow keeps, with its folder.
inline constexpr KnownFile knownFiles[] = {
    {"config.json", Folder::config},        {"cuebrow.conf", Folder::config},
    {"clipboard-content.md", Folder::data}, {"cuebrow-content.md", Folder::data},
    {"analytics.json", Folder::data},
};

} // namespace AppSupport
