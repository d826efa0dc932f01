#include "ui/dialogs/VaultFolderDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(VaultFolderDialog, AsksForOneExistingFolderAtTheVaultAndReportsTheAnswer)
{
    QTemporaryDir vault;
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        bool inspected = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            inspected = true;
            EXPECT_EQ(dialog->windowTitle(), "Grant Access");
            EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
            EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
            EXPECT_EQ(QDir(dialog->directory()).canonicalPath(),
                      QDir(vault.path()).canonicalPath());
            const auto *message = dialog->findChild<QLabel *>("vaultFolderDialog_message");
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->text(), "Line one\nLine two");
            const auto *newFolder = dialog->findChild<QToolButton *>("newFolderButton");
            ASSERT_NE(newFolder, nullptr);
            EXPECT_TRUE(newFolder->isHidden());
            // Dark like the windows that ask, its folder list too.
            const QImage drawn = dialog->grab().toImage();
            double lightness = 0;
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x)
                    lightness += drawn.pixelColor(x, y).lightness();
            }
            EXPECT_LT(lightness / (drawn.width() * drawn.height()), 80);
            const auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
            ASSERT_NE(list, nullptr);
            EXPECT_LT(list->palette().color(QPalette::Base).lightness(), 80);
            // QFileDialog::accept() is protected; through QDialog it is the same virtual call.
            QDialog *asDialog = dialog;
            confirm ? asDialog->accept() : asDialog->reject();
        });
        poll.start();
        VaultFolderDialog prompt;
        EXPECT_EQ(prompt.confirmVaultFolder("Grant Access", "Line one\nLine two", vault.path()),
                  confirm);
        EXPECT_TRUE(inspected);
    }
}
