#pragma once

#include "settings/SettingsTypes.h"

#include <QPointer>
#include <QWidget>

class AppSettings;
class QComboBox;
class QLabel;
class QPushButton;
class SourceManager;

// "Active Source": which enabled source the prompter shows, and for Apple Notes which note.
class SourceSection : public QWidget
{
    Q_OBJECT

public:
    SourceSection(AppSettings &settings, SourceManager *sourceManager, QWidget *parent = nullptr);

    // Lists the enabled sources and selects the active one.
    void rebuildSourcePopup();
    void updateSourceConfigVisibility();
    // A note chosen elsewhere: stored, handed to the source manager and shown.
    void takeNote(const AppleNotesConfiguration &note);

signals:
    // The user chose the active source; settings and source manager already follow.
    void sourceChosen(SourceType type);
    void selectNoteClicked();

private:
    void sourceTypeChanged();
    void showNoteName(const QString &name);

    AppSettings &m_settings;
    QPointer<SourceManager> m_sourceManager;
    QComboBox *m_sourcePopup = nullptr;
    QWidget *m_sourceConfigContainer = nullptr;
    QLabel *m_noteNameField = nullptr;
    QPushButton *m_selectNoteButton = nullptr;
};
