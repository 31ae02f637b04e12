/*
 * Builds a window that waits a chosen time and then opens a program. Each edit of the hour, minute
 * or second fields recomputes the Countdown and the remaining-time label. "Ejecutar" starts a
 * one-second timer and minimizes the window. Each timeout moves the countdown on by one second.
 * When it is due, the window beeps, opens the path in the program field through ShellOpen and
 * hides itself. "Pausa" stops the timer and enables "Recargar", which clears the fields.
 */
#include "tools/Execute.h"

#include "platform/AppPaths.h"
#include "platform/CommonDialog.h"
#include "platform/Forms.h"
#include "platform/ShellOpen.h"
#include "platform/Units.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

const QString ButtonFont = QStringLiteral("MS Sans Serif");

// Every button gets the same bold font and the same fixed height, 375.
QPushButton *addButton(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    Forms::setFont(button, ButtonFont, 8.25, true);
    Forms::place(button, left, top, width, 375);
    return button;
}

QLabel *addLabel(QWidget *parent, const QString &name, const QString &text, int left, int top, int width, int height,
                 const QColor &color)
{
    QLabel *label = Forms::label(parent, name, text);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Forms::setTextColor(label, color);
    Forms::place(label, left, top, width, height);
    return label;
}

} // namespace

// The window flags give a title bar with minimize and close buttons but no maximize button.
// WA_DeleteOnClose deletes the window and its child timer when "Salir" closes it.
Execute::Execute(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Execute"));
    setWindowTitle(QString::fromUtf8(Caption));
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::ArrowCursor);
    Forms::setBackground(this, QColor(192, 192, 192));
    Forms::setFont(this, QStringLiteral("Arial Black"), 8.25);
    Forms::place(this, 1770, 1605, 8220, 1515);

    // This panel holds the buttons and the time row, while the program row is placed directly on
    // the window below it.
    m_picture2 = new QWidget(this);
    m_picture2->setObjectName(QStringLiteral("Picture2"));
    Forms::setBackground(m_picture2, palette().color(QPalette::Button));
    Forms::place(m_picture2, 0, 0, 8220, 1575);

    createButtons();
    createTimeRow();
    createProgramRow();

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &Execute::timerTick);

    // The title and filter set here are replaced by browse before the dialog is ever shown.
    m_dialog = new CommonDialog(this);
    m_dialog->setObjectName(QStringLiteral("Dialog"));
    m_dialog->setDialogTitle(QStringLiteral("RTF/TEXT EDITOR"));
    m_dialog->setFilter(QStringLiteral("Text Files|*.txt|All files|*.*"));
}

void Execute::createButtons()
{
    connect(addButton(m_picture2, QStringLiteral("Command4"), QStringLiteral("Salir"), 7080, 360, 975),
            &QPushButton::clicked, this, &QWidget::close);
    m_reload = addButton(m_picture2, QStringLiteral("Command3"), QStringLiteral("Recargar"), 2400, 360, 975);
    // Reload stays disabled until pause enables it, and start disables it again.
    m_reload->setEnabled(false);
    connect(m_reload, &QPushButton::clicked, this, &Execute::reload);
    connect(addButton(m_picture2, QStringLiteral("Command2"), QStringLiteral("Pausa"), 1320, 360, 855),
            &QPushButton::clicked, this, &Execute::pause);
    connect(addButton(m_picture2, QStringLiteral("Command1"), QStringLiteral("Ejecutar"), 120, 360, 975),
            &QPushButton::clicked, this, &Execute::start);
}

