#include "platform/GlobalInput.h"

namespace {

GlobalInput::Factory &installedFactory()
{
    static GlobalInput::Factory factory;
    return factory;
}

} // namespace

std::unique_ptr<GlobalInput> GlobalInput::create()
{
    if (const Factory &factory = installedFactory())
        return factory();
    return createSystemInput();
}

void GlobalInput::setFactoryForTesting(Factory factory)
{
    installedFactory() = std::move(factory);
}
