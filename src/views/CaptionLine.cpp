#include "views/CaptionLine.h"

#include "views/PanelStyle.h"

#include <QLabel>

QLabel *captionLine(const QString &text, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // The error and reminder lines carry the service's and the system's own words: shown as written,
    // never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(PanelStyle::font(10));
    label->setWordWrap(true);
    PanelStyle::setTextColor(label, color);
    return label;
}