void Execute::createTimeRow()
{
    const int lefts[3] = {3600, 4080, 4560};
    for (int i = 0; i < 3; ++i) {
        m_fields[i] = new QLineEdit(m_picture2);
        m_fields[i]->setObjectName(QStringLiteral("Text%1").arg(i + 1));
        m_fields[i]->setAlignment(Qt::AlignCenter);
        Forms::setFont(m_fields[i], ButtonFont, 8.25);
        Forms::place(m_fields[i], lefts[i], 480, 375, 285);
        // Each edit recomputes the whole total from all three fields, so the label always matches
        // them.
        connect(m_fields[i], &QLineEdit::textChanged, this, &Execute::updateRemaining);
    }
    QWidget::setTabOrder(m_fields[0], m_fields[1]);
    QWidget::setTabOrder(m_fields[1], m_fields[2]);

    addLabel(m_picture2, QStringLiteral("Label2"), QStringLiteral("Seleccionar tiempo"), 3480, 0, 1695, 255,
             QColor(255, 0, 0));
    addLabel(m_picture2, QStringLiteral("Label3"), QStringLiteral("Tiempo Restante"), 5400, 0, 1575, 255,
             QColor(128, 0, 128));
    addLabel(m_picture2, QStringLiteral("Label6"), QStringLiteral("Seg"), 4560, 240, 375, 255, QColor(0, 0, 192));
    addLabel(m_picture2, QStringLiteral("Label5"), QStringLiteral("Min"), 4080, 240, 375, 255, QColor(0, 0, 192));
    addLabel(m_picture2, QStringLiteral("Label4"), QStringLiteral("Hrs"), 3600, 240, 375, 255, QColor(0, 0, 255));

    // This initial text is what Countdown::display shows for zero seconds.
    m_remainingLabel = new QLabel(QStringLiteral("00:00:00"), m_picture2);
    m_remainingLabel->setObjectName(QStringLiteral("Label1"));
    m_remainingLabel->setAlignment(Qt::AlignCenter);
    m_remainingLabel->setFrameShape(QFrame::Box);
    Forms::setFont(m_remainingLabel, QStringLiteral("Arial"), 14.25, true);
    Forms::setBackground(m_remainingLabel, QColor(255, 255, 0));
    Forms::setTextColor(m_remainingLabel, QColor(255, 0, 0));
    Forms::place(m_remainingLabel, 5400, 360, 1575, 375);
}

void Execute::createProgramRow()
{
    m_program = new QLineEdit(this);
    m_program->setObjectName(QStringLiteral("Program"));
    Forms::setFont(m_program, ButtonFont, 8.25);
    Forms::place(m_program, 120, 960, 5895, 375);

    QPushButton *browse = addButton(this, QStringLiteral("cmdBrowse"), QStringLiteral("Buscar..."), 6120, 960, 975);
    connect(browse, &QPushButton::clicked, this, &Execute::browse);
}

void Execute::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The panel keeps its own height and follows only the window's width.
    m_picture2->resize(width(), m_picture2->height());
}

void Execute::updateRemaining()
{
    m_countdown.setTime(m_fields[0]->text(), m_fields[1]->text(), m_fields[2]->text());
    m_remainingLabel->setText(m_countdown.display());
}

void Execute::browse()
{
    m_dialog->setDialogTitle(QStringLiteral("Browse for Program you want to launch..."));
    m_dialog->setFilter(QStringLiteral("All Files|*.*"));
    m_dialog->showOpen();
    m_program->setText(m_dialog->fileName());
}

void Execute::start()
{
    // Start does not read the fields again. It resumes from the remaining time the countdown
    // holds, so starting after a pause continues where it stopped.
    m_timer->start();
    m_reload->setEnabled(false);
    showMinimized();
}

void Execute::pause()
{
    m_timer->stop();
    m_reload->setEnabled(true);
}

void Execute::reload()
{
    m_countdown.reset();
    // setText fires textChanged only when the text actually changes, so the explicit
    // updateRemaining below still refreshes the label when the fields already held " ".
    for (QLineEdit *field : m_fields)
        field->setText(QStringLiteral(" "));
    updateRemaining();
    m_fields[0]->setFocus();
}

void Execute::timerTick()
{
    // Stopping first means the timer is not restarted once the countdown is due, so launch runs
    // only once. Otherwise it restarts for a full second after the label is updated.
    m_timer->stop();
    if (m_countdown.tick() == Countdown::Tick::Due) {
        launch();
        return;
    }
    m_remainingLabel->setText(m_countdown.display());
    m_timer->start();
}

// What the desktop does with the file, also a failure, is its own affair.
void Execute::launch()
{
    QApplication::beep();
    QApplication::beep();
    // The program folder is passed along with the path taken from the program field.
    ShellOpen::instance().open(m_program->text(), AppPaths::programFolder());
    // Hiding, unlike closing, does not trigger WA_DeleteOnClose, so the window object survives the
    // launch.
    hide();
}
