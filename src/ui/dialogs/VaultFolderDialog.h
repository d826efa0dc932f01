#pragma once

#include "sources/obsidian/VaultAccessPrompt.h"

// The folder chooser that asks the user to confirm their Obsidian vault before the plugin is
// installed: folders only, one of them, no way to create a new one, opened at the vault.
class VaultFolderDialog final : public VaultAccessPrompt
{
public:
    bool confirmVaultFolder(const QString &title, const QString &message,
                            const QString &startFolder) override;

    // Makes a process-wide dialog the prompt that plugin installation uses.
    static void install();
};
