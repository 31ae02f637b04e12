/*
 * Lays out a prompt, a user-name box, a masked password box and OK/Cancel buttons. The caller runs
 * exec and, when it is accepted, reads both fields through userName and password. These read the
 * line edits directly, so they work only while the dialog exists.
 */
#include "webengine/LoginDialog.h"

#include "webengine/WebPageAnswers.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

LoginDialog::LoginDialog(const QString &prompt, QWidget *parent)
    : QDialog(parent)
    , m_userName(new QLineEdit(this))
    , m_password(new QLineEdit(this))
{
    setObjectName(QStringLiteral("LoginDialog"));
    setWindowTitle(QString::fromUtf8(WebPageAnswers::LoginTitle));

    auto *message = new QLabel(prompt, this);
    message->setObjectName(QStringLiteral("lblPrompt"));
    // The prompt is shown literally, never as rich text, whatever markup it holds.
    message->setTextFormat(Qt::PlainText);
    m_userName->setObjectName(QStringLiteral("txtUserName"));
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);

    auto *fields = new QFormLayout;
    // The ampersand makes U and C into Alt shortcuts to the boxes.
    fields->addRow(QStringLiteral("&Usuario:"), m_userName);
    fields->addRow(QStringLiteral("&Contraseña:"), m_password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    // Typing starts in the user-name box.
    m_userName->setFocus();
}

QString LoginDialog::userName() const
{
    return m_userName->text();
}

QString LoginDialog::password() const
{
    return m_password->text();
}
