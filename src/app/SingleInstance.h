#pragma once

#include <QObject>

// One tray program per user session, so that reminders are never sent twice. The first start owns a
// name on the session bus; a later start asks it to show its panel and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "cn.ferrolake.dyx.Attendance")

public:
    using QObject::QObject;

    // True when this process is the one to run: it now owns the name (or there is no session bus to
    // coordinate on). False when another runs; it has been asked to show its panel.
    bool claim();

public slots:
    Q_SCRIPTABLE void ShowPanel();

signals:
    void panelRequested();
};
