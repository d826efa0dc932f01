#include "app/AppDelegate.h"
#include "app/StatusItem.h"

#include "settings/AppSettings.h"
#include "sources/applenotes/AppleNotesSource.h"
#include "sources/obsidian/ObsidianSource.h"
#include "sources/SourceManager.h"
#include "ui/controls/TrafficLightCloseButton.h"
#include "ui/onboarding/OnboardingWindow.h"
#include "ui/PermissionManager.h"
#include "ui/prompter/PrompterWindow.h"
#include "ui/prompter/ScriptView.h"
#include "ui/settings/ConfigWindow.h"

#include "ShellTestSupport.h"
#include "support/Wait.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// Until the access poll has asked twice more: by then it has acted on what it saw.
bool waitForAccessLooks(const FakeGlobalInput &input)
{
    const int target = input.accessLooks + 2;
    return testwait::until([&] { return input.accessLooks >= target; });
}

class Shell : public testing::Test
{
protected:
    explicit Shell(const QByteArray &config = R"({"hasCompletedOnboarding": true})")
        : fakes(config)
    {}

    void launch()
    {
        delegate = std::make_unique<AppDelegate>();
        delegate->applicationDidFinishLaunching();
        prompter = delegate->prompterWindow();
    }

    void launchWithLongScript()
    {
        fakes.home.writeFile(TempHome::dataFile("clipboard-content.md"),
                             numberedScript(200).toUtf8());
        launch();
        ASSERT_TRUE(testwait::until(
            [&] { return prompter->findChild<ScriptView *>()->maximumScrollPosition() > 300; }));
    }

    // Launches with every grab held by another client, from the start (the factory hands the
    // fake over before launch), and standard output captured.
    FakeGlobalInput *launchWithGrabsRefused()
    {
        GlobalInput::setFactoryForTesting([this] {
            auto input = std::make_unique<FakeGlobalInput>();
            input->refuseGrabs = true;
            fakes.globalInput = input.get();
            return input;
        });
        testing::internal::CaptureStdout();
        launch();
        return fakes.globalInput;
    }

    double position() const { return prompter->findChild<ScriptView *>()->scrollPosition(); }

    nlohmann::json configFile() const
    {
        const QByteArray bytes = fakes.home.readFile(ShellFakes::configPath());
        return nlohmann::json::parse(bytes.constBegin(), bytes.constEnd());
    }

    ShellFakes fakes;
    std::unique_ptr<AppDelegate> delegate;
    PrompterWindow *prompter = nullptr;
};

} // namespace

TEST_F(Shell, CloseButtonHidesThePrompterAndShowBringsItBackUnchanged)
{
    launch();
    delegate->toggleScroll();
    ASSERT_TRUE(delegate->settings().autoScrollEnabled);

    prompter->findChild<QAbstractButton *>("prompter_quitButton")->click();
    EXPECT_FALSE(prompter->isVisible());
    EXPECT_TRUE(delegate->settings().autoScrollEnabled) << "hiding does not stop scrolling";

    prompter->move(300, 300);
    delegate->statusItem()->showAction->trigger();
    EXPECT_TRUE(prompter->isVisible());
    EXPECT_TRUE(delegate->settings().autoScrollEnabled);
    const QRect screen = delegate->screenManager().preferredScreen().geometry;
    EXPECT_TRUE(testwait::until([&] { return prompter->geometry().top() == screen.top(); }))
        << "placed again at the top edge";
}

