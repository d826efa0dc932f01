#include "sources/obsidian/VaultAccessPrompt.h"

namespace {

class NoPrompt final : public VaultAccessPrompt
{
public:
    bool confirmVaultFolder(const QString &, const QString &, const QString &) override
    {
        return false;
    }
};

VaultAccessPrompt *&installed()
{
    static VaultAccessPrompt *prompt = nullptr;
    return prompt;
}

} // namespace

VaultAccessPrompt &VaultAccessPrompt::current()
{
    static NoPrompt none;
    return installed() ? *installed() : none;
}

void VaultAccessPrompt::install(VaultAccessPrompt *prompt)
{
    installed() = prompt;
}
