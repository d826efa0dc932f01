#include "ui/onboarding/OnboardingWindow.h"

#include "settings/AppSettings.h"
#include "sources/clipboard/ClipboardSource.h"
#include "sources/obsidian/ObsidianSource.h"
#include "sources/SourceManager.h"
#include "support/FakeObsidianIntegration.h"
#include "support/TempHome.h"
#include "support/Wait.h"
#include "ui/controls/StatusDot.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/onboarding/IntegrationToggleView.h"
#include "ui/onboarding/PermissionStatusView.h"
#include "ui/PermissionManager.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
struct OnboardingFixture
{
    TempHome home;
    bool trusted = false;
    FakeObsidianIntegration obsidian;
    AppSettings settings{home.path() + QStringLiteral("/config.json")};
    PermissionManager permissions;
    SourceManager sources{settings};

    OnboardingFixture()
    {
        PermissionManager::setTrustCheckForTesting([this] { return trusted; });
        PermissionManager::setResetToolPathForTesting(home.path() + QStringLiteral("/no-tccutil"));
    }
    ~OnboardingFixture()
    {
        PermissionManager::setTrustCheckForTesting({});
        PermissionManager::setResetToolPathForTesting({});
    }

    std::unique_ptr<OnboardingWindow> make()
    {
        return std::make_unique<OnboardingWindow>(permissions, settings, &sources, obsidian,
                                                  [](const QString &) {
                                                      QPixmap pixmap(24, 24);
                                                      pixmap.fill(Qt::magenta);
                                                      return QIcon(pixmap);
                                                  });
    }
};

IntegrationToggleView *obsidianRow(QWidget &window)
{
    return window.findChild<IntegrationToggleView *>(QStringLiteral("integration_obsidian"));
}

QString statusOf(IntegrationToggleView *row)
{
    return row->findChild<QLabel *>(QStringLiteral("statusLabel"))->accessibleName();
}

ToggleSwitch *switchOf(IntegrationToggleView *row)
{
    return row->findChild<ToggleSwitch *>(QStringLiteral("toggleSwitch"));
}

double meanLightness(const QImage &image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            sum += image.pixelColor(x, y).lightness();
    }
    return sum / std::max<qsizetype>(1, qsizetype(image.width()) * image.height());
}

void dismissSheet(OnboardingWindow &window)
{
    if (QMessageBox *sheet = window.currentSheet())
        sheet->accept();
    QCoreApplication::processEvents();
}
} // namespace

TEST(OnboardingWindow, EveryRunStartsFromTheClipboardAloneWithObsidianOff)
{
    OnboardingFixture fixture;
    fixture.settings.enabledSourceTypes = {SourceType::obsidian, SourceType::clipboard};
    fixture.settings.activeSourceType = SourceType::obsidian;
    fixture.settings.save();
    // A source manager started from those settings, as the app's is before the window opens.
    auto clipboardSource = std::make_shared<ClipboardSource>();
    fixture.sources.sources[SourceType::obsidian] = std::make_shared<ObsidianSource>();
    fixture.sources.sources[SourceType::clipboard] = clipboardSource;
    fixture.sources.setActiveSource(SourceType::obsidian);
    QSignalSpy switched(&fixture.sources, &SourceManager::activeSourceDidChange);

    auto window = fixture.make();
    EXPECT_EQ(fixture.settings.enabledSourceTypes, std::set<SourceType>{SourceType::clipboard});
    EXPECT_EQ(fixture.settings.activeSourceType, SourceType::clipboard);
    EXPECT_EQ(fixture.sources.activeSource(), clipboardSource.get());
    ASSERT_EQ(switched.size(), 1) << "the prompter hears of the switch";
    EXPECT_EQ(switched.front().front().value<SourceType>(), SourceType::clipboard);
    AppSettings reloaded(fixture.home.path() + QStringLiteral("/config.json"));
    EXPECT_EQ(reloaded.enabledSourceTypes, std::set<SourceType>{SourceType::clipboard});

    EXPECT_EQ(window->windowTitle(), "Welcome to Cuebrow");
    EXPECT_EQ(window->size(), QSize(520, 520));
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("onboarding_title"))->text(),
              "Welcome to Cuebrow");
    ASSERT_NE(window->findChild<QLabel *>(QStringLiteral("onboarding_subtitle")), nullptr);
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("onboarding_subtitle"))->text(),
              "Turn the top of your screen into a teleprompter, right under your camera. Read "
              "scripts, notes, or any text while you look into the lens.");
    IntegrationToggleView *row = obsidianRow(*window);
    EXPECT_FALSE(switchOf(row)->isChecked());
    EXPECT_TRUE(switchOf(row)->isEnabled());
    EXPECT_EQ(statusOf(row), "Send notes from Obsidian straight into the prompter");
    EXPECT_TRUE(fixture.permissions.isPolling());

    IntegrationToggleView *clipboard =
        window->findChild<IntegrationToggleView *>(QStringLiteral("integration_clipboard"));
    EXPECT_TRUE(switchOf(clipboard)->isChecked());
    EXPECT_FALSE(switchOf(clipboard)->isEnabled());
    EXPECT_EQ(statusOf(clipboard), "Default — paste any text");
    EXPECT_EQ(clipboard->findChild<QLabel *>(QStringLiteral("iconLabel"))->text(), "📋");
}

