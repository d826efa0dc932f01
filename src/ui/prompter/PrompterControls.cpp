#include "ui/prompter/PrompterControls.h"

#include "ui/controls/MicrophoneIcon.h"
#include "ui/controls/PlayPauseIcon.h"
#include "ui/controls/PressableButton.h"
#include "ui/controls/TrafficLightCloseButton.h"
#include "ui/prompter/SectionMenuButton.h"
#include "ui/prompter/SourceIndicator.h"
#include "ui/SystemColors.h"
#include "ui/Theme.h"

#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

using Theme::setTextColor;
using Theme::systemFont;

void describe(QWidget *widget, const QString &toolTip, const QString &label, const QString &id)
{
    widget->setToolTip(toolTip);
    widget->setAccessibleName(label);
    widget->setObjectName(id);
}

// Row geometry: buttons sit on the quit button's vertical centre.
constexpr int margin = 10;
constexpr int smallButtonSize = 20;
constexpr int pasteSize = 25;
constexpr int iconSize = 12;
constexpr int sourceLabelMinimumWidth = 30;

} // namespace

PrompterControls::PrompterControls(QWidget &window, const ReadingPace &pace)
    : QObject(&window)
    , m_window(window)
{
    m_quitButton = new TrafficLightCloseButton(&window);
    m_quitButton->resize(quitSize, quitSize);
    m_quitButton->setFocusPolicy(Qt::NoFocus);
    // What closing means is the owner's to decide (the app hides the prompter).
    describe(m_quitButton, QStringLiteral("Hide Cuebrow"), QStringLiteral("Hide"),
             QStringLiteral("prompter_quitButton"));
    connect(m_quitButton, &QAbstractButton::clicked, this, &PrompterControls::closeClicked);

    m_minimizeButton = createWhiteButton(QStringLiteral("\u2014"), 12);
    describe(m_minimizeButton, QStringLiteral("Minimize/Expand window"), QStringLiteral("Minimize"),
             QStringLiteral("prompter_minimizeButton"));
    connect(m_minimizeButton, &QAbstractButton::clicked, this, &PrompterControls::minimizeClicked);

    m_configButton = createWhiteButton(QStringLiteral("\u2699\uFE0E"), 16);
    describe(m_configButton, QStringLiteral("Open Settings"), QStringLiteral("Settings"),
             QStringLiteral("prompter_configButton"));
    connect(m_configButton, &QAbstractButton::clicked, this, &PrompterControls::settingsClicked);

    m_autoScrollButton = createWhiteButton(QString(), 16);
    m_autoScrollButton->setIcon(PlayPauseIcon::icon(Qt::white));
    m_autoScrollButton->setIconSize(QSize(16, 16));
    describe(m_autoScrollButton, QStringLiteral("Toggle auto-scroll"),
             QStringLiteral("Toggle Auto-Scroll"), QStringLiteral("prompter_autoScrollButton"));
    connect(m_autoScrollButton, &QAbstractButton::clicked, this,
            &PrompterControls::autoScrollClicked);

    m_followVoiceButton = createWhiteButton(QString(), 16);
    m_followVoiceButton->setIconSize(QSize(15, 15));
    describe(m_followVoiceButton, QStringLiteral("Follow my voice"),
             QStringLiteral("Follow My Voice"), QStringLiteral("prompter_followVoiceButton"));
    connect(m_followVoiceButton, &QAbstractButton::clicked, this,
            &PrompterControls::followVoiceClicked);
    setFollowVoiceState(false, false, QString());

    m_sectionsButton = new SectionMenuButton(pace, &window);
    connect(m_sectionsButton, &SectionMenuButton::sectionChosen, this,
            &PrompterControls::sectionChosen);

    m_statsLabel = new QLabel(&window);
    m_statsLabel->setFont(systemFont(11, FontDescriptor::Weight::Medium));
    setTextColor(m_statsLabel, SystemColors::green());
    m_statsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    describe(m_statsLabel, QString(), QStringLiteral("Reading statistics"),
             QStringLiteral("prompter_statsLabel"));

    m_sourceIconView = new QLabel(&window);
    m_sourceIconView->setObjectName(QStringLiteral("prompter_sourceIcon"));
    m_sourceIconView->setScaledContents(true);
    m_sourceIconView->hide();

    m_sourceLabel = new QLabel(QStringLiteral("CLIP"), &window);
    m_sourceLabel->setFont(systemFont(9, FontDescriptor::Weight::Bold));
    setTextColor(m_sourceLabel, SystemColors::orange());
    m_sourceLabel->setAlignment(Qt::AlignCenter);
    describe(m_sourceLabel, QString(), QStringLiteral("Content source"),
             QStringLiteral("prompter_sourceLabel"));

    m_pasteButton = createWhiteButton(QStringLiteral("\U0001F4CB"), 12);
    describe(m_pasteButton, QStringLiteral("Toggle: Paste from clipboard / Back to file"),
             QStringLiteral("Toggle content source"), QStringLiteral("prompter_pasteButton"));
    connect(m_pasteButton, &QAbstractButton::clicked, this, &PrompterControls::sourceCycleClicked);

    setCollapsed(false);
}

