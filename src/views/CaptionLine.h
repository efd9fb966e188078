#pragma once

class QColor;
class QLabel;
class QString;
class QWidget;

// A small wrapped line of plain text in the given colour: the panel's error and reminder lines and the
// sign-in form's captions.
QLabel *captionLine(const QString &text, const QColor &color, QWidget *parent);
