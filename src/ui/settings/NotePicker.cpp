#include "ui/settings/NotePicker.h"

#include "ui/settings/SettingsAlert.h"
#include "ui/Theme.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

NotePicker::NotePicker(QWidget *window)
    : QObject(window)
    , m_window(window)
{}

void NotePicker::setNoteLister(NoteLister lister)
{
    m_noteLister = std::move(lister);
}

void NotePicker::setAutomationPreferencesOpener(std::function<void()> open)
{
    m_openAutomationPreferences = std::move(open);
}

void NotePicker::pick()
{
    if (!m_noteLister) {
        showNoteList({});
        return;
    }
    QPointer<NotePicker> self(this);
    m_noteLister([self](AppleNotesSource::NoteListResult listing) {
        if (self)
            self->showNoteList(listing);
    });
}

void NotePicker::showNoteList(const AppleNotesSource::NoteListResult &listing)
{
    if (!m_window)
        return;
    if (listing.error) {
        if (listing.error->kind() == ContentSourceError::Kind::permissionDenied) {
            if (m_openAutomationPreferences)
                m_openAutomationPreferences();
            return;
        }
        SettingsAlert::show(m_window, QStringLiteral("Error"), listing.error->errorDescription(),
                            true);
        return;
    }
    if (listing.notes.empty()) {
        SettingsAlert::show(m_window, QStringLiteral("No Notes Found"),
                            QStringLiteral("You don't have any notes in Apple Notes yet."), false);
        return;
    }
    showNoteSelectionSheet(listing.notes);
}

void NotePicker::showNoteSelectionSheet(const std::vector<AppleNotesSource::NoteListEntry> &notes)
{
    auto *sheet = new QDialog(m_window);
    sheet->setObjectName(QStringLiteral("config_noteSheet"));
    Theme::dressSheet(sheet, Theme::Surface::settings);
    sheet->setWindowTitle(QStringLiteral("Select a Note"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(8);
    layout->addWidget(Theme::makeLabel(QStringLiteral("Select a Note"),
                                       Theme::systemFont(13, FontDescriptor::Weight::Semibold),
                                       Theme::label()));
    layout->addWidget(Theme::makeLabel(QStringLiteral("Choose the note to display:"),
                                       Theme::systemFont(11), Theme::label()));
    auto *popup = new QComboBox;
    popup->setObjectName(QStringLiteral("config_notePopup"));
    popup->setFixedSize(300, 25);
    for (const AppleNotesSource::NoteListEntry &note : notes)
        popup->addItem(note.name, QStringList{note.id, note.name});
    Theme::dressPopupList(popup, Theme::Surface::settings);
    layout->addWidget(popup);
    auto *buttons = new QDialogButtonBox;
    QPushButton *select =
        buttons->addButton(QStringLiteral("Select"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    select->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, sheet, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    layout->addWidget(buttons);

    connect(sheet, &QDialog::finished, this, [this, popup](int result) {
        if (result != QDialog::Accepted)
            return;
        const QStringList pair = popup->currentData().toStringList();
        if (pair.size() != 2)
            return;
        emit notePicked(AppleNotesConfiguration{pair.at(0), pair.at(1)});
    });
    sheet->open();
    popup->setFocus();
}
