#pragma once

#include <QWidget>

class AttendanceStore;
class QLineEdit;
class QPushButton;

// The panel's content while signed out: the service's address where the user gives or sees it, the
// Feishu sign-in, and the account and password. It shows the store's fields and calls its actions; the
// sign-in with the password it leaves to the panel, which tells its answer.
class SignInForm : public QWidget
{
    Q_OBJECT

public:
    SignInForm(AttendanceStore &store, QWidget *parent);

    // The fields and the sign-in button as the store has them now.
    void render();
    // The account, or the password once the account is known.
    void focusField();
    // Focus that the sign-in button holds while it turns off goes to the password, not on to the next
    // button; `focus` is the panel's focus widget.
    void keepFocusFromLoginButton(const QWidget *focus);
    // Said again by the fields when the focus comes back to them.
    void setFailure(const QString &failure);

signals:
    void loginAsked();

private:
    AttendanceStore &m_store;
    QLineEdit *m_account;
    QLineEdit *m_password;
    QPushButton *m_loginButton;
};
