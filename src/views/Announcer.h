#pragma once

#include <QStringList>
#include <QWidget>

class QAccessibleInterface;

// Tells assistive technologies what just happened, without showing it: a screen reader speaks it at once,
// wherever the focus is, as it does a notification that has just appeared (Qt 6.4 has no announcement of
// its own). Only while its window is open. What is said in one pass of the event loop is said together,
// so that the last text does not cut off the ones before it.
class Announcer : public QWidget
{
    Q_OBJECT

public:
    explicit Announcer(QWidget *parent);

    void say(const QString &text);

    // Assistive technologies see it as a notification named with what it said last
    // (QAccessible::installFactory).
    static QAccessibleInterface *accessibleAsNotification(const QString &className, QObject *object);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void sayPending();

    QStringList m_pending;
};
