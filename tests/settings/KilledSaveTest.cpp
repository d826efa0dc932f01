#include "base/JsonFile.h"
#include "platform/SafeFile.h"
#include "settings/AppSettings.h"
#include "support/TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whatever lies beside config.json: only temporary files can.
QStringList temporaryFiles(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("config.json"));
    return names;
}

} // namespace

// A process killed at any moment of a save leaves a config.json that parses, and whatever
// temporary file it left is gone after the next save.
TEST(KilledSave, EveryFileParsesAndTheNextSaveRemovesLeftovers)
{
    constexpr int kills = 300;
    TempHome home;
    const QString path = home.path() + QStringLiteral("/config.json");
    // The child writes settings encoded beforehand, so that its time goes to the writing and
    // syncing that a kill must not spoil, not to encoding. Two sizes, so a cut-short file would
    // show.
    AppSettings settings(path);
    settings.notePath = QString(128 * 1024, QLatin1Char('x'));
    const QByteArray longer = settings.encode();
    settings.notePath = QStringLiteral("/short");
    const QByteArray shorter = settings.encode();

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicroseconds(0, 3000);
    int killsLeavingATemporary = 0;

    for (int round = 0; round < kills; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            bool told = false;
            for (unsigned i = 0;; ++i) {
                if (!SafeFile::writeAtomically(path, i % 2 ? shorter : longer).ok)
                    ::_exit(1);
                if (!told && ::write(ready[1], "r", 1) == 1)
                    told = true;
            }
        }
        ::close(ready[1]);
        char byte;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the saving child never got going";
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

        const SafeFile::ReadResult file = SafeFile::readRegularFile(path, SafeFile::maxJsonBytes);
        ASSERT_TRUE(file.ok()) << "round " << round << ": " << file.error.toStdString();
        QString error;
        ASSERT_TRUE(JsonFile::parse(file.bytes, &error))
            << "round " << round << " (seed " << seed << "): " << error.toStdString();
        if (!temporaryFiles(home.path()).isEmpty())
            ++killsLeavingATemporary;
    }
    std::cout << kills << " kills (seed " << seed << "): " << killsLeavingATemporary
              << " left a temporary file until the next save\n";

    AppSettings(path).save();
    EXPECT_EQ(temporaryFiles(home.path()), QStringList());
}
