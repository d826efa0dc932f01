// Files that anyone may have put where Cuebrow reads: its config.json and the note app's vault
// list and plugin list. Each case runs in a child process, so that a crash, a stack overflow or
// a read that never ends shows up as a failed case instead of taking the test run down.

#include "platform/BundleInfo.h"
#include "settings/AppSettings.h"
#include "sources/obsidian/PluginInstaller.h"
#include "sources/obsidian/VaultDiscovery.h"
#include "support/ChildProcess.h"
#include "support/TempHome.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using testing::HasSubstr;
using testing::StartsWith;

namespace {

const QString configFile = TempHome::configFile(QStringLiteral("config.json"));
const QString vaultList = QStringLiteral("Library/Application Support/obsidian/obsidian.json");

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A valid document of the file under test with `value` in a member it does not know, placed
// before the members that matter.
using Wrap = std::function<QByteArray(const QByteArray &value)>;

struct Hostile
{
    const char *name;
    std::function<void(const QString &path, const Wrap &wrap)> make;
    bool missing = false;      // reads as no file at all
    bool unprivileged = false; // only an ordinary user is refused
};

const std::vector<Hostile> &hostileInputs()
{
    static const std::vector<Hostile> inputs = {
        {"1e309", [](const QString &p, const Wrap &w) { writeBytes(p, w("1e309")); }},
        {"-1e400", [](const QString &p, const Wrap &w) { writeBytes(p, w("-1e400")); }},
        {"100,000 levels of nesting",
         [](const QString &p, const Wrap &w) {
             writeBytes(p, w(QByteArray(100000, '[') + QByteArray(100000, ']')));
         }},
        {"10 MB of whitespace",
         [](const QString &p, const Wrap &w) {
             writeBytes(p, w("0") + QByteArray(10 * 1024 * 1024, ' '));
         }},
        {"FIFO",
         [](const QString &p, const Wrap &) {
             QDir().mkpath(QFileInfo(p).path());
             ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
         }},
        {"link to /dev/zero",
         [](const QString &p, const Wrap &) {
             QDir().mkpath(QFileInfo(p).path());
             // As root, a private node of the same device, so that no fault can ever write
             // over the real one.
             const QString zero = QFileInfo(p).path() + QStringLiteral("/zero-device");
             const bool own =
                 ::mknod(QFile::encodeName(zero).constData(), S_IFCHR | 0666, makedev(1, 5)) == 0;
             ASSERT_TRUE(QFile::link(own ? zero : QStringLiteral("/dev/zero"), p));
         }},
        {"directory", [](const QString &p, const Wrap &) { QDir().mkpath(p); }},
        {"dangling link",
         [](const QString &p, const Wrap &) {
             QDir().mkpath(QFileInfo(p).path());
             ASSERT_TRUE(QFile::link(p + QStringLiteral(".gone"), p));
         },
         true},
        {"unreadable file",
         [](const QString &p, const Wrap &w) {
             writeBytes(p, w("0"));
             ASSERT_TRUE(QFile::setPermissions(p, {}));
         },
         false, true},
    };
    return inputs;
}

// Runs `body` in a child; as root, unreadable cases run as an unprivileged user who owns
// `trees`, so that the permission bits apply.
ChildProcess::Outcome runCase(const Hostile &input, const QStringList &trees,
                              const std::function<std::string()> &body)
{
    return ChildProcess::run(
        [&](std::string &report) {
            if (input.unprivileged && ::geteuid() == 0) {
                for (const QString &tree : trees) {
                    ::lchown(QFile::encodeName(tree).constData(), 65534, 65534);
                    QDirIterator it(
                        tree, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
                    while (it.hasNext())
                        ::lchown(QFile::encodeName(it.next()).constData(), 65534, 65534);
                }
                if (!ChildProcess::becomeUnprivileged({}))
                    return ChildProcess::cannotSetUp;
            }
            QElapsedTimer clock;
            clock.start();
            report = body();
            // Printed for the record: the figure that "at once" stands for.
            std::fprintf(stderr, "[%s] %lld ms\n", input.name,
                         static_cast<long long>(clock.elapsed()));
            return 0;
        },
        30);
}

} // namespace

TEST(HostileFiles, ConfigGivesTheWarningAndTheDefaults)
{
    const Wrap wrap = [](const QByteArray &value) {
        return R"({"unknown": )" + value + R"(, "hasCompletedOnboarding": true, "fontSize": 30})";
    };
    std::vector<Hostile> inputs = hostileInputs();
    inputs.push_back({"\"preferredDisplayID\": 1e400", [](const QString &p, const Wrap &) {
                          writeBytes(p, R"({"hasCompletedOnboarding": true,
                                           "preferredDisplayID": 1e400})");
                      }});
    for (const Hostile &input : inputs) {
        SCOPED_TRACE(input.name);
        TempHome home;
        const QString path = home.path() + QLatin1Char('/') + configFile;
        input.make(path, wrap);

        const ChildProcess::Outcome outcome = runCase(input, {home.path()}, [] {
            AppSettings settings;
            return std::string(settings.hasCompletedOnboarding ? "file's values" : "defaults") +
                   (settings.fontSize == 16 ? "" : " (font size kept)");
        });
        ASSERT_TRUE(outcome.finished) << "the start hung or crashed (" << outcome.exitCode << ")";
        if (outcome.exitCode == ChildProcess::cannotSetUp)
            continue; // no unprivileged user to be refused as
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.report, "defaults");
        if (input.missing) {
            EXPECT_EQ(outcome.output, "") << "a first start is silent";
        } else {
            EXPECT_THAT(outcome.output, StartsWith("⚠️ Failed to load config: "));
            EXPECT_GT(outcome.output.size(),
                      std::string("⚠️ Failed to load config: \n").size());
        }
    }
}

