#pragma once

#include <QWidget>

#include <optional>

class Announcer;
class AttendanceStore;
class DayDashboard;
class PanelFooter;
class QLabel;
class SignInForm;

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
    void render();
    void focusSignInField();
    void announceMessage();

    AttendanceStore &m_store;
    Announcer *m_announcer;
    std::optional<bool> m_shownSignedIn; // what the panel last showed, to tell what just happened
    QString m_saidMessage;               // the failure last told, while nothing has worked since
    SignInForm *m_signInForm = nullptr;  // built when first signed out
    DayDashboard *m_dashboard = nullptr; // built when first signed in
    QLabel *m_errorLine;
    QLabel *m_reminderLine;
    PanelFooter *m_footer;
};
