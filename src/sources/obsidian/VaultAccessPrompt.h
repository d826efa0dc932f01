#pragma once

#include <QString>

// Asks the user to confirm their Obsidian vault folder before the plugin is written into it.
// The core has no windows, so the app installs a real folder dialog at start and tests install
// one that answers at once; with none installed the answer is "not confirmed".
class VaultAccessPrompt
{
public:
    virtual ~VaultAccessPrompt() = default;

    // Shows a folder chooser titled `title` with `message`, opened at `startFolder`. True when
    // the user confirmed a folder; which folder does not matter to the caller.
    virtual bool confirmVaultFolder(const QString &title, const QString &message,
                                    const QString &startFolder) = 0;

    // The prompt in use: the installed one, else one that never confirms.
    static VaultAccessPrompt &current();
    // Installs `prompt` (not owned; it must outlive its use); nullptr restores the default.
    static void install(VaultAccessPrompt *prompt);
};
