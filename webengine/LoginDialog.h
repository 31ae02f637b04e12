#pragma once

#include <QDialog>

class QLineEdit;

// Asks for the user name and password that a site or proxy wants. Nothing
// typed here is kept once the dialog is gone.
class LoginDialog : public QDialog
{
    Q_OBJECT

public:
    LoginDialog(const QString &prompt, QWidget *parent = nullptr);

    QString userName() const;
    QString password() const;

private:
    QLineEdit *m_userName;
    QLineEdit *m_password;
};
