#include "app/VoiceControl.h"

#include "base/StandardOutput.h"
#include "platform/AudioInput.h"
#include "scroll/AutoScrollController.h"
#include "settings/AppSettings.h"
#include "ui/prompter/PrompterWindow.h"
#include "ui/settings/ConfigWindow.h"
#include "voice/VoiceFollowing.h"

VoiceControl::VoiceControl(AppSettings &settings, PrompterWindow &prompter,
                           AutoScrollController &autoScroll, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_prompter(prompter)
    , m_autoScroll(autoScroll)
    , m_following(std::make_unique<VoiceFollowing>(prompter.followView()))
{
    VoiceFollowing *following = m_following.get();
    VoiceFollower *follower = &following->follower();
    connect(following, &VoiceFollowing::followSourceChanged, &m_autoScroll,
            &AutoScrollController::setFollowSource);
    connect(follower, &VoiceFollower::targetMoved, &m_autoScroll,
            &AutoScrollController::followTargetMoved);
    connect(follower, &VoiceFollower::jumpRequested, &m_prompter, &PrompterWindow::performScroll);
    connect(following, &VoiceFollowing::listeningChanged, this, [this](bool listening) {
        printLine(listening ? QStringLiteral("Following your voice")
                            : QStringLiteral("Not following your voice"));
        showState();
    });
    connect(following, &VoiceFollowing::problemChanged, this, [this](const QString &line) {
        if (!line.isEmpty())
            printLine(line);
        showState();
    });
    // The whole script once it is on screen, while following; a new layout of the same text
    // changes nothing.
    connect(&m_prompter, &PrompterWindow::textRendered, this, [this] {
        if (m_following->isOn())
            m_following->setScript(m_prompter.scriptPlainText());
    });
    connect(&m_prompter, &PrompterWindow::followVoiceToggleRequested, this, &VoiceControl::toggle);
    connect(&m_prompter, &PrompterWindow::scrolledByHand, this, &VoiceControl::movedByHand);
    // A move to a section (or back to the start) glides there: the follower goes on from where
    // the text arrives, not from the words said before.
    connect(&m_autoScroll, &AutoScrollController::glideFinished, this, &VoiceControl::movedByHand);
    applySettings();
}

void VoiceControl::attach(ConfigWindow &configWindow)
{
    m_configWindow = &configWindow;
    connect(&configWindow, &ConfigWindow::followVoiceSwitched, this, [this](bool on) {
        applySettings();
        emit switched(on);
    });
    connect(&configWindow, &ConfigWindow::voiceSettingsEdited, this, &VoiceControl::applySettings);
    configWindow.setInputDeviceLister([this] {
        if (!m_devices)
            m_devices = AudioInput::create();
        return m_devices->devices();
    });
}

VoiceControl::~VoiceControl()
{
    // Auto-scroll lets go of the follower before it goes.
    m_autoScroll.setFollowSource(nullptr);
}

void VoiceControl::toggle()
{
    setOn(!m_settings.followVoice);
}

void VoiceControl::setOn(bool on)
{
    if (on == m_settings.followVoice)
        return;
    m_settings.followVoice = on;
    m_settings.save();
    applySettings();
    if (m_configWindow)
        m_configWindow->refreshUI();
    emit switched(on);
}

void VoiceControl::movedByHand()
{
    if (m_following->isListening())
        m_following->follower().reseat();
}

void VoiceControl::applySettings()
{
    m_following->setModelFolder(m_settings.voiceModelFolder);
    m_following->setInputDevice(m_settings.voiceInputDevice.toUtf8());
    // The script's text (as long as the script) is held only while following: switched on, it
    // is taken from the prompter first, so that the start prepares it once.
    if (m_settings.followVoice) {
        m_following->setScript(m_prompter.scriptPlainText());
        m_following->setOn(true);
    } else {
        m_following->setOn(false);
        m_following->setScript(QString());
    }
    showState();
}

void VoiceControl::showState()
{
    m_prompter.setFollowVoiceState(m_following->isOn(), m_following->isListening(),
                                   m_following->problem());
}
