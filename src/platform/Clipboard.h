#pragma once

#include <QString>

#include <functional>
#include <optional>

class QObject;

// The system clipboard's plain text. Tests install a fake; the app uses the Qt clipboard.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    // The clipboard's plain text, or nothing when it holds none (an image, say). May wait for
    // the program that owns the clipboard.
    virtual std::optional<QString> plainText() const = 0;

    enum class Outcome { answered, gaveUp };
    using TextCallback = std::function<void(std::optional<QString> text, Outcome outcome)>;
    // The same without waiting: `done` is called on the main thread, unless `context` is gone
    // by then, once the owner answered or once it was given up on (then with no text). This one
    // answers at once; the system's asks the owner from another thread on X11, so that a
    // program that holds the clipboard and hangs cannot hang Cuebrow with it.
    virtual void requestPlainText(QObject *context, TextCallback done) const;

    // How long the owner may stay silent before a request gives up on it.
    static constexpr int ownerTimeoutMs = 10000;

    // The clipboard in use: the one installed for tests, else the system's.
    static Clipboard &current();
    // Installs `clipboard` (not owned) in place of the system's; nullptr restores it.
    static void setForTesting(Clipboard *clipboard);
};
