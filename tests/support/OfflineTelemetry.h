#pragma once

#include "analytics/TelemetryDeckClient.h"

#include <QString>
#include <QTemporaryDir>
#include <QUrl>

// A telemetry client for tests that sends nothing on its own: its identity kept in `folder`, an
// endpoint on loopback where nobody listens, and no timer.
inline TelemetryDeckClient::Options offlineTelemetryOptions(const QTemporaryDir &folder)
{
    TelemetryDeckClient::Options options;
    options.settingsFile = folder.filePath(QStringLiteral("prefs.ini"));
    options.endpoint = QUrl(QStringLiteral("http://127.0.0.1:9/v2/"));
    options.startTimer = false;
    return options;
}
