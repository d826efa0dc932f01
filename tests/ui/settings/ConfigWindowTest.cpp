// The settings window as a whole: its look, its column, its refresh, the order of its controls,
// where it is placed and how it closes. The sections' own tests sit beside this file.

#include "ui/settings/ConfigWindowFixture.h"

#include "support/Wait.h"
#include "ui/controls/StatusDot.h"
#include "ui/PermissionManager.h"
#include "ui/PrompterPlacement.h"
#include "ui/SystemColors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {
using Fixture = ConfigWindowFixture;
} // namespace

TEST(ConfigWindow, IsAFixedDarkWindowTitledSettingsWithItsControlsNamed)
{
    Fixture f;
    f.window->show();
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(f.window->palette().color(QPalette::Window), QColor(42, 42, 44));
    EXPECT_EQ(f.window->minimumSize(), f.window->maximumSize());
    EXPECT_EQ(f.window->width(), 320);
    for (const char *name :
         {"config_screenPopup", "config_sourcePopup", "config_widthSlider", "config_heightSlider",
          "config_fontSlider", "config_xOffsetSlider", "config_tickFactorPopup",
          "config_obsidianToggle", "config_clipboardToggle", "config_accessibilityFixButton"})
        EXPECT_NE(f.window->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    // The dark look is the window's own, not the application's.
    EXPECT_NE(QApplication::palette().color(QPalette::Window), QColor(42, 42, 44));
}

TEST(ConfigWindow, NothingIsClippedInAnyStateOfTheColumn)
{
    struct Case
    {
        const char *name;
        std::function<void(AppSettings &)> stored;
        bool obsidianInstalled;
    };
    const Case cases[] = {
        {"clipboard only", {}, false},
        {"obsidian on, plugin missing",
         [](AppSettings &s) { s.enabledSourceTypes.insert(SourceType::obsidian); }, false},
        {"obsidian on, plugin active",
         [](AppSettings &s) { s.enabledSourceTypes.insert(SourceType::obsidian); }, true},
        {"notes row shown",
         [](AppSettings &s) {
             s.activeSourceType = SourceType::appleNotes;
             s.appleNotesConfig = AppleNotesConfiguration{"x", "Keynote talking points"};
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.stored, [&](FakeObsidianIntegration &obsidian) {
            if (c.obsidianInstalled)
                layOutVault(obsidian, true, true);
        });
        f.window->show();
        const QRect inside = f.window->rect();
        // Both pages, each as it shows.
        for (int page : {0, 1}) {
            f.child<QTabBar>("config_tabs")->setCurrentIndex(page);
            for (QWidget *widget : f.window->findChildren<QWidget *>()) {
                if (!widget->isVisible() || widget->isWindow())
                    continue;
                const QRect box(widget->mapTo(f.window.get(), QPoint(0, 0)), widget->size());
                EXPECT_TRUE(inside.contains(box)) << widget->metaObject()->className();
                if (auto *label = qobject_cast<QLabel *>(widget);
                    label && !label->text().isEmpty()) {
                    EXPECT_GE(label->width(), label->sizeHint().width())
                        << label->text().toStdString();
                }
                if (auto *button = qobject_cast<QPushButton *>(widget)) {
                    EXPECT_GE(button->width(), button->sizeHint().width())
                        << button->text().toStdString();
                }
                // Neighbours in a row or grid never overlap.
                for (QObject *object : widget->parentWidget()->children()) {
                    auto *sibling = qobject_cast<QWidget *>(object);
                    if (sibling && sibling != widget && sibling->isVisible() &&
                        !sibling->isWindow()) {
                        EXPECT_FALSE(sibling->geometry().intersects(widget->geometry()))
                            << widget->metaObject()->className() << " and "
                            << sibling->metaObject()->className();
                    }
                }
            }
        }
    }
}

TEST(ConfigWindow, RefreshRunsOnlyWhileTheWindowIsShown)
{
    Fixture f;
    EXPECT_FALSE(f.window->isRefreshing());
    f.window->show();
    EXPECT_TRUE(f.window->isRefreshing());
    f.window->close();
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_FALSE(f.window->isRefreshing());
    f.window->show();
    f.window->startPeriodicRefresh();
    EXPECT_TRUE(f.window->isRefreshing());

    // Escape closes it like the close button.
    QApplication::setActiveWindow(f.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_FALSE(f.window->isRefreshing());
    f.window->show();
    f.window->startPeriodicRefresh();

    // The refresh follows a permission granted elsewhere.
    PermissionManager::setTrustCheckForTesting([] { return false; });
    f.window->updateAccessibilityStatus();
    auto *grant = f.child<QPushButton>("config_accessibilityFixButton");
    EXPECT_TRUE(grant->isVisible());
    EXPECT_EQ(f.child<StatusDot>("config_accessibilityDot")->color(), SystemColors::orange());
    PermissionManager::setTrustCheckForTesting([] { return true; });
    EXPECT_TRUE(testwait::until([&] { return !grant->isVisible(); }));
    EXPECT_EQ(f.child<StatusDot>("config_accessibilityDot")->color(), SystemColors::green());
    EXPECT_EQ(f.text("config_accessibilityLabel"), QStringLiteral("Accessibility"));
    // A session that allows grabs, with one of them held by another program: as much missing.
    PermissionManager::setGestureCheck([] { return false; });
    EXPECT_TRUE(testwait::until([&] { return grant->isVisible(); }));
    EXPECT_EQ(f.child<StatusDot>("config_accessibilityDot")->color(), SystemColors::orange());
    PermissionManager::setGestureCheck({});
    EXPECT_TRUE(testwait::until([&] { return !grant->isVisible(); }));
    PermissionManager::setTrustCheckForTesting({});
}

TEST(ConfigWindow, TabVisitsTheControlsTopToBottom)
{
    Fixture f([](AppSettings &s) { s.enabledSourceTypes.insert(SourceType::obsidian); });
    PermissionManager::setTrustCheckForTesting([] { return false; });
    f.window->refreshUI();
    f.window->show();
    PermissionManager::setTrustCheckForTesting({});
    QWidget *start = f.window.get();
    const auto visited = [start] {
        QStringList order;
        for (QWidget *w = start->nextInFocusChain(); w != start; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
                order << w->objectName();
        }
        return order;
    };
    EXPECT_EQ(
        visited(),
        (QStringList{"config_obsidianToggle", "config_obsidianConfigButton", "config_sourcePopup",
                     "config_screenPopup", "config_widthSlider", "config_heightSlider",
                     "config_fontSlider", "config_xOffsetSlider", "config_tickFactorPopup",
                     "config_accessibilityFixButton", "config_autostartToggle"}));

    // Ctrl+Tab turns to the second page: the reading rows, top to bottom.
    QApplication::setActiveWindow(f.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.window.get(),
                    Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(f.child<QTabBar>("config_tabs")->currentIndex(), 1);
    EXPECT_EQ(
        visited(),
        (QStringList{"config_wordsPerMinute", "qt_spinbox_lineedit", "config_paceInWordsToggle",
                     "config_paceKeysToggle", "config_paceWheelToggle", "config_sectionKeysToggle",
                     "config_countdownToggle", "config_readingLineToggle", "config_voiceInputPopup",
                     "config_followVoiceToggle", "config_presenterRemoteToggle"}));
}

TEST(ConfigWindow, PlacedWhereThePrompterLeavesItSeenAndScrollingOnAShortScreen)
{
    Fixture f;
    f.window->show();
    const QSize whole = f.window->size();
    auto *scroll = f.child<QScrollArea>("config_scrollArea");
    f.window->placeClearOf(QRect(1512, 0, 2560, 1440), QRect(2567, 0, 450, 300));
    EXPECT_EQ(f.window->frameGeometry().top(), 300);
    EXPECT_NEAR(f.window->frameGeometry().center().x(), 1512 + 1280, 1);

    // No room below an 800-high prompter: beside it, not under it.
    const QRect screen(0, 0, 1512, 982);
    const QRect prompter(531, 0, 450, 800);
    f.window->placeClearOf(screen, prompter);
    const QRect beside = f.window->frameGeometry();
    EXPECT_TRUE(screen.contains(beside)) << beside.x() << "," << beside.y();
    EXPECT_FALSE(beside.intersects(prompter)) << beside.x() << "," << beside.y();
    EXPECT_EQ(f.window->size(), whole);

    // A 1512 x 982 panel at a scale of 2 has 491 points: below the prompter, in the 235 left,
    // the column scrolls, all of it, and the keyboard brings the control it reaches into view.
    QApplication::setActiveWindow(f.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    f.window->placeClearOf(QRect(0, 0, 756, 491), QRect(153, 0, 450, 256));
    EXPECT_EQ(f.window->frameGeometry().top(), 256);
    EXPECT_EQ(f.window->frameGeometry().height(), 235);
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_TRUE(testwait::until([&] { return bar->isVisible(); }));
    EXPECT_EQ(f.window->width(), whole.width() + bar->width());
    EXPECT_EQ(bar->maximum(), whole.height() - f.window->height());
    EXPECT_FALSE(f.window->frameGeometry().intersects(QRect(153, 0, 450, 256)));
    auto *speed = f.child<QComboBox>("config_tickFactorPopup");
    f.slider("config_xOffsetSlider")->setFocus();
    QTest::keyClick(f.slider("config_xOffsetSlider"), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), speed);
    const QRect shown(speed->mapTo(scroll->viewport(), QPoint(0, 0)), speed->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown));

    // Room again: the whole column, no scroll bar.
    f.window->placeClearOf(screen, QRect(531, 0, 450, 256));
    EXPECT_EQ(f.window->size(), whole);
    EXPECT_TRUE(testwait::until([&] { return !bar->isVisible(); }));
}

// A mouse drag beside the prompter: every step moves the value with the pointer and the window
// stays where it is; let go, it moves only if the prompter now reaches over it.
TEST(ConfigWindow, ADragMovesTheValueWithThePointerAndTheWindowStaysUntilLetGo)
{
    const QRect screen(0, 0, 1512, 982);
    struct Case
    {
        const char *slider;
        int step; // pixels per move, to the right
        bool movesOnRelease;
    };
    const Case cases[] = {
        {"config_heightSlider", 8, false},
        {"config_widthSlider", 8, true},
        {"config_xOffsetSlider", 10, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slider);
        Fixture f([](AppSettings &s) {
            s.width = 450;
            s.height = 600;
        });
        // The prompter as the app places it, following each change.
        const auto prompterFrame = [&] {
            return PrompterPlacement::prompterFrame(screen, f.settings->width, f.settings->height,
                                                    f.settings->xOffset);
        };
        QObject::connect(f.window.get(), &ConfigWindow::onSettingsChanged, f.window.get(),
                         [&] { f.window->keepClearOf(screen, prompterFrame()); });
        f.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
        f.window->placeClearOf(screen, prompterFrame());
        const QPoint placed = f.window->pos();
        ASSERT_FALSE(f.window->frameGeometry().intersects(prompterFrame()));
        ASSERT_GT(placed.x(), prompterFrame().right()) << "beside, on the right";

        FractionalSlider *slider = f.slider(c.slider);
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = Qt::Horizontal;
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = option.sliderValue = slider->sliderPosition();
        QPoint at =
            slider->style()
                ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
                .center();
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(slider->isSliderDown());
        double previous = slider->exactValue();
        bool moved = false;
        for (int i = 0; i < 8; ++i) {
            at.rx() += c.step;
            QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(slider, &move);
            const double value = slider->exactValue();
            EXPECT_GE(value, previous) << "step " << i;
            moved = moved || value > previous;
            previous = value;
            EXPECT_EQ(f.window->pos(), placed) << "step " << i;
        }
        EXPECT_TRUE(moved);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(f.window->pos() != placed, c.movesOnRelease);
        EXPECT_FALSE(f.window->frameGeometry().intersects(prompterFrame()) &&
                     f.window->pos() != placed)
            << "moved, it is clear of the prompter";
        EXPECT_EQ(f.reloaded()->width, f.settings->width);
    }
}

TEST(ConfigWindow, EscapeClosesAnOpenListFirstAndThenTheWindow)
{
    Fixture f([](AppSettings &s) { s.enabledSourceTypes.insert(SourceType::obsidian); });
    f.window->show();
    QApplication::setActiveWindow(f.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    for (const char *name :
         {"config_sourcePopup", "config_screenPopup", "config_tickFactorPopup"}) {
        SCOPED_TRACE(name);
        auto *popup = f.child<QComboBox>(name);
        popup->setFocus();
        popup->showPopup();
        QWidget *list = popup->view()->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(list->isVisible());
        EXPECT_TRUE(f.window->isVisible());
    }
    // With the list closed, Escape on a control closes the window, as in a dialog.
    f.slider("config_widthSlider")->setFocus();
    QTest::keyClick(f.slider("config_widthSlider"), Qt::Key_Escape);
    EXPECT_FALSE(f.window->isVisible());
}
