#pragma once

#include "app/PanelPlacement.h"

#include <QElapsedTimer>
#include <QWidget>

#include <optional>

class AttendanceMenuView;
class QAccessibleInterface;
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
    // nearest the pointer, or under the item where the pointer cannot be told.
    void popUpAwayFromItem();

    // Assistive technologies see the panel as a dialog, as it acts like one (QAccessible::installFactory).
    static QAccessibleInterface *accessibleAsDialog(const QString &className, QObject *object);

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildView();
    void open(const PanelOpening &opening);
    void nameTheDay();
    void place();
    void placeAgain();
    void scrollContent();

    AttendanceStore &m_store;
    QScrollArea *m_scrollArea = nullptr; // made when the screen is too short for the panel
    AttendanceMenuView *m_view = nullptr;
    QElapsedTimer m_closedByFocusLoss;
    PanelOpening m_opening;
    std::optional<QPoint> m_itemPoint; // where the status area last reported a click on the item
};
