#pragma once

#include <QLabel>
#include <QTimer>

// 3, 2, 1, large over the middle of the script, a second each, before auto-scroll starts: time
// for the speaker to look into the camera. Only the last second's end is announced.
class Countdown : public QLabel
{
    Q_OBJECT

public:
    explicit Countdown(QWidget *parent);

    static constexpr int from = 3;
    static constexpr int defaultStepMs = 1000;

    // Shows `from` and counts down; a running countdown starts again.
    void start();
    // Hides it without finishing.
    void cancel();
    bool isRunning() const { return m_timer.isActive(); }
    // The time each number shows; for tests.
    void setStepInterval(int ms) { m_timer.setInterval(ms); }

signals:
    void finished();

private:
    void step();
    void place();

    QTimer m_timer;
    int m_left = 0;
};
