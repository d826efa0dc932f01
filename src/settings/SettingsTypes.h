#pragma once

#include <QString>

#include <array>
#include <optional>

// Content sources, stored in config.json by their raw value.
enum class SourceType { obsidian, appleNotes, clipboard };

// Legacy two-state indicator of the prompter; never persisted.
enum class SourceMode { file, clipboard };

// Speed rate of automatic scrolling ("tick factor" in the settings window).
enum class ScrollRate { slow, medium, fast };

inline constexpr std::array<SourceType, 3> allSourceTypes{
    SourceType::obsidian, SourceType::appleNotes, SourceType::clipboard};

// The sources offered to the user; Apple Notes is complete but not offered in this build.
inline constexpr std::array<SourceType, 2> availableSources{SourceType::obsidian,
                                                            SourceType::clipboard};

inline constexpr std::array<ScrollRate, 3> allScrollRates{ScrollRate::slow, ScrollRate::medium,
                                                          ScrollRate::fast};

QString rawValue(SourceType type);
QString rawValue(SourceMode mode);
QString rawValue(ScrollRate rate);
std::optional<SourceType> sourceTypeFromRawValue(const QString &raw);
std::optional<SourceMode> sourceModeFromRawValue(const QString &raw);
std::optional<ScrollRate> scrollRateFromRawValue(const QString &raw);

QString displayName(SourceType type); // "Obsidian", "Apple Notes", "Clipboard"
QString label(ScrollRate rate);       // "Slow", "Medium", "Fast"
double tickFactor(ScrollRate rate);   // 4.8, 6.4, 9.6

// One note of Apple Notes; both fields are required in JSON.
struct AppleNotesConfiguration
{
    QString noteId;
    QString noteName;

    friend bool operator==(const AppleNotesConfiguration &,
                           const AppleNotesConfiguration &) = default;
};
