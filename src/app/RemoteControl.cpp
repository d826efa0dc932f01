#include "app/RemoteControl.h"

#include "app/AppDelegate.h"
#include "app/ReadingSession.h"
#include "app/VoiceControl.h"
#include "platform/GlobalInput.h"
#include "scroll/AutoScrollController.h"
#include "settings/AppSettings.h"
#include "ui/prompter/PrompterWindow.h"
#include "voice/VoiceModel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace {

using Command = RemoteRequest::Command;

QString noSections()
{
    return QStringLiteral("the script has no headings to go to");
}

} // namespace

RemoteControl::RemoteControl(AppDelegate &delegate, QObject *parent)
    : QObject(parent)
    , m_delegate(delegate)
{
    // The grabs report from inside the platform's event dispatch: acted on a turn later.
    GlobalInput *input = &m_delegate.globalInput();
    connect(input, &GlobalInput::presenterNextPressed, this, &RemoteControl::presenterNext,
            Qt::QueuedConnection);
    connect(input, &GlobalInput::presenterPreviousPressed, this, &RemoteControl::presenterPrevious,
            Qt::QueuedConnection);
    connect(input, &GlobalInput::presenterBlankPressed, this, &RemoteControl::presenterBlank,
            Qt::QueuedConnection);
}

RemoteReply RemoteControl::handle(const RemoteRequest &request)
{
    PrompterWindow *prompter = m_delegate.prompterWindow();
    AutoScrollController *scroll = m_delegate.autoScroll();
    if (!prompter || !scroll)
        return RemoteReply::refusal(QStringLiteral("Cuebrow is still starting; try again"));
    // Until the first run's welcome is done there is no prompter to steer; showing brings the
    // welcome window forward, and the state can be asked for.
    if (m_delegate.onboardingWindow() && request.command != Command::show &&
        request.command != Command::status)
        return RemoteReply::refusal(
            QStringLiteral("Cuebrow shows its welcome window: finish it first"));

    switch (request.command) {
    case Command::show:
        m_delegate.showPrompterWindow();
        break;
    case Command::hide:
        m_delegate.hidePrompterWindow();
        break;
    case Command::collapse:
    case Command::expand:
        if (prompter->isCollapsed() != (request.command == Command::collapse))
            m_delegate.toggleMinimize();
        break;
    case Command::toggle:
        m_delegate.toggleScroll();
        break;
    case Command::start:
    case Command::stop:
        // A countdown under way is a start already; a stop calls it off.
        if ((scroll->isRunning() || isCountingDown()) != (request.command == Command::start))
            m_delegate.toggleScroll();
        break;
    case Command::faster:
        scroll->faster();
        break;
    case Command::slower:
        scroll->slower();
        break;
    case Command::pace:
        if (request.number < AppSettings::minWordsPerMinute ||
            request.number > AppSettings::maxWordsPerMinute)
            return RemoteReply::refusal(
                QStringLiteral("the pace is %1 to %2 words per minute, not %3")
                    .arg(AppSettings::minWordsPerMinute)
                    .arg(AppSettings::maxWordsPerMinute)
                    .arg(request.number));
        scroll->setPace(request.number);
        break;
    case Command::nextSection:
    case Command::previousSection:
        // The keys do nothing without headings; a command says why nothing happened.
        if (m_delegate.sectionTitles().isEmpty())
            return RemoteReply::refusal(noSections());
        if (request.command == Command::nextSection)
            m_delegate.nextSection();
        else
            m_delegate.previousSection();
        break;
    case Command::top:
        m_delegate.backToStart();
        break;
    case Command::load:
        // As a paste would: nothing pasted is no new script.
        if (request.script.isEmpty())
            return RemoteReply::refusal(QStringLiteral("the script is empty; nothing was loaded"));
        m_delegate.loadScript(request.script);
        break;
    case Command::follow:
        return follow(request.on);
    case Command::status:
        return RemoteReply::success(QString::fromUtf8(status()));
    }
    return RemoteReply::success();
}

QByteArray RemoteControl::status() const
{
    using Json = nlohmann::ordered_json;
    const PrompterWindow *prompter = m_delegate.prompterWindow();
    const AutoScrollController *scroll = m_delegate.autoScroll();
    const AppSettings &settings = m_delegate.settings();
    Json state;
    state["running"] = scroll && scroll->isRunning();
    state["pace"] = scroll && scroll->pacesInWords() ? Json(scroll->pace()) : Json();

    const bool hasScript = prompter && !prompter->lastRawContent().isEmpty() &&
                           prompter->lastRawContent() != QLatin1String("PLACEHOLDER");
    const double range = prompter ? prompter->scrollableHeight() : 0;
    const double position =
        range > 0 ? std::clamp(prompter->scrollPosition() / range, 0.0, 1.0) : 0.0;
    state["position"] = std::round(position * 10000) / 10000;
    const QString section = m_delegate.currentSectionTitle();
    state["section"] = section.isEmpty() ? Json() : Json(section.toStdString());

    Json timeLeft;
    if (hasScript && scroll) {
        const double seconds =
            scroll->pacesInWords()
                ? scroll->secondsLeft()
                : (range - prompter->scrollPosition()) /
                      std::max(AutoScrollController::runningPointsPerSecond(settings), 1e-9);
        timeLeft = static_cast<qint64>(std::ceil(std::max(seconds, 0.0)));
    }
    state["timeLeft"] = timeLeft;
    state["source"] = rawValue(settings.activeSourceType).toStdString();
    state["visible"] = prompter && prompter->isVisible();
    state["collapsed"] = prompter && prompter->isCollapsed();
    state["following"] = settings.followVoice;
    return QByteArray::fromStdString(state.dump(-1, ' ', false, Json::error_handler_t::replace));
}

RemoteReply RemoteControl::follow(bool on)
{
    VoiceControl *voice = m_delegate.voiceControl();
    if (!voice)
        return RemoteReply::refusal(QStringLiteral("Cuebrow is still starting; try again"));
    // Without a model it could never listen: refused, and the switch stays as it was, so that a
    // script is not told it follows when it cannot. What goes wrong later (the microphone, a
    // script the model cannot read) shows in the prompter and the log, as for the button.
    if (on) {
        const VoiceModel model = VoiceModel::find(m_delegate.settings().voiceModelFolder);
        if (!model.isUsable())
            return RemoteReply::refusal(model.problem);
    }
    voice->setOn(on);
    return RemoteReply::success();
}

bool RemoteControl::isCountingDown() const
{
    const ReadingSession *session = m_delegate.readingSession();
    return session && session->isCountingDown();
}

bool RemoteControl::atTheTop() const
{
    const PrompterWindow *prompter = m_delegate.prompterWindow();
    return prompter && prompter->scrollPosition() <= 0.5;
}

void RemoteControl::presenterNext()
{
    AutoScrollController *scroll = m_delegate.autoScroll();
    // Starting already: the countdown is not called off, nor the text moved under it.
    if (!scroll || m_delegate.onboardingWindow() || isCountingDown())
        return;
    if (!scroll->isRunning() && atTheTop())
        m_delegate.toggleScroll();
    else
        m_delegate.nextSection();
}

void RemoteControl::presenterPrevious()
{
    if (m_delegate.autoScroll() && !m_delegate.onboardingWindow())
        m_delegate.previousSection();
}

void RemoteControl::presenterBlank()
{
    if (m_delegate.autoScroll() && !m_delegate.onboardingWindow())
        m_delegate.toggleScroll();
}
