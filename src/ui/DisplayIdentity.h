#pragma once

#include <QString>

#include <cstdint>

class QScreen;

// How Cuebrow names a display across runs: the number stored as the pinned display in the
// settings, and whether the display is the laptop's own panel (the one under the webcam).
namespace DisplayIdentity {

// A stable, non-zero 32-bit number for a display, derived from what the output reports about
// itself. It does not change between runs or reconnections of the same monitor to the same port.
std::uint32_t displayID(const QString &name, const QString &manufacturer, const QString &model,
                        const QString &serialNumber);
std::uint32_t displayID(const QScreen &screen);

// False when the screen reports no identity at all; such a screen can never match a pin.
bool hasIdentity(const QScreen &screen);

// Internal panel outputs: eDP (embedded DisplayPort), LVDS and DSI connectors.
bool isBuiltin(const QString &outputName);

} // namespace DisplayIdentity
