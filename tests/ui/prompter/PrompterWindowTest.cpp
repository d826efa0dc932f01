#include "ui/prompter/PrompterWindow.h"

#include "settings/AppSettings.h"
#include "support/Wait.h"
#include "ui/controls/PressableButton.h"
#include "ui/controls/ThemedScroller.h"
#include "ui/controls/TrafficLightCloseButton.h"
#include "ui/Fonts.h"
#include "ui/prompter/ScriptView.h"
#include "ui/ScreenManagerFakes.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace {

const ScreenInfo laptop = fakeScreen("eDP-1", {0, 0, 1512, 982}, 1, true);
const ScreenInfo external = fakeScreen("DP-1", {1512, 0, 1920, 1080}, 2, false, true);

// Settings in a file of their own, a fake display arrangement and the window on it.
struct WindowFixture
{
    QTemporaryDir dir;
    AppSettings settings{dir.filePath(QStringLiteral("config.json"))};
    FakeScreens screens;
    std::unique_ptr<PrompterWindow> window;

    explicit WindowFixture(std::vector<ScreenInfo> list = {laptop}, double width = 600,
                           double height = 200, double xOffset = 0)
        : screens(std::move(list))
    {
        settings.width = width;
        settings.height = height;
        settings.xOffset = xOffset;
        window = std::make_unique<PrompterWindow>(settings);
        window->setScreenManager(screens.manager.get());
        window->updateFrame();
    }

    template<typename T = QWidget> T *child(const char *name) const
    {
        T *found = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    ScriptView &view() const { return *child<ScriptView>("prompter_textView"); }
    QLabel *label(const char *name) const { return child<QLabel>(name); }
    PressableButton *button(const char *name) const { return child<PressableButton>(name); }

    void toggleAndSettle()
    {
        window->toggleCollapsed();
        EXPECT_TRUE(testwait::until(
            [&] { return window->frameAnimation()->state() == QAbstractAnimation::Stopped; }));
    }
};

double centreY(const QWidget *widget)
{
    return widget->geometry().top() + widget->height() / 2.0;
}

} // namespace

TEST(PrompterWindowTest, IsAFramelessToolWindowAboveOthers)
{
    WindowFixture f;
    const Qt::WindowFlags flags = f.window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(f.window->testAttribute(Qt::WA_TranslucentBackground));
}

TEST(PrompterWindowTest, FrameIsThePlacementOnThePreferredDisplay)
{
    // The numbers of each case are the placement's (PrompterPlacementTest); here one window
    // follows its display, the offset and the settings, and keeps the settings as they are.
    const ScreenInfo noMenuBar = fakeScreen("HDMI-1", {3432, 0, 1512, 982}, 3, false, false, 0);
    struct Case
    {
        const char *what;
        std::optional<std::uint32_t> pin;
        double width, xOffset;
        QRect frame;
        double menuBar;
        double quitTop;
    } cases[] = {
        {"centred under the camera", std::nullopt, 600, 0, {456, 0, 600, 200}, 37, 12.5},
        {"offset clamped at the right edge", std::nullopt, 600, 1000, {912, 0, 600, 200}, 37, 12.5},
        {"a second display to the right", 2u, 600, 0, {2172, 0, 600, 200}, 37, 12.5},
        {"a display without a menu bar", 3u, 600, 0, {3888, 0, 600, 200}, 24, 6},
        {"a billion points wide", std::nullopt, 1e9, 0, {0, 0, 1512, 200}, 37, 12.5},
        {"an offset that is no number",
         std::nullopt,
         600,
         std::numeric_limits<double>::quiet_NaN(),
         {456, 0, 600, 200},
         37,
         12.5},
    };
    WindowFixture f({laptop, external, noMenuBar});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        f.screens.manager->preferredDisplayID = c.pin;
        f.settings.width = c.width;
        f.settings.xOffset = c.xOffset;
        f.window->updateFrame();
        EXPECT_EQ(f.window->geometry(), c.frame);
        EXPECT_DOUBLE_EQ(f.window->menuBarHeight(), c.menuBar);
        EXPECT_DOUBLE_EQ(f.window->quitButtonTop(), c.quitTop);
        // Only the frame is bounded: the settings keep what the file said.
        EXPECT_EQ(f.settings.width, c.width);
        EXPECT_TRUE(f.settings.xOffset == c.xOffset ||
                    (std::isnan(f.settings.xOffset) && std::isnan(c.xOffset)));
    }
}