TEST(OnboardingWindow, TheObsidianRowFollowsTheInstallation)
{
    const struct
    {
        bool hasApp;
        bool hasVault;
        const char *status;
        bool locked;
        bool imageIcon;
    } cases[] = {
        {false, false, "Obsidian not detected on this computer", true, false},
        {true, false, "No Obsidian vault found", true, true},
        {true, true, "Send notes from Obsidian straight into the prompter", false, true},
    };
    for (const auto &c : cases) {
        OnboardingFixture fixture;
        fixture.obsidian.hasApp = c.hasApp;
        fixture.obsidian.hasVault = c.hasVault;
        auto window = fixture.make();
        IntegrationToggleView *row = obsidianRow(*window);
        EXPECT_EQ(statusOf(row), QString::fromUtf8(c.status)) << c.status;
        EXPECT_EQ(!switchOf(row)->isEnabled(), c.locked) << c.status;
        EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("iconImageView")) != nullptr, c.imageIcon)
            << c.status;
        if (!c.imageIcon) {
            EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("iconLabel"))->text(), "📄");
        }
    }
}

TEST(OnboardingWindow, SwitchingObsidianOnInstallsEachTimeAndShowsTheSheet)
{
    OnboardingFixture fixture;
    auto window = fixture.make();
    window->show();
    IntegrationToggleView *row = obsidianRow(*window);

    for (int round = 1; round <= 2; ++round) {
        QTest::mouseClick(switchOf(row), Qt::LeftButton);
        EXPECT_EQ(fixture.obsidian.installs, round);
        ASSERT_NE(window->currentSheet(), nullptr);
        EXPECT_EQ(window->currentSheet()->text(), "Notes Bridge Installed");
        EXPECT_EQ(window->currentSheet()->informativeText(),
                  "Restart Obsidian to activate.\n\nIn Obsidian, you'll find a \"Send to Cuebrow\" "
                  "icon in the sidebar, or press Ctrl+P and type \"cuebrow\".");
        EXPECT_EQ(window->currentSheet()->windowModality(), Qt::WindowModal);
        if (round == 1) {
            // Dark like the window it opens on, its text light.
            const QImage drawn = window->currentSheet()->grab().toImage();
            EXPECT_LT(meanLightness(drawn), 80);
            EXPECT_EQ(window->currentSheet()->palette().color(QPalette::Window),
                      Theme::background(Theme::Surface::welcome));
            EXPECT_GT(window->currentSheet()->palette().color(QPalette::WindowText).lightness(),
                      200);
        }
        EXPECT_TRUE(fixture.settings.enabledSourceTypes.contains(SourceType::obsidian));
        EXPECT_EQ(statusOf(row), "Plugin active ✓");
        dismissSheet(*window);
        if (round == 1) {
            QTest::mouseClick(switchOf(row), Qt::LeftButton);
            EXPECT_FALSE(fixture.settings.enabledSourceTypes.contains(SourceType::obsidian));
            EXPECT_EQ(statusOf(row), "Send notes from Obsidian straight into the prompter");
            EXPECT_EQ(window->currentSheet(), nullptr) << "switching off shows nothing";
        }
    }

    // A failed installation: the installer's words, the source stays enabled.
    OnboardingFixture failing;
    failing.obsidian.installSucceeds = false;
    auto other = failing.make();
    other->show();
    QTest::mouseClick(switchOf(obsidianRow(*other)), Qt::LeftButton);
    ASSERT_NE(other->currentSheet(), nullptr);
    EXPECT_EQ(other->currentSheet()->text(), "Plugin Installation");
    EXPECT_EQ(other->currentSheet()->informativeText(), "No write access to the vault");
    EXPECT_EQ(other->currentSheet()->icon(), QMessageBox::Warning);
    EXPECT_TRUE(failing.settings.enabledSourceTypes.contains(SourceType::obsidian));
    EXPECT_EQ(statusOf(obsidianRow(*other)), "Plugin not found");
    dismissSheet(*other);
}

