#pragma once

#include "app/RemoteRequest.h"

#include <QByteArray>
#include <QObject>

class AppDelegate;

// Steering from elsewhere: carries out the command channel's requests (cuebrow --toggle and its
// siblings) and the presenter remote's keys on the running app, through the same actions as
// the prompter's own buttons and keys.
class RemoteControl : public QObject
{
    Q_OBJECT

public:
    explicit RemoteControl(AppDelegate &delegate, QObject *parent = nullptr);

    RemoteReply handle(const RemoteRequest &request);
    // One line of JSON: running, pace (words per minute, null while the speed is the rate's),
    // position (a fraction of the way through), section (null without one), timeLeft (whole
    // seconds, null without a script), source, visible, collapsed, following (the switch of
    // following the voice).
    QByteArray status() const;

    // Page Down: the next section, or the start of auto-scroll when stopped at the top.
    void presenterNext();
    void presenterPrevious();
    // B or period: starts or stops auto-scroll.
    void presenterBlank();

private:
    RemoteReply follow(bool on);
    bool atTheTop() const;
    bool isCountingDown() const;

    AppDelegate &m_delegate;
};