TEST(PrompterWindowTest, WithoutScreenManagerUsesThePrimaryScreenUnclamped)
{
    QTemporaryDir dir;
    AppSettings settings(dir.filePath(QStringLiteral("config.json")));
    settings.width = 600;
    settings.height = 200;
    settings.xOffset = 1000;
    PrompterWindow window(settings);
    const QScreen *primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    const int expectedX = (primary->geometry().width() - 600) / 2 + 1000;
    EXPECT_EQ(window.geometry(), QRect(expectedX, 0, 600, 200));
    EXPECT_DOUBLE_EQ(window.menuBarHeight(),
                     std::max(24, primary->availableGeometry().top() - primary->geometry().top()));

    // Where the settings say, but within int.
    settings.xOffset = 1e300;
    window.updateFrame();
    EXPECT_GT(window.geometry().left(), primary->geometry().width());
}

TEST(PrompterWindowTest, GivingTheScreenManagerPlacesTheWindowAtOnce)
{
    // What the application does at launch: the window is made first, the manager given after,
    // and nothing else places it until the displays change.
    QTemporaryDir dir;
    AppSettings settings(dir.filePath(QStringLiteral("config.json")));
    settings.width = 600;
    settings.height = 200;
    FakeScreens screens({laptop, external});
    screens.manager->preferredDisplayID = 2u;
    PrompterWindow window(settings);
    window.setScreenManager(screens.manager.get());
    EXPECT_EQ(window.geometry(), QRect(2172, 0, 600, 200));
}

TEST(PrompterWindowTest, AHugeFontSizeRendersAtASizeGlyphsCanBeDrawnAt)
{
    const struct
    {
        double fontSize;
        double largest;
    } cases[] = {{16, 26},
                 {1e6, 200},
                 {std::numeric_limits<double>::infinity(), 200},
                 {std::numeric_limits<double>::quiet_NaN(), 12}};
    for (const auto &c : cases) {
        WindowFixture f;
        f.settings.fontSize = c.fontSize;
        f.window->updateText(QStringLiteral("# Title\n\nSome words."));
        ASSERT_TRUE(testwait::until([&] { return f.view().document() != nullptr; }));
        double largest = 0;
        const QTextDocument &document = *f.view().document();
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it)
                largest = std::max(largest, it.fragment().charFormat().font().pointSizeF());
        }
        // Sizes are converted from points to Qt's points at the screen's DPI.
        EXPECT_NEAR(largest, Fonts::qtPointSize(c.largest), 0.01) << c.fontSize;
    }
}

