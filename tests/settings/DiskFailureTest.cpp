// Saving onto a file system that is really full, or mounted read-only: the old file survives byte
// for byte and the failure is told. Each case runs in a child process with a private mount
// namespace and a tiny tmpfs over its HOME, so nothing outside the child sees the full disk.

#include "platform/BundleInfo.h"
#include "platform/Clipboard.h"
#include "platform/SafeFile.h"
#include "settings/AppSettings.h"
#include "sources/clipboard/ClipboardSource.h"
#include "sources/obsidian/PluginInstaller.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using testing::HasSubstr;
using testing::StartsWith;

namespace {

class FakeClipboard final : public Clipboard
{
public:
    std::optional<QString> plainText() const override { return text; }
    std::optional<QString> text;
};

enum class Condition {
    full,       // not a byte left
    almostFull, // one page left, less than the new file needs
    readOnly,
};

// One file that Cuebrow writes, and how to write it through the app's own path.
struct Target
{
    const char *name;
    QString relativePath; // under HOME
    // Puts the old file in place through the app itself; false when it could not.
    std::function<bool(const QString &home)> arrange;
    // Saves a new, larger version; returns what the operation itself answered.
    std::function<std::string(const QString &home)> save;
};

QString vaultOf(const QString &home)
{
    return home + QStringLiteral("/Notes");
}

std::vector<Target> targets(const QString &resources)
{
    const QString list = QStringLiteral("Notes/.obsidian/community-plugins.json");
    return {
        {"config.json", TempHome::configFile(QStringLiteral("config.json")),
         [](const QString &) {
             AppSettings settings;
             settings.fontSize = 20;
             settings.save();
             return true;
         },
         [](const QString &) {
             AppSettings settings;
             settings.fontSize = 30;
             settings.notePath = QString(20000, QLatin1Char('n'));
             settings.save();
             return std::string("saved");
         }},
        {"clipboard-content.md", TempHome::dataFile(QStringLiteral("clipboard-content.md")),
         [](const QString &) {
             FakeClipboard clipboard;
             clipboard.text = QStringLiteral("The script pasted yesterday.");
             ClipboardSource source(&clipboard);
             return source.pasteFromClipboard().has_value();
         },
         [](const QString &) {
             FakeClipboard clipboard;
             clipboard.text = QString(20000, QLatin1Char('p'));
             ClipboardSource source(&clipboard);
             const std::optional<QString> pasted = source.pasteFromClipboard();
             return std::string(pasted == clipboard.text ? "pasted text in use" : "lost");
         }},
        {"community-plugins.json", list,
         [resources, list](const QString &home) {
             BundleInfo::setResourcesPathForTesting(resources);
             QByteArray ids = "[\n  \"calendar\"";
             for (int i = 0; i < 300; ++i)
                 ids += ",\n  \"plugin-" + QByteArray::number(i) + '"';
             ids += "\n]";
             const QString vault = vaultOf(home);
             // Installed once before, so the copies need no more room than they free.
             return writeBytes(
                        home +
                            QStringLiteral("/Library/Application Support/obsidian/obsidian.json"),
                        R"({"vaults":{"a":{"path":")" + vault.toUtf8() + R"(","open":true}}})") &&
                    writeBytes(home + QLatin1Char('/') + list, ids) &&
                    writeBytes(vault +
                                   QStringLiteral("/.obsidian/plugins/obsidian-cuebrow/main.js"),
                               "1;\n") &&
                    writeBytes(
                        vault + QStringLiteral("/.obsidian/plugins/obsidian-cuebrow/manifest.json"),
                        "{}\n");
         },
         [](const QString &) {
             const PluginInstallResult result = PluginInstaller::installPlugin();
             return (result.success ? "installed: " : "failed: ") + result.message.toStdString();
         }},
    };
}

struct Expectation
{
    const char *target;
    Condition condition;
    const char *output; // what standard output starts with
    const char *answer; // what the operation answered (its start)
};

const Expectation expectations[] = {
    {"config.json", Condition::full, "❌ Failed to save config: ", "saved"},
    {"config.json", Condition::almostFull, "❌ Failed to save config: ", "saved"},
    {"config.json", Condition::readOnly, "❌ Failed to save config: ", "saved"},
    {"clipboard-content.md", Condition::full,
     "❌ Failed to save pasted text: ", "pasted text in use"},
    {"clipboard-content.md", Condition::almostFull,
     "❌ Failed to save pasted text: ", "pasted text in use"},
    {"clipboard-content.md", Condition::readOnly,
     "❌ Failed to save pasted text: ", "pasted text in use"},
    // No room even for the plugin's own files: the copy fails before the list is touched.
    {"community-plugins.json", Condition::full, "", "failed: Failed to install plugin: "},
    // Room for the plugin's files but not for the longer list.
    {"community-plugins.json", Condition::almostFull,
     "Warning: Could not enable plugin in config: ",
     "failed: Failed to install plugin: Could not enable plugin in config: "},
    // A vault the user cannot write to is told as such, before anything is copied.
    {"community-plugins.json", Condition::readOnly, "", "failed: Cuebrow needs access"},
};

const char *conditionName(Condition condition)
{
    switch (condition) {
    case Condition::full:
        return "full";
    case Condition::almostFull:
        return "almost full";
    case Condition::readOnly:
        return "read-only";
    }
    return "";
}

} // namespace

