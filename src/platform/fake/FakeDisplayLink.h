#pragma once

#include "platform/DisplayLink.h"

#include <memory>

// A display link that tests drive by hand: frames happen only when fire() is called, on the
// calling thread, at the host times the test chooses.
class FakeDisplayLink final : public DisplayLink
{
public:
    explicit FakeDisplayLink(double refreshRate = defaultRefreshRate,
                             std::uint64_t hostClockFrequency = 1'000'000'000);
    ~FakeDisplayLink() override;

    void setOutputCallback(OutputCallback callback) override;
    void start() override;
    void stop() override;
    bool isRunning() const override { return m_running; }
    double refreshRate() const override { return m_refreshRate; }
    std::uint64_t hostClockFrequency() const override { return m_hostClockFrequency; }

    // One frame due at `outputHostTime`, delivered at `nowHostTime`. While stopped nothing is
    // called and the answer is false, as a stopped link has no frames.
    bool fire(std::uint64_t outputHostTime);
    bool fire(std::uint64_t nowHostTime, std::uint64_t outputHostTime);

    // How often start() and stop() were called, whether or not they changed anything.
    int startCalls() const { return m_startCalls; }
    int stopCalls() const { return m_stopCalls; }
    bool hasOutputCallback() const { return static_cast<bool>(m_callback); }

private:
    friend class FakeDisplayLinkFactory;
    struct Registry;

    const double m_refreshRate;
    const std::uint64_t m_hostClockFrequency;
    OutputCallback m_callback;
    bool m_running = false;
    int m_startCalls = 0;
    int m_stopCalls = 0;
    std::weak_ptr<Registry> m_registry;
};

// Makes DisplayLink::create() hand out FakeDisplayLinks, or fail, while it exists; the
// platform's own links come back when it is destroyed.
class FakeDisplayLinkFactory
{
public:
    enum class Outcome { Create, Fail };

    explicit FakeDisplayLinkFactory(Outcome outcome = Outcome::Create,
                                    std::uint64_t hostClockFrequency = 1'000'000'000);
    ~FakeDisplayLinkFactory();
    FakeDisplayLinkFactory(const FakeDisplayLinkFactory &) = delete;
    FakeDisplayLinkFactory &operator=(const FakeDisplayLinkFactory &) = delete;

    // The link made last, while it still exists (its owner may have destroyed it).
    FakeDisplayLink *lastLink() const;
    // How often create() was asked, and the refresh rate it was last asked for.
    int requests() const;
    double lastRequestedRefreshRate() const;

private:
    std::shared_ptr<FakeDisplayLink::Registry> m_registry;
};
