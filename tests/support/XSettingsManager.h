#pragma once

#include "support/JsonLinesProcess.h"

#include <QJsonDocument>
#include <QJsonObject>

// The XSETTINGS manager of a desktop's settings daemon (dyx-xsettings-peer), publishing a GTK theme's
// name until told to publish something else. For tests that define DYX_XSETTINGS_PEER_PATH.
class XSettingsManager
{
public:
    bool start(const QString &theme)
    {
        return m_process.start(QStringLiteral(DYX_XSETTINGS_PEER_PATH), {theme}).value("event") == "ready";
    }
    bool send(const QJsonObject &command)
    {
        m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact));
        return !m_process.nextEvent(5000).isEmpty();
    }

private:
    JsonLinesProcess m_process;
};
