#include "platform/fake/FakeDisplayLink.h"

// Shared by a factory and the links it made, so that either may outlive the other.
struct FakeDisplayLink::Registry
{
    FakeDisplayLinkFactory::Outcome outcome = FakeDisplayLinkFactory::Outcome::Create;
    std::uint64_t hostClockFrequency = 0;
    FakeDisplayLink *lastLink = nullptr;
    int requests = 0;
    double lastRequestedRefreshRate = 0.0;
};

FakeDisplayLink::FakeDisplayLink(double refreshRate, std::uint64_t hostClockFrequency)
    : m_refreshRate(effectiveRefreshRate(refreshRate))
    , m_hostClockFrequency(hostClockFrequency)
{}

FakeDisplayLink::~FakeDisplayLink()
{
    if (const auto registry = m_registry.lock(); registry && registry->lastLink == this)
        registry->lastLink = nullptr;
}

void FakeDisplayLink::setOutputCallback(OutputCallback callback)
{
    m_callback = std::move(callback);
}

void FakeDisplayLink::start()
{
    ++m_startCalls;
    m_running = true;
}

void FakeDisplayLink::stop()
{
    ++m_stopCalls;
    m_running = false;
}

bool FakeDisplayLink::fire(std::uint64_t outputHostTime)
{
    return fire(outputHostTime, outputHostTime);
}

bool FakeDisplayLink::fire(std::uint64_t nowHostTime, std::uint64_t outputHostTime)
{
    if (!m_running)
        return false;
    if (m_callback)
        m_callback(DisplayLinkTimestamp{nowHostTime}, DisplayLinkTimestamp{outputHostTime});
    return true;
}

FakeDisplayLinkFactory::FakeDisplayLinkFactory(Outcome outcome, std::uint64_t hostClockFrequency)
    : m_registry(std::make_shared<FakeDisplayLink::Registry>())
{
    m_registry->outcome = outcome;
    m_registry->hostClockFrequency = hostClockFrequency;
    DisplayLink::setFactoryForTesting([registry = m_registry](
                                          double refreshRate) -> std::unique_ptr<DisplayLink> {
        ++registry->requests;
        registry->lastRequestedRefreshRate = refreshRate;
        if (registry->outcome == Outcome::Fail)
            return nullptr;
        auto link = std::make_unique<FakeDisplayLink>(refreshRate, registry->hostClockFrequency);
        link->m_registry = registry;
        registry->lastLink = link.get();
        return link;
    });
}

FakeDisplayLinkFactory::~FakeDisplayLinkFactory()
{
    DisplayLink::setFactoryForTesting({});
}

FakeDisplayLink *FakeDisplayLinkFactory::lastLink() const
{
    return m_registry->lastLink;
}

int FakeDisplayLinkFactory::requests() const
{
    return m_registry->requests;
}

double FakeDisplayLinkFactory::lastRequestedRefreshRate() const
{
    return m_registry->lastRequestedRefreshRate;
}
