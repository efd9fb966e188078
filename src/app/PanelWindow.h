#pragma once

#include "app/PanelPlacement.h"

#include <QElapsedTimer>
#include <QWidget>

#include <optional>

class AttendanceMenuView;
class AttendanceStore;
class QScrollArea;

// The frameless window that holds the panel. It is shown next to the status item and hides when it
// loses focus or on Escape, like a menu; its window class and title stay fixed for compositor rules.
class PanelWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PanelWindow(AttendanceStore &store);

    // Shows the panel by the status item, at the point the status area reports for the click or at the
    // pointer.
    void popUp(std::optional<QPoint> reported);
    void toggle(std::optional<QPoint> reported);
    // Shows the panel opened away from the item (its menu, a second start): from the edge of the screen
    // nearest the pointer.
    void popUpFromScreenEdge();

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildView();
    void open(const PanelOpening &opening);
    void place();
    void scrollContent();

    AttendanceStore &m_store;
    QScrollArea *m_scrollArea = nullptr; // made when the screen is too short for the panel
    AttendanceMenuView *m_view = nullptr;
    QElapsedTimer m_closedByFocusLoss;
    PanelOpening m_opening;
};
