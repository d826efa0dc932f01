#pragma once

#include "settings/SettingsTypes.h"
#include "sources/applenotes/AppleNotesSource.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

// "Select Note...": lists the notes of Apple Notes and offers them in a sheet on the window,
// or says why there are none.
class NotePicker : public QObject
{
    Q_OBJECT

public:
    // Lists the notes and calls back once, on the main thread (the listing may take seconds).
    using NoteLister = std::function<void(std::function<void(AppleNotesSource::NoteListResult)>)>;

    explicit NotePicker(QWidget *window);

    // Without a lister, asking for a note reports that none are found.
    void setNoteLister(NoteLister lister);
    // Opens the system's automation privacy settings when listing is refused.
    void setAutomationPreferencesOpener(std::function<void()> open);

    void pick();

signals:
    // The user chose a note in the sheet.
    void notePicked(const AppleNotesConfiguration &note);

private:
    void showNoteList(const AppleNotesSource::NoteListResult &listing);
    void showNoteSelectionSheet(const std::vector<AppleNotesSource::NoteListEntry> &notes);

    QPointer<QWidget> m_window;
    NoteLister m_noteLister;
    std::function<void()> m_openAutomationPreferences;
};
