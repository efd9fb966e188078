#pragma once

#include <QElapsedTimer>
#include <QWidget>

class AttendanceMenuView;
class AttendanceStore;

// The frameless window that holds the panel. It is shown next to the status item and hides when it
// loses focus, like a menu; its window class and title stay fixed for compositor rules.
class PanelWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PanelWindow(AttendanceStore &store);

    // Shows the panel near a click on the status item (the pointer's place when the click is unknown).
    void popUp(const QPoint &click);
    void toggle(const QPoint &click);

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildView();

    AttendanceStore &m_store;
    AttendanceMenuView *m_view = nullptr;
    QElapsedTimer m_closedByFocusLoss;
};
