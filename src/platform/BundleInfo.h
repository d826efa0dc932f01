#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The application's identity and build-time configuration, under the key names the rest of the
// app asks for ("CFBundleShortVersionString", "CFBundleVersion", "CFBundleIdentifier",
// "TelemetryDeckAppID").
class BundleInfo
{
public:
    static constexpr const char *identifierKey = "CFBundleIdentifier";
    static constexpr const char *versionKey = "CFBundleShortVersionString";
    static constexpr const char *buildNumberKey = "CFBundleVersion";
    static constexpr const char *telemetryAppIdKey = "TelemetryDeckAppID";

    static QString identifier();
    static QString version();
    static QString buildNumber();

    // The information dictionary. The analytics app id is present only when it was set at build
    // time, so an empty configuration reads like a missing key.
    static QVariantMap infoDictionary();
    // The dictionary's text under `key`, or "unknown" when it is missing or not a text.
    static QString text(const char *key);

    // Folder holding the shipped resources (the companion plugin); empty when none is found.
    static QString resourcesPath();

    // Tests replace the dictionary or the resources folder; an empty optional restores the real
    // one.
    static void setInfoDictionaryForTesting(const std::optional<QVariantMap> &dictionary);
    static void setResourcesPathForTesting(const std::optional<QString> &path);
};
