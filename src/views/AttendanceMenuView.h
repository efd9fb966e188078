#pragma once

#include "views/UserActions.h"

#include <QList>
#include <QWidget>

#include <optional>
#include <utility>

class Announcer;
class AttendanceStore;
class DayDashboard;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

// The panel: the sign-in form while signed out, the day dashboard while signed in, then the error and
// reminder lines and a footer with refresh, the website and more actions. It has no state of its own:
// it shows the store's properties and calls the store's actions.
class AttendanceMenuView : public QWidget
{
    Q_OBJECT

public:
    explicit AttendanceMenuView(AttendanceStore &store, QWidget *parent = nullptr);

    // In the panel's points.
    static constexpr int signedInWidth = 480;
    static constexpr int signedOutWidth = 380;

protected:
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildSignInForm();
    QWidget *buildFooter();
    QMenu *buildMoreMenu(QWidget *parent);
    void openMoreMenu(QToolButton *button);
    void render();
    void focusSignInField();
    void announceMessage();
    void setRefreshEnabled(bool enabled);

    AttendanceStore &m_store;
    Announcer *m_announcer;
    std::optional<bool> m_shownSignedIn; // what the panel last showed, to tell what just happened
    QString m_saidMessage;               // the failure last told, while nothing has worked since
    QWidget *m_signInForm = nullptr;     // built when first signed out
    DayDashboard *m_dashboard = nullptr; // built when first signed in
    QLineEdit *m_account = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_loginButton = nullptr;
    QLabel *m_errorLine;
    QLabel *m_reminderLine;
    QToolButton *m_refreshButton = nullptr;
    bool m_refreshHeldFocus = false; // the refresh button had the focus when a refresh turned it off
    QMenu *m_moreMenu = nullptr;     // built when first opened
    QList<std::pair<UserAction, QAction *>> m_menuActions;
};
