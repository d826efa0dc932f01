#include "app/ReadingSession.h"

ReadingSession::ReadingSession(AppSettings &settings, PrompterWindow &prompter,
                               AutoScrollController &scroll, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_prompter(prompter)
    , m_scroll(scroll)
{}

ReadingSession::~ReadingSession() = default;

QString ReadingSession::currentSectionTitle() const
{
    return {};
}

QStringList ReadingSession::sectionTitles() const
{
    return {};
}

double ReadingSession::elapsedSeconds() const
{
    return 0;
}

void ReadingSession::nextSection() {}
void ReadingSession::previousSection() {}
void ReadingSession::jumpToSection(int) {}
void ReadingSession::backToStart() {}