TEST(DiskFailure, OldFileSurvivesByteForByteAndTheFailureIsTold)
{
    QTemporaryDir resources;
    ASSERT_TRUE(writeBytes(resources.path() + QStringLiteral("/ObsidianPlugin/main.js"), "1;\n"));
    ASSERT_TRUE(
        writeBytes(resources.path() + QStringLiteral("/ObsidianPlugin/manifest.json"), "{}\n"));
    const std::vector<Target> all = targets(resources.path());

    for (const Expectation &e : expectations) {
        const Target &target = *std::find_if(all.begin(), all.end(), [&](const Target &t) {
            return QLatin1String(t.name) == QLatin1String(e.target);
        });
        SCOPED_TRACE(std::string(e.target) + " on a " + conditionName(e.condition) + " disk");
        TempHome home;

        const ChildProcess::Outcome outcome = ChildProcess::run([&](std::string &report) {
            if (!ChildProcess::mountPrivateTmpfs(home.path(), "size=64k,mode=0700"))
                return ChildProcess::cannotSetUp;
            const QString path = home.path() + QLatin1Char('/') + target.relativePath;
            if (!target.arrange(home.path()))
                return 2;
            const QByteArray before = readBytes(path, "<unreadable>");
            const bool ready = e.condition == Condition::readOnly
                                   ? ChildProcess::remountReadOnly(home.path())
                                   : ChildProcess::fillFileSystem(
                                         home.path(), e.condition == Condition::full ? 0 : 4096);
            if (!ready)
                return 3;
            std::fflush(stdout);
            const long printedBefore = std::ftell(stdout);
            const std::string answer = target.save(home.path());
            std::fflush(stdout);

            const QStringList leftovers =
                QDir(QFileInfo(path).path())
                    .entryList({QStringLiteral("*") + QLatin1String(SafeFile::temporaryMarker) +
                                QStringLiteral("*")},
                               QDir::Files | QDir::Hidden);
            report = answer + "\n" +
                     (readBytes(path, "<unreadable>") == before ? "unchanged" : "CHANGED") + "\n" +
                     std::to_string(leftovers.size()) + " temporary files\n" +
                     std::to_string(printedBefore);
            return 0;
        });
        ASSERT_TRUE(outcome.finished) << "exit " << outcome.exitCode;
        if (outcome.exitCode == ChildProcess::cannotSetUp)
            GTEST_SKIP() << "cannot mount a tmpfs in a private mount namespace here (needs root "
                            "and mount namespaces): the full-disk cases did not run";
        ASSERT_EQ(outcome.exitCode, 0) << "the set-up failed at step " << outcome.exitCode;

        const QStringList lines = QString::fromStdString(outcome.report).split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 4) << outcome.report;
        EXPECT_THAT(lines[0].toStdString(), StartsWith(e.answer));
        EXPECT_EQ(lines[1], "unchanged");
        EXPECT_EQ(lines[2], "0 temporary files");
        const std::string printed = outcome.output.substr(lines[3].toULong());
        EXPECT_THAT(printed, StartsWith(e.output));
        if (*e.output) {
            EXPECT_GT(printed.size(), std::strlen(e.output) + 1) << "the reason follows";
        }
    }
}
