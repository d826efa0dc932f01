#include "ui/DisplayIdentity.h"

#include <QByteArray>
#include <QScreen>

#include <array>

namespace DisplayIdentity {

std::uint32_t displayID(const QString &name, const QString &manufacturer, const QString &model,
                        const QString &serialNumber)
{
    // FNV-1a rather than qHash: qHash is seeded per process, and the number is persisted.
    std::uint32_t hash = 2166136261u;
    const std::array<const QString *, 4> parts{&name, &manufacturer, &model, &serialNumber};
    for (const QString *part : parts) {
        const QByteArray bytes = part->toUtf8();
        for (const char c : bytes) {
            hash ^= static_cast<std::uint8_t>(c);
            hash *= 16777619u;
        }
        // A separator keeps ("ab", "c") and ("a", "bc") apart.
        hash ^= 0x1fu;
        hash *= 16777619u;
    }
    // Zero is reserved for "no display" by callers that store the number without an optional.
    return hash == 0 ? 1 : hash;
}

std::uint32_t displayID(const QScreen &screen)
{
    return displayID(screen.name(), screen.manufacturer(), screen.model(), screen.serialNumber());
}

bool hasIdentity(const QScreen &screen)
{
    return !screen.name().isEmpty() || !screen.manufacturer().isEmpty() ||
           !screen.model().isEmpty() || !screen.serialNumber().isEmpty();
}

bool isBuiltin(const QString &outputName)
{
    return outputName.startsWith(QLatin1String("eDP"), Qt::CaseInsensitive) ||
           outputName.startsWith(QLatin1String("LVDS"), Qt::CaseInsensitive) ||
           outputName.startsWith(QLatin1String("DSI"), Qt::CaseInsensitive);
}

} // namespace DisplayIdentity
