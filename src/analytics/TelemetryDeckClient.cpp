#include "analytics/TelemetryDeckClient.h"

TelemetryDeckClient &TelemetryDeckClient::shared()
{
    static TelemetryDeckClient instance;
    return instance;
}

QString TelemetryDeckClient::appID() const
{
    return m_appID;
}

void TelemetryDeckClient::setAppID(const QString &appID)
{
    m_appID = appID;
}
