#pragma once

#include <QPointer>
#include <QWidget>

// The frame around the panel's focused control, drawn the same for fields and buttons alike in the
// text colour, which stands out against the window (the desktop style's own frame can be as faint as
// its accent). It lies over the panel, just outside the control, and takes no clicks.
class FocusRing : public QWidget
{
    Q_OBJECT

public:
    explicit FocusRing(QWidget *panel);

    QColor color() const;
    // The control it surrounds; none while the focus is outside the panel or on no control of it.
    QWidget *surrounded() const { return m_control; }

    static constexpr int width = 2;
    // Between the control and the ring, so that a control drawn to its edges (a figure) stays clear of it.
    static constexpr int gap = 2;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(QWidget *focused);
    void fit();

    QPointer<QWidget> m_control;
};
