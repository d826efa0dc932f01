#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where the prompter and the settings window go: pure geometry in Qt coordinates, so that every
// case can be checked by its numbers. The windows ask these and apply the answers.
namespace PrompterPlacement {

// The smallest width the settings window offers; narrower, the control row overlaps.
constexpr double minimumWidth = 380;
constexpr double expandedMinimumHeight = 100;
constexpr double minimumMenuBarHeight = 24;
// Between the settings window and a prompter it is put beside.
constexpr int settingsGap = 12;
// Below this, the room under the prompter is too little to scroll the settings in.
constexpr int minimumScrollingHeight = 200;

// The band at the top of a display that panels cover, at least minimumMenuBarHeight.
double menuBarHeight(const QRect &geometry, const QRect &availableGeometry);

// The prompter's frame hanging from the top edge of `screen`, centred and shifted by `xOffset`.
// Whatever the settings hold, the frame is whole pixels on `screen`: the width between
// minimumWidth and the display's (the display's wins when it is narrower), the height between
// expandedMinimumHeight and the display's, an offset that is no number counting as none.
// Unclamped, the offset may carry the frame off the display, though never beyond int.
QRect prompterFrame(const QRect &screen, double width, double height, double xOffset,
                    bool clampToScreen = true);

// How far the prompter may move off centre: to the screen's edges at `prompterWidth`, never
// less than 0. Without a known display, 500.
double maxXOffset(std::optional<int> screenWidth, double prompterWidth);

// Where the settings window goes, and how tall it may be there.
struct SettingsWindowPlace
{
    // The window's frame: shorter than the window when the screen has no room for all of it,
    // which it then scrolls.
    QRect frame;
    // No room beside or below: the window is over the prompter, and must be stacked above it.
    bool overPrompter = false;
};

// The settings window (a frame of `windowSize`) on `screen` (Qt coordinates, the area windows
// may use), put where the prompter at `prompter` (its expanded frame; empty for none) leaves it
// seen. In order: below the prompter, centred across the screen; beside it, from the top, on the
// side with more room; below it and scrolling, when at least minimumScrollingHeight is left
// there; else over the prompter, as low as it fits. Never past the screen's edges: a window
// taller than the screen is cut to its height.
SettingsWindowPlace settingsWindowPlace(const QRect &screen, const QSize &windowSize,
                                        const QRect &prompter);

// Whether a settings window at `window` is to be placed again for the prompter now at
// `prompter`: only when the prompter reaches over it. A window left where the prompter is not
// stays put, wherever the user or an earlier placement put it.
bool settingsWindowMustMove(const QRect &window, const QRect &prompter);

} // namespace PrompterPlacement