TEST(PrompterWindowTest, ControlRowIsLaidOutOnTheQuitButtonsCentre)
{
    WindowFixture f;
    PrompterWindow &w = *f.window;
    QLabel *sourceLabel = f.label("prompter_sourceLabel");
    QLabel *sourceIcon = f.label("prompter_sourceIcon");
    QLabel *statsLabel = f.label("prompter_statsLabel");
    EXPECT_EQ(f.view().geometry(), QRect(10, 44, 580, 146));
    EXPECT_EQ(f.child("prompter_quitButton")->geometry(), QRect(10, 13, 12, 12));
    EXPECT_EQ(f.child("prompter_minimizeButton")->geometry().left(), 26);
    EXPECT_EQ(f.child("prompter_configButton")->geometry().left(), 48);
    EXPECT_EQ(f.child("prompter_autoScrollButton")->geometry().left(), 70);
    for (const char *name :
         {"prompter_minimizeButton", "prompter_configButton", "prompter_autoScrollButton"})
        EXPECT_EQ(f.child(name)->size(), QSize(20, 20)) << name;
    EXPECT_EQ(f.child("prompter_pasteButton")->geometry(), QRect(600 - 35, 6, 25, 25));

    const QRect source = sourceLabel->geometry();
    EXPECT_EQ(source.left() + source.width(), 600 - 35 - 4);
    EXPECT_GE(source.width(), 30);
    const QRect icon = sourceIcon->geometry();
    EXPECT_EQ(icon.left() + icon.width(), source.left() - 3);
    EXPECT_FALSE(sourceIcon->isVisibleTo(&w));
    const QRect stats = statsLabel->geometry();
    EXPECT_EQ(stats.left() + stats.width(), icon.left() - 6);
    EXPECT_TRUE(statsLabel->alignment().testFlag(Qt::AlignRight));

    // Whole pixels only: every control sits within half a pixel of the band's centre line.
    const double centre = w.quitButtonTop() + 6;
    for (QWidget *control : w.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (control->objectName().startsWith(QLatin1String("prompter_")) && control != &f.view()) {
            EXPECT_NEAR(centreY(control), centre, 0.5) << control->objectName().toStdString();
        }
    }

    // A longer source name moves the statistics, as the label's own width would.
    w.updateSourceIndicator(SourceType::clipboard);
    QCoreApplication::processEvents();
    const QRect wider = sourceLabel->geometry();
    EXPECT_GT(wider.width(), source.width());
    EXPECT_EQ(wider.left() + wider.width(), 600 - 35 - 4);
    EXPECT_EQ(statsLabel->geometry().left() + statsLabel->width(), wider.left() - 3 - 12 - 6);

    // Any new text keeps the label's trailing edge, as its own width would.
    w.show();
    sourceLabel->setText(QStringLiteral("A MUCH LONGER SOURCE NAME"));
    QCoreApplication::processEvents();
    const QRect longest = sourceLabel->geometry();
    EXPECT_GT(longest.width(), wider.width());
    EXPECT_EQ(longest.left() + longest.width(), 600 - 35 - 4);
}

TEST(PrompterWindowTest, CollapseKeepsTheTopEdgeAndExpandRestoresTheSavedHeight)
{
    struct Case
    {
        const char *what;
        double height;
        int menuBar;
        int expandsTo;
    } cases[] = {
        {"the saved height", 200, 37, 200},
        {"a configured height below 100 opens, and so expands, at 100", 60, 37, 100},
        {"a 24-point strip without a menu bar", 200, 0, 200},
    };
    for (const Case &c : cases) {
        WindowFixture f({fakeScreen("eDP-1", {0, 100, 1512, 982}, 1, true, false, c.menuBar)}, 600,
                        c.height);
        const QRect before = f.window->geometry();
        EXPECT_EQ(before.top(), 100) << c.what;

        f.toggleAndSettle();
        EXPECT_TRUE(f.window->isCollapsed()) << c.what;
        EXPECT_DOUBLE_EQ(f.window->expandedHeight(), c.expandsTo) << c.what;
        EXPECT_EQ(f.window->geometry(), QRect(before.left(), 100, 600, std::max(c.menuBar, 24)))
            << c.what;
        EXPECT_DOUBLE_EQ(f.window->cornerRadius(), 0) << c.what;
        EXPECT_EQ(f.button("prompter_minimizeButton")->text(), QStringLiteral("\u25A1")) << c.what;
        EXPECT_EQ(f.view().height(), 0) << c.what;

        f.toggleAndSettle();
        EXPECT_FALSE(f.window->isCollapsed()) << c.what;
        EXPECT_EQ(f.window->geometry(), QRect(before.left(), 100, 600, c.expandsTo)) << c.what;
        EXPECT_DOUBLE_EQ(f.window->cornerRadius(), 16) << c.what;
        EXPECT_EQ(f.button("prompter_minimizeButton")->text(), QStringLiteral("\u2014")) << c.what;
        EXPECT_EQ(f.view().height(), c.expandsTo - 54) << c.what;
    }
}

