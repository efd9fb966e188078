#pragma once

#include "config.h"

#include <QObject>

class AttendanceStore;

// One tray program per user session, so that reminders are never sent twice. The first start owns a
// name on the session bus; a later start asks it to show its panel and ends. The one that runs also
// publishes its state there, for bar modules that follow it.
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", DYX_APPLICATION_ID)
    // The status line's JSON object, announced with PropertiesChanged.
    Q_PROPERTY(QString Status READ status)

public:
    using QObject::QObject;

    // Where the running program answers on the session bus.
    static QString busName() { return QStringLiteral(DYX_APPLICATION_ID); }
    static QString objectPath() { return QStringLiteral("/Attendance"); }

    // True when this process is the one to run: it now owns the name, there is no session bus to
    // coordinate on, or the name is held by a program that is not our tray program (it then waits in
    // line for the name). False when our tray program runs already; it has been asked to show its panel.
    // Either way a start that does not simply take the name says so on stderr.
    bool claim();

    QString status() const { return m_status; }
    // Keeps Status the store's status line from now on.
    void publishStatusOf(const AttendanceStore &store);

public slots:
    Q_SCRIPTABLE void ShowPanel();

signals:
    void panelRequested();

private:
    void setStatus(const QString &status);

    QString m_status;
};
