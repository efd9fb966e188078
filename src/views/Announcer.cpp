#include "views/Announcer.h"

#include <QAccessibleWidget>
#include <QTimer>

Announcer::Announcer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("announcer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    resize(0, 0); // nothing to see
    hide();
}

void Announcer::say(const QString &text)
{
    if (text.isEmpty())
        return;
    if (m_pending.isEmpty())
        QTimer::singleShot(0, this, &Announcer::sayPending);
    m_pending.append(text);
}

void Announcer::sayPending()
{
    const QString text = m_pending.join(QStringLiteral("。"));
    m_pending.clear();
    if (!window()->isVisible())
        return;
    setAccessibleName(text);
    // A notification that appears is spoken: this one appears again for each text.
    hide();
    show();
}

void Announcer::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Gone with its window: opened again, the window does not repeat what was said while it was open.
    hide();
}

QAccessibleInterface *Announcer::accessibleAsNotification(const QString &className, QObject *object)
{
    if (className != QLatin1String("Announcer"))
        return nullptr;
    return new QAccessibleWidget(static_cast<Announcer *>(object), QAccessible::Notification);
}