TEST_F(Shell, StatusMenuHoldsItsThreeItemsAndTheirKeys)
{
    launch();
    StatusItem *item = delegate->statusItem();
    ASSERT_NE(item, nullptr);
    QStringList titles;
    for (const QAction *action : item->menu()->actions())
        titles << (action->isSeparator() ? QStringLiteral("—") : action->text());
    EXPECT_EQ(titles, QStringList({"Show Cuebrow", "—", "Settings…", "—", "Quit Cuebrow"}));
    EXPECT_TRUE(item->showAction->shortcut().isEmpty());
    EXPECT_EQ(item->settingsAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(item->quitAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    item->settingsAction->trigger();
    ASSERT_NE(delegate->configWindow(), nullptr);
    EXPECT_TRUE(delegate->configWindow()->isVisible());
    EXPECT_EQ(delegate->configWindow()->windowTitle(), "Settings");
}

TEST_F(Shell, SettingsWindowListsNotesThroughTheNotesScript)
{
    // A stand-in for the notes script tool that answers with two notes.
    const QString tool = fakes.home.writeFile(
        QStringLiteral("bin/osascript"), "#!/bin/sh\nprintf 'id-1\\tGroceries\\nid-2\\tTalk\\n'\n");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    AppleNotesSource::setOsascriptPathForTesting(tool);
    launch();
    // "Select Note..." lists them into the sheet, with no alert about a failure.
    ConfigWindow *window = delegate->configWindow();
    auto *select = window->findChild<QPushButton *>(QStringLiteral("config_selectNoteButton"));
    ASSERT_NE(select, nullptr);
    select->click();
    QComboBox *notes = nullptr;
    EXPECT_TRUE(testwait::until([&] {
        notes = window->findChild<QComboBox *>(QStringLiteral("config_notePopup"));
        return notes != nullptr;
    }));
    AppleNotesSource::setOsascriptPathForTesting({});
    EXPECT_EQ(window->findChild<QMessageBox *>(QStringLiteral("config_alert")), nullptr);
    ASSERT_NE(notes, nullptr);
    ASSERT_EQ(notes->count(), 2);
    EXPECT_EQ(notes->itemData(1).toStringList(), (QStringList{"id-2", "Talk"}));
    EXPECT_EQ(notes->itemText(1), "Talk");
    notes->window()->close();
}

class FirstRunShell : public Shell
{
protected:
    FirstRunShell()
        : Shell("{}")
    {}
};

TEST_F(FirstRunShell, StatusItemExistsAlsoOnAFirstRun)
{
    launch();
    EXPECT_NE(delegate->statusItem(), nullptr);
}

TEST_F(FirstRunShell, ShowingCuebrowBeforeTheFirstRunEndsBringsBackTheWelcomeWindow)
{
    launch();
    QWidget *welcome = delegate->onboardingWindow();
    ASSERT_NE(welcome, nullptr);
    welcome->close();
    // What a second start or "Show Cuebrow" asks for.
    delegate->statusItem()->showAction->trigger();
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_FALSE(prompter->isVisible()) << "the prompter is not started before the first run ends";
}

TEST_F(Shell, StatusMenuKeysWorkWhileTheMenuIsOpen)
{
    launch();
    QMenu *menu = delegate->statusItem()->menu();
    QSignalSpy settings(delegate->statusItem()->settingsAction, &QAction::triggered);
    QSignalSpy quit(delegate->statusItem()->quitAction, &QAction::triggered);
    menu->popup(QPoint(100, 100));
    QTest::keyClick(menu, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_TRUE(testwait::until([&] { return settings.count() == 1; }));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(quit.count(), 0);
    // Quit itself would end the test's event loop: the key is seen, not followed.
    QObject::disconnect(delegate->statusItem()->quitAction, nullptr, delegate.get(), nullptr);
    menu->popup(QPoint(100, 100));
    QTest::keyClick(menu, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(testwait::until([&] { return quit.count() == 1; }));
}

TEST_F(Shell, CtrlArrowsScrollByFortyAndTheToggleKeysSwitchAutoScroll)
{
    launchWithLongScript();
    QTest::keyClick(prompter, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(position(), 40);
    QTest::keyClick(prompter, Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_DOUBLE_EQ(position(), 80) << "Ctrl only needs to be held";
    QTest::keyClick(prompter, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(position(), 40);
    QTest::keyClick(prompter, Qt::Key_Down);
    EXPECT_DOUBLE_EQ(position(), 40) << "a plain arrow is not a shortcut";

    QTest::keyClick(prompter, Qt::Key_T,
                    Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier);
    EXPECT_TRUE(delegate->settings().autoScrollEnabled);
    EXPECT_EQ(configFile()["autoScrollEnabled"], true);
    QTest::keyClick(prompter, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(delegate->settings().autoScrollEnabled);
}

class ObsidianShell : public Shell
{
protected:
    ObsidianShell()
        : Shell(R"({"hasCompletedOnboarding": true, "activeSourceType": "obsidian",
                    "enabledSourceTypes": ["obsidian", "clipboard"]})")
    {}
};

TEST_F(ObsidianShell, PasteSwitchesToTheClipboardAndKeepsTheTextWhenItHoldsNone)
{
    fakes.home.writeFile(TempHome::dataFile("cuebrow-content.md"), "# From the vault");
    launch();
    ASSERT_TRUE(testwait::until([&] { return prompter->lastRawContent() == "# From the vault"; }));
    ASSERT_EQ(prompter->findChild<QLabel *>("prompter_sourceLabel")->text(), "OBSIDIAN");

    QSignalSpy updates(delegate->sourceManager(), &SourceManager::contentDidUpdate);
    fakes.clipboard.text.reset(); // an image, say
    QTest::keyClick(prompter, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(delegate->settings().activeSourceType, SourceType::clipboard);
    EXPECT_EQ(configFile()["activeSourceType"], "clipboard");
    EXPECT_EQ(prompter->findChild<QLabel *>("prompter_sourceLabel")->text(), "CLIP · Ctrl+V");
    EXPECT_EQ(prompter->lastRawContent(), "# From the vault");
    // The vault is no longer watched: a change there reaches nothing.
    const auto *vault = dynamic_cast<const ObsidianSource *>(
        delegate->sourceManager()->sources.at(SourceType::obsidian).get());
    ASSERT_NE(vault, nullptr);
    EXPECT_FALSE(vault->isWatching());
    fakes.home.writeFile(TempHome::dataFile("cuebrow-content.md"), "# Changed in the vault");

    fakes.clipboard.text = QStringLiteral("Pasted *script*");
    QTest::keyClick(prompter, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(testwait::until([&] { return prompter->lastRawContent() == "Pasted *script*"; }));
    // Stored beside the main thread, after the text is shown.
    EXPECT_TRUE(testwait::until([&] {
        return fakes.home.readFile(TempHome::dataFile("clipboard-content.md")) == "Pasted *script*";
    }));

    // Pastes are taken in order: once a later Ctrl+V's text is shown, a Ctrl+Shift+V before it
    // would have been too.
    fakes.clipboard.text = QStringLiteral("Not this");
    QTest::keyClick(prompter, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    fakes.clipboard.text = QStringLiteral("Then this");
    QTest::keyClick(prompter, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(testwait::until([&] { return prompter->lastRawContent() == "Then this"; }));
    for (const QList<QVariant> &update : updates) {
        EXPECT_NE(update.at(0).toString(), "Not this") << "Ctrl+Shift+V does not paste";
        EXPECT_NE(update.at(0).toString(), "# Changed in the vault");
    }
}

TEST_F(Shell, CtrlVInATextFieldOfACuebrowWindowPastesIntoThePrompterOnly)
{
    launch();
    QWidget window; // stands for any other Cuebrow window with a text field
    auto *field = new QLineEdit(&window);
    window.show();
    field->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("Clipboard text"));
    fakes.clipboard.text = QStringLiteral("Clipboard text");

    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(testwait::until([&] { return prompter->lastRawContent() == "Clipboard text"; }));
    EXPECT_EQ(field->text(), "") << "the field receives nothing";

    QTest::keyClicks(field, "ok");
    EXPECT_EQ(field->text(), "ok") << "other keys reach the field";
}

TEST_F(Shell, GlobalGesturesActOnALaterTurnOfTheMainThread)
{
    launchWithLongScript();
    ASSERT_NE(fakes.globalInput, nullptr);

    emit fakes.globalInput->controlScrolled(-1);
    EXPECT_DOUBLE_EQ(position(), 0) << "queued, not run inside the platform's dispatch";
    ASSERT_TRUE(testwait::until([&] { return position() == 80; }));
    emit fakes.globalInput->controlScrolled(0.5);
    ASSERT_TRUE(testwait::until([&] { return position() == 40; }));

    emit fakes.globalInput->controlClicked();
    ASSERT_TRUE(testwait::until([&] { return delegate->settings().autoScrollEnabled; }));
    EXPECT_EQ(configFile()["autoScrollEnabled"], true);
    emit fakes.globalInput->toggleShortcutPressed();
    EXPECT_TRUE(testwait::until([&] { return !delegate->settings().autoScrollEnabled; }));

    // A gesture already on its way when the delegate goes does nothing.
    emit fakes.globalInput->controlClicked();
    delegate.reset();
    QCoreApplication::processEvents();
}

TEST_F(Shell, TrustPollInstallsTheGrabsOnceAndNeverRemovesThem)
{
    fakes.accessAtLaunch = false;
    launch();
    FakeGlobalInput *input = fakes.globalInput;
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->toggleShortcutInstalls + input->pointerGestureInstalls, 0);
    QTimer *poll = delegate->accessibilityPollTimer();
    ASSERT_NE(poll, nullptr);
    EXPECT_EQ(poll->interval(), 2000);
    poll->setInterval(10);

    input->access = true;
    ASSERT_TRUE(testwait::until([&] { return input->hasPointerGestures(); }));
    EXPECT_TRUE(input->hasToggleShortcut());

    input->access = false;
    ASSERT_TRUE(waitForAccessLooks(*input));
    input->access = true;
    ASSERT_TRUE(waitForAccessLooks(*input));
    EXPECT_EQ(input->toggleShortcutInstalls, 1);
    EXPECT_EQ(input->pointerGestureInstalls, 1);
    EXPECT_TRUE(input->hasPointerGestures() && input->hasToggleShortcut());
}

// "Try Again" in the settings installs whatever is not held yet and says what Cuebrow has now.
TEST_F(Shell, TryAgainInstallsWhatIsMissingAndSaysWhatCuebrowHasNow)
{
    FakeGlobalInput *input = launchWithGrabsRefused();
    ASSERT_FALSE(input->hasPointerGestures() || input->hasToggleShortcut());
    PermissionManager::setTrustCheckForTesting([input] { return input->access; });

    struct Case
    {
        const char *name;
        bool access, refuse;
        const char *told;
    };
    const Case cases[] = {
        {"still refused", true, true,
         "Another program holds Ctrl + scroll, Ctrl + click and Ctrl+Shift+Super+T: close it and "
         "try again. It holds Ctrl+Shift+Super+Up/Down, Ctrl + horizontal wheel and "
         "Ctrl+Shift+Super+Right/Left/Home (for reading) too."},
        {"free now", true, false,
         "Ctrl + scroll, Ctrl + click and Ctrl+Shift+Super+T now reach Cuebrow from every "
         "application."},
        {"no X11 session", false, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        input->access = c.access;
        input->refuseGrabs = c.refuse;
        delegate->showConfig();
        ConfigWindow *config = delegate->configWindow();
        auto *button =
            config->findChild<QPushButton *>(QStringLiteral("config_accessibilityFixButton"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), "Try Again");
        // The session allows grabs, but what another program holds is missing all the same.
        EXPECT_TRUE(button->isVisible());
        button->click();
        QMessageBox *alert = nullptr;
        ASSERT_TRUE(testwait::until([&] {
            alert = config->findChild<QMessageBox *>(QStringLiteral("config_alert"));
            return alert && alert->isVisible();
        }));
        EXPECT_EQ(alert->informativeText(),
                  c.told ? QString::fromUtf8(c.told)
                         : PermissionManager::notPossibleInThisSessionText());
        EXPECT_EQ(alert->icon(),
                  c.told && !c.refuse ? QMessageBox::Information : QMessageBox::Warning);
        // Only what works leaves nothing to try again.
        EXPECT_EQ(button->isVisible(), !(c.access && !c.refuse));
        alert->done(QMessageBox::Ok);
        delete alert;
    }
    EXPECT_TRUE(input->hasPointerGestures() && input->hasToggleShortcut());
    PermissionManager::setTrustCheckForTesting({});
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("now reach Cuebrow from every application.\n"), std::string::npos)
        << output;
}

TEST_F(Shell, RefusedGrabsAreReportedAndTriedAgainOnTheNextGrant)
{
    fakes.accessAtLaunch = true;
    launchWithGrabsRefused();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Failed to create scroll event tap\n"), std::string::npos) << output;
    FakeGlobalInput *input = fakes.globalInput;
    EXPECT_FALSE(input->hasPointerGestures());

    delegate->accessibilityPollTimer()->setInterval(10);
    input->refuseGrabs = false;
    input->access = false;
    ASSERT_TRUE(waitForAccessLooks(*input));
    input->access = true;
    EXPECT_TRUE(testwait::until([&] { return input->hasPointerGestures(); }));
    EXPECT_TRUE(input->hasToggleShortcut());
}

// On X11 nothing announces that the client holding the grabs let go: the check tries again
// while they are missing, tells the refusal once and their return once.
TEST_F(Shell, GrabsRefusedAtStartAreTakenOnceTheirHolderLetsGo)
{
    FakeGlobalInput *input = launchWithGrabsRefused();
    ASSERT_NE(input, nullptr);
    delegate->accessibilityPollTimer()->setInterval(10);
    ASSERT_TRUE(testwait::until([&] { return input->pointerGestureInstalls >= 4; }))
        << "the checks try again while the grabs are held elsewhere";
    input->refuseGrabs = false;
    ASSERT_TRUE(
        testwait::until([&] { return input->hasPointerGestures() && input->hasToggleShortcut(); }));
    const int installs = input->pointerGestureInstalls + input->toggleShortcutInstalls;
    ASSERT_TRUE(waitForAccessLooks(*input));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(input->pointerGestureInstalls + input->toggleShortcutInstalls, installs)
        << "nothing more is tried once both are had";
    const auto count = [&](const std::string &line) {
        size_t n = 0;
        for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("Failed to create scroll event tap\n"), 1u) << output;
    EXPECT_EQ(count("Failed to install the global shortcut Ctrl+Shift+Super+T\n"), 1u) << output;
    EXPECT_EQ(count("Failed to install the global shortcuts Ctrl+Shift+Super+Up/Down\n"), 1u)
        << output;
    EXPECT_EQ(count("Failed to grab Ctrl + horizontal wheel\n"), 1u) << output;
    EXPECT_EQ(count("The global gestures (Ctrl + Scroll, Ctrl + click) work again\n"), 1u)
        << output;
    EXPECT_EQ(count("The global shortcut Ctrl+Shift+Super+T works again\n"), 1u) << output;
}