TEST(PrompterWindowTest, FrameAnimatesAndAToggleMidwayStartsFromItsEnd)
{
    WindowFixture f;
    f.window->toggleCollapsed();
    QPropertyAnimation *animation = f.window->frameAnimation();
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    EXPECT_EQ(animation->duration(), 200);
    EXPECT_EQ(animation->endValue().toRect(), QRect(456, 0, 600, 37));

    // Expanding before the collapse has finished must not save a height half-way.
    ASSERT_TRUE(testwait::until([&] { return animation->currentTime() > 0; }));
    f.toggleAndSettle();
    EXPECT_EQ(f.window->geometry(), QRect(456, 0, 600, 200));
    EXPECT_DOUBLE_EQ(f.window->expandedHeight(), 200);
}

TEST(PrompterWindowTest, UpdateFrameWhileCollapsedKeepsTheCollapsedLook)
{
    WindowFixture f;
    f.toggleAndSettle();
    f.settings.height = 300;
    f.window->updateFrame();
    EXPECT_TRUE(f.window->isCollapsed());
    EXPECT_EQ(f.window->geometry(), QRect(456, 0, 600, 300));
    EXPECT_DOUBLE_EQ(f.window->cornerRadius(), 0);
    EXPECT_EQ(f.button("prompter_minimizeButton")->text(), QStringLiteral("\u25A1"));
    EXPECT_EQ(f.view().height(), 0) << "the script stays folded away";
}

TEST(PrompterWindowTest, ScrollerFollowsTheScript)
{
    WindowFixture f;
    ScriptView &view = f.view();
    const auto *scroller = view.findChild<ThemedScroller *>();
    ASSERT_NE(scroller, nullptr);
    auto *document = new QTextDocument;
    document->setPlainText(QString(QStringLiteral("line\n")).repeated(300));
    view.setDocument(document);
    ASSERT_GT(view.maximumScrollPosition(), 0);
    EXPECT_EQ(scroller->geometry(), QRect(570, 0, 10, 146));
    EXPECT_NEAR(scroller->knobProportion(), 146 / view.documentHeight(), 1e-9);

    view.setScrollPosition(view.maximumScrollPosition() / 4 + 0.25);
    EXPECT_NEAR(scroller->value(), 0.25 + 0.25 / view.maximumScrollPosition(), 1e-9);
    EXPECT_DOUBLE_EQ(scroller->visibility(), 0) << "overlay: hidden while not flashed";
}

TEST(PrompterWindowTest, MinimizeTitleIsABoldDashOrAHeavySquare)
{
    WindowFixture f;
    PressableButton &button = *f.button("prompter_minimizeButton");
    EXPECT_EQ(button.font().weight(), QFont::Bold);
    EXPECT_EQ(QFontInfo(button.font()).pixelSize(), 14);
    EXPECT_DOUBLE_EQ(button.titleStrokeWidth(), 0);
    f.window->toggleCollapsed();
    EXPECT_EQ(button.font().weight(), QFont::DemiBold);
    EXPECT_EQ(QFontInfo(button.font()).pixelSize(), 14);
    EXPECT_DOUBLE_EQ(button.titleStrokeWidth(), -2.0);
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(Qt::white));
}

// The left-hand controls are white marks: drawn at 1x and 2x, none shows a colour (a colour
// emoji glyph would) and each shows something.
TEST(PrompterWindowTest, ControlGlyphsAreWhiteMarksAtEveryScale)
{
    WindowFixture f;
    // Shown: a hidden widget draws nothing through its opacity effect.
    f.window->show();
    ASSERT_TRUE(testwait::until([&] { return f.window->windowHandle()->isExposed(); }));
    for (const char *name :
         {"prompter_minimizeButton", "prompter_configButton", "prompter_autoScrollButton"}) {
        for (const int scale : {1, 2}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(scale) + "x");
            PressableButton &button = *f.button(name);
            QImage image(button.size() * scale, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            image.fill(Qt::black);
            // Drawn as on screen: the window around it, so that its opacity effect applies.
            f.window->render(&image, QPoint(), QRegion(button.geometry()));
            int lit = 0;
            int coloured = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    const int spread = std::max({c.red(), c.green(), c.blue()}) -
                                       std::min({c.red(), c.green(), c.blue()});
                    coloured += spread > 8 ? 1 : 0;
                    lit += c.value() > 96 ? 1 : 0;
                }
            }
            EXPECT_EQ(coloured, 0);
            EXPECT_GE(lit, 4 * scale * scale);
        }
    }
}

