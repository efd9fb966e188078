/*
 * Puts a handler in front of the process's accessibility update handler that swaps the text in
 * events of line edits whose echo mode is not Normal for bullets. keepSecretFieldsMasked installs
 * it; maskSecrets rebuilds the text events and passes the rest on as they are, and forward
 * delivers the result by the path that was in place before.
 */
#include "views/SecretFieldAccessibility.h"

#include <QAccessible>
#include <QLineEdit>

namespace {

// Qt keeps one process-wide handler, with no context to hand it: the one we wrap lives here.
QAccessible::UpdateHandler wrappedHandler = nullptr;

void maskSecrets(QAccessibleEvent *event);

void forward(QAccessibleEvent *event)
{
    // Qt's own path (the bridge to the accessibility bus) is taken when no handler is installed.
    QAccessible::installUpdateHandler(wrappedHandler);
    // updateAccessibility calls the installed handler, so with maskSecrets still installed this
    // call would come back here without end.
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&maskSecrets);
}

bool hidesInput(QObject *object)
{
    const auto *field = qobject_cast<const QLineEdit *>(object);
    return field && field->echoMode() != QLineEdit::Normal;
}

QString masked(const QString &text)
{
    // One bullet for each UTF-16 unit: the length, and with it the positions in the event, still
    // match the field's text.
    return QString(text.size(), QChar(u'•'));
}

void maskSecrets(QAccessibleEvent *event)
{
    if (!hidesInput(event->object())) {
        forward(event);
        return;
    }
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
        QAccessibleTextInsertEvent safe(event->object(), inserted->changePosition(), masked(inserted->textInserted()));
        forward(&safe);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
        QAccessibleTextRemoveEvent safe(event->object(), removed->changePosition(), masked(removed->textRemoved()));
        forward(&safe);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto *updated = static_cast<QAccessibleTextUpdateEvent *>(event);
        QAccessibleTextUpdateEvent safe(event->object(), updated->changePosition(), masked(updated->textRemoved()),
                                        masked(updated->textInserted()));
        forward(&safe);
        return;
    }
    default:
        forward(event);
        return;
    }
}

} // namespace

void keepSecretFieldsMasked()
{
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&maskSecrets);
    // A repeated call gets maskSecrets itself back; kept as the wrapped handler, it would make
    // forward call it endlessly.
    if (previous != &maskSecrets)
        wrappedHandler = previous;
}
