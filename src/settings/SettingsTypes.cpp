#include "settings/SettingsTypes.h"

QString rawValue(SourceType type)
{
    switch (type) {
    case SourceType::obsidian:
        return QStringLiteral("obsidian");
    case SourceType::appleNotes:
        return QStringLiteral("appleNotes");
    case SourceType::clipboard:
        return QStringLiteral("clipboard");
    }
    Q_UNREACHABLE();
    return {};
}

QString rawValue(SourceMode mode)
{
    return mode == SourceMode::file ? QStringLiteral("file") : QStringLiteral("clipboard");
}

QString rawValue(ScrollRate rate)
{
    switch (rate) {
    case ScrollRate::slow:
        return QStringLiteral("slow");
    case ScrollRate::medium:
        return QStringLiteral("medium");
    case ScrollRate::fast:
        return QStringLiteral("fast");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<SourceType> sourceTypeFromRawValue(const QString &raw)
{
    for (SourceType type : allSourceTypes) {
        if (rawValue(type) == raw)
            return type;
    }
    return std::nullopt;
}

std::optional<SourceMode> sourceModeFromRawValue(const QString &raw)
{
    for (SourceMode mode : {SourceMode::file, SourceMode::clipboard}) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

std::optional<ScrollRate> scrollRateFromRawValue(const QString &raw)
{
    for (ScrollRate rate : allScrollRates) {
        if (rawValue(rate) == raw)
            return rate;
    }
    return std::nullopt;
}

QString displayName(SourceType type)
{
    switch (type) {
    case SourceType::obsidian:
        return QStringLiteral("Obsidian");
    case SourceType::appleNotes:
        return QStringLiteral("Apple Notes");
    case SourceType::clipboard:
        return QStringLiteral("Clipboard");
    }
    Q_UNREACHABLE();
    return {};
}

QString label(ScrollRate rate)
{
    switch (rate) {
    case ScrollRate::slow:
        return QStringLiteral("Slow");
    case ScrollRate::medium:
        return QStringLiteral("Medium");
    case ScrollRate::fast:
        return QStringLiteral("Fast");
    }
    Q_UNREACHABLE();
    return {};
}

double tickFactor(ScrollRate rate)
{
    switch (rate) {
    case ScrollRate::slow:
        return 4.8;
    case ScrollRate::medium:
        return 6.4;
    case ScrollRate::fast:
        return 9.6;
    }
    Q_UNREACHABLE();
    return 0;
}