TEST(PrompterWindowTest, SourceIndicatorShowsTheActiveSource)
{
    struct Case
    {
        const char *what;
        SourceType type;
        bool obsidianInstalled;
        QString label;
        QColor colour;
        QString pasteTitle;
        bool pasteIcon;
        QString toolTip;
    } cases[] = {
        {"clipboard", SourceType::clipboard, true, QStringLiteral("CLIP \u00B7 Ctrl+V"),
         QColor(255, 159, 10), QStringLiteral("\U0001F4CB"), false,
         QStringLiteral("Cycle content source (current: Clipboard)")},
        {"Apple Notes", SourceType::appleNotes, true, QStringLiteral("NOTES"), QColor(255, 214, 10),
         QStringLiteral("\U0001F4DD"), false,
         QStringLiteral("Cycle content source (current: Apple Notes)")},
        {"Obsidian, not installed", SourceType::obsidian, false, QStringLiteral("OBSIDIAN"),
         QColor::fromRgbF(0.49f, 0.23f, 0.93f), QStringLiteral("\U0001F4C4"), false,
         QStringLiteral("Cycle content source (current: Obsidian)")},
        {"Obsidian with its icon", SourceType::obsidian, true, QStringLiteral("OBSIDIAN"),
         QColor::fromRgbF(0.49f, 0.23f, 0.93f), QString(), true,
         QStringLiteral("Cycle content source (current: Obsidian)")},
    };
    WindowFixture f;
    PrompterWindow &w = *f.window;
    QLabel *sourceLabel = f.label("prompter_sourceLabel");
    PressableButton *pasteButton = f.button("prompter_pasteButton");
    EXPECT_EQ(sourceLabel->text(), QStringLiteral("FILE")) << "the legacy indicator at start";
    for (const Case &c : cases) {
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::magenta);
        w.updateSourceIndicator(c.type, c.obsidianInstalled ? QIcon(pixmap) : QIcon());
        EXPECT_EQ(sourceLabel->text(), c.label) << c.what;
        EXPECT_EQ(sourceLabel->palette().color(QPalette::WindowText), c.colour) << c.what;
        EXPECT_EQ(pasteButton->text(), c.pasteTitle) << c.what;
        EXPECT_EQ(!pasteButton->icon().isNull(), c.pasteIcon) << c.what;
        EXPECT_EQ(pasteButton->toolTip(), c.toolTip) << c.what;
        EXPECT_FALSE(f.label("prompter_sourceIcon")->isVisibleTo(&w)) << c.what;
    }
    // The application icon gone again: the text comes back.
    w.updateSourceIndicator(SourceType::obsidian);
    EXPECT_TRUE(pasteButton->icon().isNull());
    EXPECT_EQ(pasteButton->text(), QStringLiteral("\U0001F4C4"));
}

TEST(PrompterWindowTest, OnlyTheBottomCornersAreRoundedWhileExpanded)
{
    WindowFixture f;
    f.window->show();
    QImage image = f.window->grab().toImage();
    ASSERT_EQ(image.size(), QSize(600, 200));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black)) << "top corners meet the screen edge";
    EXPECT_EQ(image.pixelColor(599, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(0, 199).alpha(), 0) << "bottom corners are cut";
    EXPECT_EQ(image.pixelColor(599, 199).alpha(), 0);
    EXPECT_EQ(image.pixelColor(300, 199), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(5, 194).alpha(), 255) << "16-point radius, not more";
    EXPECT_EQ(image.pixelColor(2, 197).alpha(), 0);

    f.toggleAndSettle();
    image = f.window->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, image.height() - 1), QColor(Qt::black))
        << "square when collapsed";
}