TEST(OnboardingWindow, ReturnFinishesAndTheCloseButtonDoesNot)
{
    {
        OnboardingFixture fixture;
        auto window = fixture.make();
        QSignalSpy completed(window.get(), &OnboardingWindow::onComplete);
        QSignalSpy skipped(window.get(), &OnboardingWindow::onSkip);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_Return);
        ASSERT_EQ(completed.size(), 1);
        // The permission and the integration as they stood when the user finished.
        EXPECT_EQ(completed.at(0), (QVariantList{false, false}));
        EXPECT_EQ(skipped.size(), 0);
        EXPECT_TRUE(fixture.settings.hasCompletedOnboarding);
        EXPECT_TRUE(AppSettings(fixture.home.path() + QStringLiteral("/config.json"))
                        .hasCompletedOnboarding);
        EXPECT_FALSE(fixture.permissions.isPolling());
        EXPECT_FALSE(window->isVisible());
    }
    {
        OnboardingFixture fixture;
        auto window = fixture.make();
        QSignalSpy completed(window.get(), &OnboardingWindow::onComplete);
        QSignalSpy skipped(window.get(), &OnboardingWindow::onSkip);
        window->show();
        window->close();
        EXPECT_EQ(completed.size() + skipped.size(), 0);
        EXPECT_FALSE(fixture.settings.hasCompletedOnboarding);
    }
}

TEST(OnboardingWindow, TheAccessibilityCardFollowsThePermission)
{
    OnboardingFixture fixture;
    auto window = fixture.make();
    auto *card = window->findChild<PermissionStatusView *>();
    ASSERT_NE(card, nullptr);
    auto *button = card->findChild<QPushButton *>(QStringLiteral("grantButton"));
    EXPECT_EQ(button->text(), "Try Again");
    EXPECT_TRUE(button->isEnabled());

    fixture.trusted = true;
    EXPECT_TRUE(testwait::until([&] { return card->isGranted(); }));
    EXPECT_EQ(button->text(), "Permission Granted ✓");
    EXPECT_FALSE(button->isEnabled());
}

// "Try Again" looks at the session again and says what it found, in a sheet of the window.
TEST(OnboardingWindow, TryAgainSaysWhatTheSessionAllows)
{
    struct Case
    {
        const char *name;
        bool trustedWhenClicked;
        QString told;
        bool granted;
    };
    const Case cases[] = {
        {"still no X11 session", false, PermissionManager::notPossibleInThisSessionText(), false},
        {"an X11 session since the last look", true,
         "This session allows Ctrl + scroll and Ctrl + click from every application: they start "
         "with the prompter.",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OnboardingFixture fixture;
        auto window = fixture.make();
        window->show();
        auto *card = window->findChild<PermissionStatusView *>();
        auto *button = card->findChild<QPushButton *>(QStringLiteral("grantButton"));
        ASSERT_EQ(button->text(), "Try Again");
        fixture.trusted = c.trustedWhenClicked;
        button->click();
        ASSERT_NE(window->currentSheet(), nullptr);
        EXPECT_EQ(window->currentSheet()->text(), "Accessibility Access");
        EXPECT_EQ(window->currentSheet()->informativeText(), c.told);
        EXPECT_EQ(card->isGranted(), c.granted);
        dismissSheet(*window);
    }
}

TEST(OnboardingRows, PermissionCardShowsEachState)
{
    PermissionStatusView card(QStringLiteral("Accessibility Access"), QStringLiteral("Why"), true);
    auto *button = card.findChild<QPushButton *>(QStringLiteral("grantButton"));
    auto *dot = card.findChild<StatusDot *>(QStringLiteral("statusIndicator"));
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(button->text(), "Permission Granted ✓");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(dot->color(), QColor(48, 209, 88));
    card.updateStatus(false);
    EXPECT_EQ(button->text(), "Try Again");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(dot->color(), QColor(255, 159, 10));
    int clicks = 0;
    card.onGrantButtonClicked = [&] { ++clicks; };
    button->click();
    EXPECT_EQ(clicks, 1);
}

TEST(OnboardingRows, SwitchReportsFlipsAndALongStatusKeepsItsDistance)
{
    IntegrationToggleView row(SourceType::obsidian, true, false,
                              QStringLiteral("A status text far too long for one row of this "
                                             "width, and then some more words to be sure"));
    row.resize(460, 60);
    row.show();
    QCoreApplication::processEvents();
    QList<bool> reported;
    row.onToggleChanged = [&](bool on) { reported << on; };
    ToggleSwitch *toggle = switchOf(&row);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(reported, QList<bool>{false});
    row.updateStatus(true, QStringLiteral("again"));
    EXPECT_EQ(reported.size(), 1) << "an update is not a flip";

    row.updateStatus(true, QString(300, QLatin1Char('W')));
    QCoreApplication::processEvents();
    auto *status = row.findChild<QLabel *>(QStringLiteral("statusLabel"));
    EXPECT_LE(status->geometry().right() + 12, toggle->geometry().left());
    EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()), status->width());

    IntegrationToggleView locked(SourceType::clipboard, true, true, QStringLiteral("Default"));
    locked.show();
    QList<bool> none;
    locked.onToggleChanged = [&](bool on) { none << on; };
    QTest::mouseClick(switchOf(&locked), Qt::LeftButton);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(switchOf(&locked)->isChecked());
}