class HostileNoteAppFiles : public testing::Test
{
public:
    HostileNoteAppFiles()
    {
        writeBytes(m_resources.path() + QStringLiteral("/ObsidianPlugin/main.js"), "1;\n");
        writeBytes(m_resources.path() + QStringLiteral("/ObsidianPlugin/manifest.json"), "{}\n");
        BundleInfo::setResourcesPathForTesting(m_resources.path());
    }
    ~HostileNoteAppFiles() override { BundleInfo::setResourcesPathForTesting(std::nullopt); }

    QString resources() const { return m_resources.path(); }

private:
    QTemporaryDir m_resources;
};

TEST_F(HostileNoteAppFiles, VaultListGivesNoVault)
{
    for (const Hostile &input : hostileInputs()) {
        SCOPED_TRACE(input.name);
        TempHome home;
        const QString vault = home.path() + QStringLiteral("/Notes");
        QDir().mkpath(vault + QStringLiteral("/.obsidian"));
        const Wrap wrap = [&](const QByteArray &value) {
            return R"({"unknown": )" + value + R"(, "vaults": {"a": {"path": ")" + vault.toUtf8() +
                   R"(", "open": true}}})";
        };
        input.make(home.path() + QLatin1Char('/') + vaultList, wrap);

        const ChildProcess::Outcome outcome = runCase(input, {home.path(), resources()}, [] {
            const std::optional<QString> found = VaultDiscovery::findObsidianVault();
            return std::string(found ? "a vault" : "no vault") +
                   (VaultDiscovery::isPluginEnabled() ? ", enabled" : "");
        });
        ASSERT_TRUE(outcome.finished) << "hung or crashed (" << outcome.exitCode << ")";
        if (outcome.exitCode == ChildProcess::cannotSetUp)
            continue;
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.report, "no vault");
        EXPECT_EQ(outcome.output, "");
    }
}

TEST_F(HostileNoteAppFiles, PluginListIsLeftAloneWithTheWarning)
{
    for (const Hostile &input : hostileInputs()) {
        SCOPED_TRACE(input.name);
        TempHome home;
        const QString vault = home.path() + QStringLiteral("/Notes");
        QDir().mkpath(vault + QStringLiteral("/.obsidian"));
        writeBytes(home.path() + QLatin1Char('/') + vaultList,
                   R"({"vaults": {"a": {"path": ")" + vault.toUtf8() + R"(", "open": true}}})");
        const QString list = vault + QStringLiteral("/.obsidian/community-plugins.json");
        const Wrap wrap = [](const QByteArray &value) { return "[" + value + R"(, "calendar"])"; };
        input.make(list, wrap);
        struct stat before
        {
        };
        ::lstat(QFile::encodeName(list).constData(), &before);

        const ChildProcess::Outcome outcome = runCase(input, {home.path(), resources()}, [] {
            const bool enabledBefore = VaultDiscovery::isPluginEnabled();
            const PluginInstallResult result = PluginInstaller::installPlugin();
            return std::string(enabledBefore ? "enabled" : "not enabled") + ", " +
                   (result.success ? "installed" : "failed: " + result.message.toStdString());
        });
        ASSERT_TRUE(outcome.finished) << "hung or crashed (" << outcome.exitCode << ")";
        if (outcome.exitCode == ChildProcess::cannotSetUp)
            continue;
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.report, "not enabled, installed");
        if (input.missing) {
            // No list yet: the link's file is created holding the one id.
            EXPECT_EQ(outcome.output, "");
            EXPECT_TRUE(QFileInfo(list).isSymLink());
            QFile created(list + QStringLiteral(".gone"));
            ASSERT_TRUE(created.open(QIODevice::ReadOnly));
            EXPECT_EQ(created.readAll(), "[\n  \"obsidian-cuebrow\"\n]");
        } else {
            EXPECT_THAT(outcome.output, StartsWith("Warning: Could not enable plugin in config: "));
            struct stat after
            {
            };
            ::lstat(QFile::encodeName(list).constData(), &after);
            EXPECT_EQ(after.st_ino, before.st_ino) << "the list is left as it was";
            EXPECT_EQ(after.st_size, before.st_size);
        }
    }
}
