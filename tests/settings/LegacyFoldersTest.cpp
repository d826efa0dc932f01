#include "settings/LegacyFolders.h"

#include "settings/AppSupport.h"
#include "support/ChildProcess.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using AppSupport::Folder;
using testing::HasSubstr;

namespace {

// Every byte value, a line break of each kind and no final newline: nothing may be re-encoded.
QByteArray awkwardBytes(const char *tag)
{
    QByteArray bytes(tag);
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes + "\r\n\n\r end";
}

struct OldFile
{
    QString legacy;  // relative to HOME
    QString current; // relative to HOME
};

const OldFile oldFiles[] = {
    {TempHome::legacyFile("config.json"), TempHome::configFile("config.json")},
    {TempHome::legacyFile("clipboard-content.md"), TempHome::dataFile("clipboard-content.md")},
    {TempHome::legacyFile("cuebrow-content.md"), TempHome::dataFile("cuebrow-content.md")},
    {TempHome::legacyFile("analytics.json"), TempHome::dataFile("analytics.json")},
    {".config/Cuebrow/Cuebrow.conf", TempHome::configFile("cuebrow.conf")},
};

// The macOS-style folder's files; the settings file in Qt's old place lies inside the config
// home itself and so always on the target's file system.
const OldFile *const libraryFilesEnd = oldFiles + 4;

void writeOldFiles(const TempHome &home, const OldFile *end = std::end(oldFiles))
{
    for (const OldFile *file = oldFiles; file != end; ++file) {
        const QString path = home.writeFile(file->legacy, awkwardBytes(qPrintable(file->legacy)));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
}

bool exists(const TempHome &home, const QString &relative)
{
    return QFileInfo::exists(home.path() + "/" + relative);
}

} // namespace

TEST(LegacyFolders, AFreshHomeGetsNothingAndNoLines)
{
    TempHome home;
    EXPECT_TRUE(LegacyFolders::moveToCurrentFolders().isEmpty());
    EXPECT_TRUE(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(LegacyFolders, EveryOldFileMovesByteForByteOnceAndTheEmptiedFoldersGo)
{
    TempHome home;
    writeOldFiles(home);
    // Another program's folder under Library keeps Library itself.
    home.writeFile("Library/Preferences/other.plist", "theirs");

    const QStringList lines = LegacyFolders::moveToCurrentFolders();
    ASSERT_EQ(lines.size(), int(std::size(oldFiles))) << lines.join('\n').toStdString();
    for (const OldFile &file : oldFiles) {
        SCOPED_TRACE(file.legacy.toStdString());
        EXPECT_EQ(home.readFile(file.current), awkwardBytes(qPrintable(file.legacy)));
        EXPECT_EQ(QFileInfo(home.path() + "/" + file.current).permissions() & 0x0077, 0);
        EXPECT_FALSE(exists(home, file.legacy));
        EXPECT_TRUE(lines.contains("Moved " + home.path() + "/" + file.legacy + " to " +
                                   home.path() + "/" + file.current));
    }
    EXPECT_FALSE(exists(home, "Library/Application Support"));
    EXPECT_FALSE(exists(home, ".config/Cuebrow"));
    EXPECT_EQ(home.readFile("Library/Preferences/other.plist"), "theirs");
    EXPECT_EQ(QFileInfo(home.configFolder()).permissions() & 0x0077, 0);
    EXPECT_EQ(QFileInfo(home.dataFolder()).permissions() & 0x0077, 0);

    // A second start finds nothing to move and says nothing.
    EXPECT_TRUE(LegacyFolders::moveToCurrentFolders().isEmpty());
    for (const OldFile &file : oldFiles)
        EXPECT_EQ(home.readFile(file.current), awkwardBytes(qPrintable(file.legacy)));
}

TEST(LegacyFolders, WithNothingLeftOfCuebrowTheWholeLibraryGoes)
{
    TempHome home;
    home.writeFile(TempHome::legacyFile("config.json"), "{}");
    EXPECT_EQ(LegacyFolders::moveToCurrentFolders().size(), 1);
    EXPECT_FALSE(exists(home, "Library"));
}

// What cannot be moved stays where it is, is said, and stays the file in use.
TEST(LegacyFolders, FilesThatCannotMoveStayInUseAndTheFolderStays)
{
    TempHome home;
    home.writeFile(TempHome::legacyFile("config.json"), "old settings");
    home.writeFile(TempHome::configFile("config.json"), "newer settings");
    home.writeFile(TempHome::legacyFile("notes.txt"), "the user's own");
    home.writeFile(TempHome::legacyFile("clipboard-content.md"), "old script");
    // A file where the data folder should be: nothing can be created in it.
    home.writeFile(".local/share/cuebrow", "in the way");

    const QStringList lines = LegacyFolders::moveToCurrentFolders();
    const QString all = lines.join('\n');
    EXPECT_EQ(lines.size(), 3) << all.toStdString();
    const QString legacy = home.legacyFolder();
    EXPECT_THAT(all.toStdString(),
                HasSubstr(("Left " + legacy + "/config.json where it is: " + home.configFolder() +
                           "/config.json exists and is the one in use")
                              .toStdString()));
    EXPECT_THAT(all.toStdString(),
                HasSubstr(("Could not move " + legacy + "/clipboard-content.md to " +
                           home.dataFolder() + "/clipboard-content.md: ")
                              .toStdString()));
    EXPECT_THAT(
        all.toStdString(),
        HasSubstr(("Cuebrow goes on using " + legacy + "/clipboard-content.md").toStdString()));
    EXPECT_THAT(all.toStdString(),
                HasSubstr(("Kept " + legacy + ": it still holds ").toStdString()));

    EXPECT_EQ(home.readFile(TempHome::legacyFile("config.json")), "old settings");
    EXPECT_EQ(home.readFile(TempHome::configFile("config.json")), "newer settings");
    EXPECT_EQ(home.readFile(TempHome::legacyFile("notes.txt")), "the user's own");
    EXPECT_EQ(home.readFile(TempHome::legacyFile("clipboard-content.md")), "old script");
    EXPECT_EQ(AppSupport::filePath(Folder::data, "clipboard-content.md"),
              legacy + "/clipboard-content.md");
    EXPECT_EQ(AppSupport::filePath(Folder::config, "config.json"),
              home.configFolder() + "/config.json");
}

// The XDG folders on a file system of their own (another disk, a read-only mount): the bytes are
// copied, synced and only then removed; a target that refuses leaves everything as it was.
TEST(LegacyFolders, AcrossFileSystemsAndOntoAReadOnlyOne)
{
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only target" : "other file system");
        TempHome home;
        writeOldFiles(home, libraryFilesEnd);
        QDir().mkpath(home.path() + "/.local");
        QDir().mkpath(home.path() + "/.config");

        const ChildProcess::Outcome outcome = ChildProcess::run([&](std::string &report) {
            if (!ChildProcess::mountPrivateTmpfs(home.path() + "/.local", "size=1m,mode=0755") ||
                !ChildProcess::mountPrivateTmpfs(home.path() + "/.config", "size=1m,mode=0755"))
                return ChildProcess::cannotSetUp;
            if (readOnly && (!ChildProcess::remountReadOnly(home.path() + "/.local") ||
                             !ChildProcess::remountReadOnly(home.path() + "/.config")))
                return ChildProcess::cannotSetUp;
            QStringList result = LegacyFolders::moveToCurrentFolders();
            for (const OldFile *file = oldFiles; file != libraryFilesEnd; ++file) {
                const bool moved =
                    home.readFile(file->current) == awkwardBytes(qPrintable(file->legacy)) &&
                    !exists(home, file->legacy);
                const bool kept =
                    home.readFile(file->legacy) == awkwardBytes(qPrintable(file->legacy)) &&
                    !exists(home, file->current);
                const QString name = QFileInfo(file->current).fileName();
                const Folder folder =
                    file->current.startsWith(".config") ? Folder::config : Folder::data;
                const bool inUse = AppSupport::filePath(folder, name) ==
                                   home.path() + "/" + (moved ? file->current : file->legacy);
                result << QStringLiteral("%1 %2 %3")
                              .arg(name,
                                   moved  ? "moved"
                                   : kept ? "kept"
                                          : "BROKEN",
                                   inUse ? "in use" : "NOT IN USE");
            }
            report = result.join('\n').toStdString();
            return 0;
        });
        ASSERT_TRUE(outcome.finished);
        if (outcome.exitCode == ChildProcess::cannotSetUp)
            GTEST_SKIP() << "cannot mount a tmpfs in a private mount namespace here (needs root)";
        ASSERT_EQ(outcome.exitCode, 0);
        const QStringList lines = QString::fromStdString(outcome.report).split('\n');
        int told = 0;
        for (const QString &line : lines)
            told += line.startsWith(readOnly ? "Could not move " : "Moved ");
        EXPECT_EQ(told, 4) << outcome.report;
        for (const OldFile *file = oldFiles; file != libraryFilesEnd; ++file) {
            const QString name = QFileInfo(file->current).fileName();
            EXPECT_TRUE(lines.contains(name + (readOnly ? " kept in use" : " moved in use")))
                << outcome.report;
        }
        // The old folder goes only once it is empty, and a refused move adds nothing to it.
        if (readOnly)
            EXPECT_EQ(QDir(home.legacyFolder()).entryList(QDir::Hidden | QDir::Files).size(), 4);
        else
            EXPECT_FALSE(exists(home, "Library")) << outcome.report;
    }
}
