#pragma once

#include <QWidget>

class AttendanceStore;
class MoreActionsMenu;
class QToolButton;

// The panel's last row: refresh and the website as buttons, the other user actions in the "更多操作"
// menu. The refresh it leaves to the panel, which tells its answer.
class PanelFooter : public QWidget
{
    Q_OBJECT

public:
    // `panel` holds the focus of the refresh button while a refresh turns it off.
    PanelFooter(AttendanceStore &store, QWidget *panel);

    // The refresh button and the menu's items as the store has them now.
    void render();

signals:
    void refreshAsked();

private:
    void openMoreMenu(QToolButton *button);
    void setRefreshEnabled(bool enabled);

    AttendanceStore &m_store;
    QWidget *m_panel;
    QToolButton *m_refreshButton;
    bool m_refreshHeldFocus = false;       // the refresh button had the focus when a refresh turned it off
    MoreActionsMenu *m_moreMenu = nullptr; // built when first opened
};
