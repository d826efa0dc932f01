#pragma once

#include <QString>

#include <optional>

// The system clipboard's plain text. Tests install a fake; the app uses the Qt clipboard.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    // The clipboard's plain text, or nothing when it holds none (an image, say).
    virtual std::optional<QString> plainText() const = 0;

    // The clipboard in use: the one installed for tests, else the system's.
    static Clipboard &current();
    // Installs `clipboard` (not owned) in place of the system's; nullptr restores it.
    static void setForTesting(Clipboard *clipboard);
};
