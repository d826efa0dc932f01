#pragma once

#include <QMap>
#include <QString>

// Client of the analytics service. An empty app id means no signal is ever sent.
class TelemetryDeckClient
{
public:
    static TelemetryDeckClient &shared();

    QString appID() const;
    void setAppID(const QString &appID);

private:
    TelemetryDeckClient() = default;
    QString m_appID;
};
