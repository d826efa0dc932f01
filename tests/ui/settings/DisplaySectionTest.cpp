// The display section of the settings window: the prompter's size, position and font sliders,
// the scroll rate and the list of displays.

#include "ui/settings/ConfigWindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {
using Fixture = ConfigWindowFixture;
} // namespace

TEST(ConfigWindow, SliderChangesSnapToCentreClampToTheScreenAndAreSavedAndReported)
{
    struct Case
    {
        const char *name;
        double width, xOffset;
        const char *slider;
        Qt::Key key;
        double expectedWidth, expectedOffset, expectedLimit;
        const char *label;
    };
    const Case cases[] = {
        {"any slider moved at 15 snaps to the centre", 600, 15, "config_heightSlider",
         Qt::Key_Right, 600, 0, 456, "Center"},
        {"21 stays", 600, 21, "config_fontSlider", Qt::Key_Right, 600, 21, 456, "+21px right"},
        {"-20 snaps too", 600, -20, "config_heightSlider", Qt::Key_Left, 600, 0, 456, "Center"},
        {"widening narrows the range and clamps 400", 600, 400, "config_widthSlider", Qt::Key_End,
         800, 356, 356, "+356px right"},
        {"and on the left", 600, -400, "config_widthSlider", Qt::Key_End, 800, -356, 356,
         "-356px left"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f([&](AppSettings &s) {
            s.width = c.width;
            s.xOffset = c.xOffset;
        });
        FractionalSlider *position = f.slider("config_xOffsetSlider");
        EXPECT_EQ(position->exactMaximum(), (1512 - c.width) / 2);
        QSignalSpy changed(f.window.get(), &ConfigWindow::onSettingsChanged);

        QTest::keyClick(f.slider(c.slider), c.key);

        EXPECT_EQ(changed.size(), 1);
        EXPECT_EQ(f.settings->width, c.expectedWidth);
        EXPECT_EQ(f.settings->xOffset, c.expectedOffset);
        EXPECT_EQ(position->exactMinimum(), -c.expectedLimit);
        EXPECT_EQ(position->exactMaximum(), c.expectedLimit);
        EXPECT_EQ(f.text("config_xOffsetLabel"), QString::fromLatin1(c.label));
        const auto saved = f.reloaded();
        EXPECT_EQ(saved->width, c.expectedWidth);
        EXPECT_EQ(saved->xOffset, c.expectedOffset);
    }
}

TEST(ConfigWindow, ArrowKeysStepThePositionOutOfTheCentreAndBack)
{
    struct Case
    {
        double xOffset;
        Qt::Key key;
        double expected;
    };
    const Case cases[] = {
        {0, Qt::Key_Right, 21},    {0, Qt::Key_Left, -21},     {21, Qt::Key_Right, 22},
        {21, Qt::Key_Left, 0},     {-21, Qt::Key_Right, 0},    {40, Qt::Key_Left, 39},
        {0, Qt::Key_PageUp, 21},   {0, Qt::Key_PageDown, -21}, {21, Qt::Key_PageUp, 31},
        {25, Qt::Key_PageDown, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.xOffset << " key " << c.key);
        Fixture f([&](AppSettings &s) { s.xOffset = c.xOffset; });
        QTest::keyClick(f.slider("config_xOffsetSlider"), c.key);
        EXPECT_EQ(f.settings->xOffset, c.expected);
        EXPECT_EQ(f.reloaded()->xOffset, c.expected);
    }
    // Where the range is narrower than the snap distance the centre is all there is.
    Fixture f([](AppSettings &s) { s.width = 1500; });
    QTest::keyClick(f.slider("config_xOffsetSlider"), Qt::Key_Right);
    EXPECT_EQ(f.settings->xOffset, 0);
}

TEST(ConfigWindow, TheWheelAndAClickOnTheGrooveMoveThePositionOutOfTheCentre)
{
    struct Case
    {
        const char *name;
        std::function<void(FractionalSlider *)> act;
        double expected;
    };
    const auto wheel = [](int angle) {
        return [angle](FractionalSlider *slider) {
            const QPointF inside(slider->width() / 2.0, slider->height() / 2.0);
            QWheelEvent event(inside, slider->mapToGlobal(inside), QPoint(), QPoint(0, angle),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(slider, &event);
        };
    };
    const auto grooveClick = [](bool right) {
        return [right](FractionalSlider *slider) {
            // Press and release with no event processing between: one page step, no repeat.
            const int x = right ? slider->width() - 4 : 4;
            QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier,
                              QPoint(x, slider->height() / 2));
        };
    };
    const Case cases[] = {
        {"wheel up", wheel(120), 21},
        {"wheel down", wheel(-120), -21},
        {"click on the groove right of the handle", grooveClick(true), 21},
        {"and left of it", grooveClick(false), -21},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.window->show();
        c.act(f.slider("config_xOffsetSlider"));
        EXPECT_EQ(f.settings->xOffset, c.expected);
        EXPECT_EQ(f.reloaded()->xOffset, c.expected);
    }
}

TEST(ConfigWindow, PositionRangeReachesTheScreenEdgesAndCollapsesForWidePrompters)
{
    struct Case
    {
        double width, limit;
    };
    for (const Case c : {Case{600, 456}, Case{800, 356}, Case{1512, 0}, Case{1700, 0}}) {
        SCOPED_TRACE(c.width);
        Fixture f([&](AppSettings &s) { s.width = c.width; });
        FractionalSlider *position = f.slider("config_xOffsetSlider");
        EXPECT_EQ(position->exactMinimum(), -c.limit);
        EXPECT_EQ(position->exactMaximum(), c.limit);
    }
    // Without a screen manager the application's screen is measured (800 wide offscreen).
    TempHome home;
    AppSettings settings;
    ConfigWindow alone(settings, nullptr);
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    EXPECT_EQ(alone.computeMaxXOffset(), std::max(0.0, (screenWidth - settings.width) / 2));
}

TEST(ConfigWindow, ValueLabelsShowTheWholePartOfTheExactValues)
{
    struct Case
    {
        double xOffset;
        const char *text;
    };
    for (const Case c : {Case{-12.7, "-12px left"}, Case{0.4, "Center"}, Case{-0.9, "Center"},
                         Case{75, "+75px right"}, Case{-50, "-50px left"}}) {
        SCOPED_TRACE(c.xOffset);
        Fixture f([&](AppSettings &s) {
            s.xOffset = c.xOffset;
            s.width = 450.9;
            s.fontSize = 17.99;
        });
        EXPECT_EQ(f.slider("config_xOffsetSlider")->exactValue(), c.xOffset);
        EXPECT_EQ(f.text("config_xOffsetLabel"), QString::fromLatin1(c.text));
        EXPECT_EQ(f.text("config_widthValueLabel"), QStringLiteral("450px"));
        EXPECT_EQ(f.text("config_heightValueLabel"), QStringLiteral("256px"));
        EXPECT_EQ(f.text("config_fontValueLabel"), QStringLiteral("17pt"));
    }
}

TEST(ConfigWindow, AHostileWidthAndOffsetShowTheHandleAtTheEndTheLabelNames)
{
    Fixture f([](AppSettings &s) {
        s.width = -1e12;
        s.xOffset = 1e12;
    });
    FractionalSlider *position = f.slider("config_xOffsetSlider");
    EXPECT_EQ(position->exactMaximum(), (1512 + 1e12) / 2);
    EXPECT_EQ(f.text("config_xOffsetLabel"), QStringLiteral("+500000000756px right"));
    EXPECT_EQ(position->value(), position->maximum());
    EXPECT_LT(position->minimum(), position->maximum());
}

TEST(ConfigWindow, ScrollRatePopupStoresTheChosenRate)
{
    Fixture f;
    auto *popup = f.child<QComboBox>("config_tickFactorPopup");
    ASSERT_EQ(popup->count(), 3);
    EXPECT_EQ(popup->currentText(), QStringLiteral("Medium"));
    QTest::keyClick(popup, Qt::Key_Down);
    EXPECT_EQ(f.settings->scrollRate, ScrollRate::fast);
    EXPECT_EQ(f.reloaded()->scrollRate, ScrollRate::fast);
    f.settings->scrollRate = ScrollRate::slow;
    f.window->refreshUI();
    EXPECT_EQ(popup->currentText(), QStringLiteral("Slow"));
}

TEST(ConfigWindow, DisplayListOffersAutoAndEachIdentifiedDisplay)
{
    Fixture f([](AppSettings &s) { s.preferredDisplayID = externalID; });
    auto *popup = f.child<QComboBox>("config_screenPopup");
    ASSERT_EQ(popup->count(), 3);
    EXPECT_EQ(popup->itemText(0), QStringLiteral("Auto"));
    EXPECT_EQ(popup->itemText(1), QStringLiteral("Built-in Display"));
    EXPECT_EQ(popup->itemText(2), QStringLiteral("Studio Display"));
    EXPECT_EQ(popup->currentIndex(), 2);

    // Choosing "Auto" forgets the pin in the settings and in the screen manager.
    QSignalSpy changed(f.window.get(), &ConfigWindow::onSettingsChanged);
    f.screens.manager->preferredDisplayID = externalID;
    QTest::keyClick(popup, Qt::Key_Home);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(f.settings->preferredDisplayID, std::nullopt);
    EXPECT_EQ(f.screens.manager->preferredDisplayID, std::nullopt);
    EXPECT_EQ(f.reloaded()->preferredDisplayID, std::nullopt);

    // Choosing a display pins it, and the position range follows that display's width.
    f.settings->preferredDisplayID = std::nullopt;
    QTest::keyClick(popup, Qt::Key_End);
    EXPECT_EQ(f.settings->preferredDisplayID, externalID);
    EXPECT_EQ(f.screens.manager->preferredDisplayID, externalID);
    EXPECT_EQ(f.reloaded()->preferredDisplayID, externalID);
    EXPECT_EQ(f.slider("config_xOffsetSlider")->exactMaximum(), (2560 - 450) / 2.0);

    // A change of the arrangement relists; without a manager only "Auto" is offered.
    f.screens.screens->list.pop_back();
    f.screens.screens->list.pop_back();
    f.window->rebuildScreenPopup();
    EXPECT_EQ(popup->count(), 2);
    TempHome home;
    AppSettings settings;
    ConfigWindow alone(settings, nullptr);
    EXPECT_EQ(alone.findChild<QComboBox *>(QStringLiteral("config_screenPopup"))->count(), 1);
}

TEST(ConfigWindow, AnUnpluggedPreferredDisplayShowsAutoAndStaysStored)
{
    Fixture f([](AppSettings &s) { s.preferredDisplayID = 42; });
    const QByteArray before = f.home.readFile(TempHome::configFile(QStringLiteral("config.json")));
    auto *popup = f.child<QComboBox>("config_screenPopup");
    EXPECT_EQ(popup->currentText(), QStringLiteral("Auto"));
    EXPECT_EQ(f.settings->preferredDisplayID, 42U);
    EXPECT_EQ(f.home.readFile(TempHome::configFile(QStringLiteral("config.json"))), before);
}
