#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class AppSettings;
class AutoScrollController;
class PrompterWindow;

// What the prompter does with a script beyond scrolling it: moving between its sections, its
// end, the time spent speaking it and the countdown before auto-scroll starts. It sits between
// the prompter window and auto-scroll, which know nothing of each other.
class ReadingSession : public QObject
{
    Q_OBJECT

public:
    ReadingSession(AppSettings &settings, PrompterWindow &prompter, AutoScrollController &scroll,
                   QObject *parent = nullptr);
    ~ReadingSession() override;

    QString currentSectionTitle() const;
    QStringList sectionTitles() const;
    double elapsedSeconds() const;

public slots:
    void nextSection();
    void previousSection();
    void jumpToSection(int index);
    void backToStart();

signals:
    void currentSectionChanged(const QString &title);

private:
    AppSettings &m_settings;
    PrompterWindow &m_prompter;
    AutoScrollController &m_scroll;
};
