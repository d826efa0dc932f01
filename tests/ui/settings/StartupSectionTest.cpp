// The start-up section of the settings window: starting Cuebrow with the session.

#include "ui/settings/ConfigWindowFixture.h"

#include "settings/Autostart.h"
#include "ui/controls/ToggleSwitch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
using Fixture = ConfigWindowFixture;
} // namespace

// "Start Cuebrow when I log in" is the session's autostart entry, the one `cuebrow --autostart`
// makes: it shows an entry made there, and switching it makes and removes that entry.
TEST(ConfigWindow, StartAtLoginShowsAndSwitchesTheSessionsAutostartEntry)
{
    Fixture f;
    f.window->show();
    auto *toggle = f.child<ToggleSwitch>("config_autostartToggle");
    EXPECT_EQ(f.text("config_autostartLabel"), QStringLiteral("Start Cuebrow when I log in"));
    EXPECT_FALSE(toggle->isChecked());

    // Made from the command line while the window is open: shown at the next refresh.
    ASSERT_TRUE(Autostart::enable(QCoreApplication::applicationFilePath()).ok);
    f.window->refreshUI();
    EXPECT_TRUE(toggle->isChecked());

    toggle->click();
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(QFileInfo::exists(Autostart::entryPath()));
    toggle->click();
    EXPECT_TRUE(toggle->isChecked());
    QFile entry(Autostart::entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains(
        "\nExec=" + Autostart::execLine(QCoreApplication::applicationFilePath()).toUtf8() + "\n"));
    EXPECT_EQ(f.sheet(), nullptr);

    // A folder that cannot be made: the switch stays off and a sheet says why.
    ASSERT_TRUE(Autostart::disable().ok);
    f.window->refreshUI();
    const QString folder = QFileInfo(Autostart::entryPath()).path();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    f.home.writeFile(QDir(f.home.path()).relativeFilePath(folder), "not a folder");
    toggle->click();
    EXPECT_FALSE(toggle->isChecked());
    QMessageBox *sheet = f.sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->icon(), QMessageBox::Warning);
    EXPECT_TRUE(sheet->informativeText().contains(folder))
        << sheet->informativeText().toStdString();
}