PressableButton *PrompterControls::createWhiteButton(const QString &text, int size)
{
    auto *button = new PressableButton(&m_window);
    button->setText(text);
    button->setFont(systemFont(size, FontDescriptor::Weight::Bold));
    setTextColor(button, Qt::white);
    // The prompter never takes keyboard focus from its buttons: the keys belong to the script.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAlphaValue(0.6);
    button->normalAlpha = 0.6;
    button->pressedAlpha = 0.3;
    return button;
}

void PrompterControls::layOut(int w, double quitButtonTop)
{
    const double centreY = quitButtonTop + quitSize * 0.5;
    const auto onRow = [centreY](QWidget *widget, int x, int width, int height) {
        widget->setGeometry(x, int(std::lround(centreY - height * 0.5)), width, height);
    };

    m_quitButton->setGeometry(margin, int(std::lround(quitButtonTop)), quitSize, quitSize);
    const int minimizeX = margin + quitSize + 4;
    onRow(m_minimizeButton, minimizeX, smallButtonSize, smallButtonSize);
    const int configX = minimizeX + smallButtonSize + 2;
    onRow(m_configButton, configX, smallButtonSize, smallButtonSize);
    const int autoScrollX = configX + smallButtonSize + 2;
    onRow(m_autoScrollButton, autoScrollX, smallButtonSize, smallButtonSize);
    const int followVoiceX = autoScrollX + smallButtonSize + 2;
    onRow(m_followVoiceButton, followVoiceX, smallButtonSize, smallButtonSize);

    const int pasteX = w - margin - pasteSize;
    onRow(m_pasteButton, pasteX, pasteSize, pasteSize);
    const QSize sourceHint = m_sourceLabel->sizeHint();
    const int sourceWidth = std::max(sourceHint.width(), sourceLabelMinimumWidth);
    const int sourceX = pasteX - 4 - sourceWidth;
    onRow(m_sourceLabel, sourceX, sourceWidth, sourceHint.height());
    // Hidden, the icon still holds its place between the statistics and the source name.
    const int iconX = sourceX - 3 - iconSize;
    onRow(m_sourceIconView, iconX, iconSize, iconSize);
    // Right-aligned up to its trailing edge, so a new text needs no new layout.
    const int statsRight = iconX - 6;
    // The list of sections, where the script has headings; the statistics start after it.
    int statsLeft = followVoiceX + smallButtonSize + 2;
    onRow(m_sectionsButton, statsLeft, smallButtonSize, smallButtonSize);
    if (m_sectionsButton->isVisibleTo(&m_window))
        statsLeft += smallButtonSize + 2;
    onRow(m_statsLabel, statsLeft, std::max(statsRight - statsLeft, 0),
          m_statsLabel->sizeHint().height());
}

void PrompterControls::setCollapsed(bool collapsed)
{
    if (collapsed) {
        m_minimizeButton->setText(QStringLiteral("\u25A1"));
        m_minimizeButton->setFont(systemFont(14, FontDescriptor::Weight::Semibold));
        // Filled and outlined, so the square looks as heavy as the bold dash.
        m_minimizeButton->setTitleStrokeWidth(-2.0);
    } else {
        m_minimizeButton->setText(QStringLiteral("\u2014"));
        m_minimizeButton->setFont(systemFont(14, FontDescriptor::Weight::Bold));
        m_minimizeButton->setTitleStrokeWidth(0);
    }
}

void PrompterControls::showSource(const SourceIndicator &indicator, const QIcon &appIcon)
{
    indicator.applyTo(*m_sourceLabel, *m_sourceIconView, *m_pasteButton, appIcon);
}

void PrompterControls::showStatistics(const QString &text)
{
    m_statsLabel->setText(text);
}

void PrompterControls::showStatistics(const QString &text, const QColor &color)
{
    m_statsLabel->setText(text);
    setTextColor(m_statsLabel, color);
}

void PrompterControls::setAutoScrollRunning(bool running)
{
    setTextColor(m_autoScrollButton, running ? SystemColors::green() : QColor(Qt::white));
    m_autoScrollButton->normalAlpha = running ? 1.0 : 0.6;
    m_autoScrollButton->setAlphaValue(m_autoScrollButton->normalAlpha);
}

void PrompterControls::setFollowVoiceState(bool on, bool listening, const QString &problem)
{
    const QColor color = !on          ? QColor(Qt::white)
                         : !listening ? SystemColors::orange()
                                      : SystemColors::green();
    m_followVoiceButton->setIcon(MicrophoneIcon::icon(color));
    m_followVoiceButton->setToolTip(!on         ? QStringLiteral("Follow my voice")
                                    : listening ? QStringLiteral("Following your voice")
                                    : problem.isEmpty()
                                        ? QStringLiteral("Follow my voice: getting ready")
                                        : problem);
    m_followVoiceButton->normalAlpha = on ? 1.0 : 0.6;
    m_followVoiceButton->setAlphaValue(m_followVoiceButton->normalAlpha);
}
