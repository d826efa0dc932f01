#include "ui/dialogs/VaultFolderDialog.h"

#include "ui/Theme.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

bool VaultFolderDialog::confirmVaultFolder(const QString &title, const QString &message,
                                           const QString &startFolder)
{
    QFileDialog dialog(nullptr, title, startFolder);
    dialog.setObjectName(QStringLiteral("vaultFolderDialog"));
    // Asked for from the dark windows, and dark like them; its list and fields follow.
    Theme::dressSheet(&dialog, Theme::Surface::settings);
    dialog.setFileMode(QFileDialog::Directory);
    // Qt's own dialog, because a platform one has no place for the explanation.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog |
                      QFileDialog::ReadOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Read-only only disables the button; the vault exists already, so it is not shown at all.
    if (auto *newFolder = dialog.findChild<QToolButton *>(QStringLiteral("newFolderButton")))
        newFolder->hide();
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
        auto *label = new QLabel(message, &dialog);
        label->setObjectName(QStringLiteral("vaultFolderDialog_message"));
        label->setWordWrap(true);
        grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    }
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
}

void VaultFolderDialog::install()
{
    static VaultFolderDialog dialog;
    VaultAccessPrompt::install(&dialog);
}
