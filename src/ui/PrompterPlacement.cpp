#include "ui/PrompterPlacement.h"

#include <algorithm>
#include <cmath>

namespace PrompterPlacement {

namespace {

// `value` brought into [low, high], NaN counting as low; `high` wins when the two cross (a
// display narrower than the minimum width).
double bounded(double value, double low, double high)
{
    if (!(value >= low))
        value = low;
    return std::min(value, high);
}

QRect roundedRect(double x, double y, double w, double h)
{
    return {int(std::lround(x)), int(std::lround(y)), int(std::lround(w)), int(std::lround(h))};
}

} // namespace

double menuBarHeight(const QRect &geometry, const QRect &availableGeometry)
{
    return std::max<double>(availableGeometry.top() - geometry.top(), minimumMenuBarHeight);
}

QRect prompterFrame(const QRect &screen, double width, double height, double xOffset,
                    bool clampToScreen)
{
    // The settings file takes any number. A window larger than its display may never be mapped
    // (or, a billion points wide, not even allocated), and a number beyond int has no defined
    // rounding: the frame is computed from bounded values.
    const double w = bounded(width, minimumWidth, screen.width());
    const double h = bounded(height, expandedMinimumHeight, screen.height());
    // Beyond a display and a window's width an offset only pushes the window further away.
    const double reach = screen.width() + w;
    const double dx = std::isfinite(xOffset) ? std::clamp(xOffset, -reach, reach) : 0.0;
    double x = screen.left() + (screen.width() - w) * 0.5 + dx;
    if (clampToScreen)
        x = std::max<double>(screen.left(), std::min(x, screen.left() + screen.width() - w));
    return roundedRect(x, screen.top(), w, h);
}

double maxXOffset(std::optional<int> screenWidth, double prompterWidth)
{
    if (!screenWidth)
        return 500;
    return std::max(0.0, (*screenWidth - prompterWidth) * 0.5);
}

SettingsWindowPlace settingsWindowPlace(const QRect &screen, const QSize &windowSize,
                                        const QRect &prompter)
{
    const int width = windowSize.width();
    const int height = std::min(windowSize.height(), screen.height());
    const int screenEnd = screen.top() + screen.height();
    // With the controls out of reach past an edge, the window stays on the screen.
    const auto onScreen = [&](int x) {
        return std::max(screen.left(), std::min(x, screen.left() + screen.width() - width));
    };
    const int centred = onScreen(screen.left() + (screen.width() - width) / 2);
    const bool hasPrompter = !prompter.isEmpty();
    const int below = hasPrompter
                          ? std::clamp(prompter.top() + prompter.height(), screen.top(), screenEnd)
                          : screen.top();
    if (below + windowSize.height() <= screenEnd)
        return {QRect(centred, below, width, windowSize.height()), false};
    if (hasPrompter) {
        // A tall prompter stays above every other window: beside it, then under it.
        const int roomLeft = prompter.left() - screen.left();
        const int roomRight = screen.left() + screen.width() - (prompter.left() + prompter.width());
        if (std::max(roomLeft, roomRight) >= width + settingsGap) {
            const int x = roomRight >= roomLeft ? prompter.left() + prompter.width() + settingsGap
                                                : prompter.left() - settingsGap - width;
            return {QRect(onScreen(x), screen.top(), width, height), false};
        }
        if (screenEnd - below >= minimumScrollingHeight)
            return {QRect(centred, below, width, screenEnd - below), false};
    }
    const QRect over(centred, std::max(screen.top(), screenEnd - height), width, height);
    return {over, over.intersects(prompter)};
}

bool settingsWindowMustMove(const QRect &window, const QRect &prompter)
{
    return window.intersects(prompter);
}

} // namespace PrompterPlacement
