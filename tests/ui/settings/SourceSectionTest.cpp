// The source section of the settings window: the active source and the note the Apple Notes
// source reads.

#include "ui/settings/ConfigWindowFixture.h"

#include "sources/applenotes/AppleNotesSource.h"
#include "support/Wait.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
using Fixture = ConfigWindowFixture;
} // namespace

TEST(ConfigWindow, ChoosingTheActiveSourceSavesAndReportsIt)
{
    Fixture f([](AppSettings &s) { s.enabledSourceTypes.insert(SourceType::obsidian); });
    auto *popup = f.child<QComboBox>("config_sourcePopup");
    EXPECT_EQ(popup->currentText(), QStringLiteral("Clipboard"));
    QSignalSpy reported(f.window.get(), &ConfigWindow::onSourceChanged);
    QTest::keyClick(popup, Qt::Key_Up);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.at(0).at(0).value<SourceType>(), SourceType::obsidian);
    EXPECT_EQ(f.settings->activeSourceType, SourceType::obsidian);
    EXPECT_EQ(f.reloaded()->activeSourceType, SourceType::obsidian);
    EXPECT_EQ(f.sources->activeSource(), f.sources->sources[SourceType::obsidian].get());
}

TEST(ConfigWindow, NoteRowAppearsOnlyForAppleNotesAndNamesTheNote)
{
    struct Case
    {
        const char *name;
        SourceType active;
        std::optional<AppleNotesConfiguration> note;
        bool shown;
        const char *text;
    };
    const Case cases[] = {
        {"clipboard", SourceType::clipboard, std::nullopt, false, ""},
        {"notes without a note", SourceType::appleNotes, std::nullopt, true, "No note selected"},
        {"notes with a note", SourceType::appleNotes, AppleNotesConfiguration{"n1", "Talk"}, true,
         "Talk"},
        {"a long title ends in an ellipsis", SourceType::appleNotes,
         AppleNotesConfiguration{"n1", "Keynote talking points for the Monday all-hands"}, true,
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f([&](AppSettings &s) {
            s.activeSourceType = c.active;
            s.appleNotesConfig = c.note;
        });
        f.window->show();
        EXPECT_EQ(f.child<QWidget>("config_sourceConfigContainer")->isVisible(), c.shown);
        if (c.shown && c.text) {
            EXPECT_EQ(f.text("config_noteNameField"), QString::fromLatin1(c.text));
        }
        if (c.shown && !c.text) {
            auto *field = f.child<QLabel>("config_noteNameField");
            EXPECT_TRUE(field->text().endsWith(QChar(0x2026))) << field->text().toStdString();
            EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()), field->width());
            EXPECT_EQ(field->toolTip(), c.note->noteName);
        }
    }
}

TEST(ConfigWindow, NoteSheetSelectsANoteAndCancellingKeepsThePreviousOne)
{
    const AppleNotesConfiguration previous{"n0", "Old talk"};
    Fixture f([&](AppSettings &s) {
        s.activeSourceType = SourceType::appleNotes;
        s.appleNotesConfig = previous;
    });
    int listings = 0;
    f.window->setNoteLister([&](std::function<void(AppleNotesSource::NoteListResult)> done) {
        ++listings;
        // Answers later, as the real listing does.
        QTimer::singleShot(0, [done] {
            done({std::nullopt, {{"n1", "Keynote"}, {"n2", "Podcast intro"}}});
        });
    });
    f.window->show();
    auto *select = f.child<QPushButton>("config_selectNoteButton");

    const auto openSheet = [&]() -> QComboBox * {
        select->click();
        EXPECT_TRUE(testwait::until([&] { return f.sheet<QDialog>() != nullptr; }));
        QDialog *sheet = f.sheet<QDialog>();
        if (!sheet)
            return nullptr;
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_EQ(sheet->palette().color(QPalette::Window), QColor(42, 42, 44));
        auto *popup = sheet->findChild<QComboBox *>(QStringLiteral("config_notePopup"));
        EXPECT_EQ(popup->count(), 2);
        EXPECT_EQ(popup->itemText(1), QStringLiteral("Podcast intro"));
        return popup;
    };
    const auto press = [&](const char *title) {
        for (QPushButton *button : f.sheet<QDialog>()->findChildren<QPushButton *>())
            if (button->text() == QLatin1String(title))
                return button->click();
        ADD_FAILURE() << "no button " << title;
    };

    QComboBox *popup = openSheet();
    ASSERT_NE(popup, nullptr);
    popup->setCurrentIndex(1);
    press("Cancel");
    EXPECT_EQ(f.settings->appleNotesConfig, previous);
    EXPECT_EQ(f.text("config_noteNameField"), QStringLiteral("Old talk"));

    popup = openSheet();
    ASSERT_NE(popup, nullptr);
    popup->setCurrentIndex(1);
    press("Select");
    const AppleNotesConfiguration chosen{"n2", "Podcast intro"};
    EXPECT_EQ(f.settings->appleNotesConfig, chosen);
    EXPECT_EQ(f.reloaded()->appleNotesConfig, chosen);
    EXPECT_EQ(f.text("config_noteNameField"), QStringLiteral("Podcast intro"));
    EXPECT_EQ(listings, 2);
}

TEST(ConfigWindow, NoteListingFailuresAndEmptyListsAreExplained)
{
    struct Case
    {
        const char *name;
        AppleNotesSource::NoteListResult listing;
        const char *title;
        bool preferencesOpened;
    };
    const Case cases[] = {
        {"no notes", {}, "No Notes Found", false},
        {"automation refused", {ContentSourceError::permissionDenied(), {}}, nullptr, true},
        {"script failed", {ContentSourceError::scriptError("boom"), {}}, "Error", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f([](AppSettings &s) { s.activeSourceType = SourceType::appleNotes; });
        bool opened = false;
        f.window->setAutomationPreferencesOpener([&] { opened = true; });
        f.window->setNoteLister(
            [&](std::function<void(AppleNotesSource::NoteListResult)> done) { done(c.listing); });
        f.window->show();
        f.child<QPushButton>("config_selectNoteButton")->click();
        EXPECT_EQ(opened, c.preferencesOpened);
        QMessageBox *alert = f.sheet();
        if (!c.title) {
            EXPECT_EQ(alert, nullptr);
            continue;
        }
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->text(), QString::fromLatin1(c.title));
        const QString expected =
            c.listing.error ? c.listing.error->errorDescription()
                            : QStringLiteral("You don't have any notes in Apple Notes yet.");
        EXPECT_EQ(alert->informativeText(), expected);
        alert->button(QMessageBox::Ok)->click();
    }
}
