/*
 * Shows the credits in a frameless black tool window that is centered on the primary screen. Each
 * line is a label placed in twips, and its place is recorded in m_lines. Every 50 ms the timer
 * moves each line up by StepTwips and places it again. The timer stops when the first recorded
 * line reaches LastLineStop. A left click on the bare surface closes the window, which then
 * deletes itself.
 */
#include "app/frmCredits.h"

#include "platform/Forms.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

namespace {

const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Yellow(255, 255, 0);

// The step must divide the first line's travel: it goes from 6840 to -100, which is 6940 twips, or
// 347 steps of 20, and scroll stops only on that exact value.
constexpr int StepTwips = 20;
// The scroll ends with the last line partly in view at the top.
constexpr int LastLineStop = -100;

} // namespace

frmCredits::frmCredits(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmCredits"));
    // Closing deletes the window, its labels and its timer.
    setAttribute(Qt::WA_DeleteOnClose);
    // Kept out of the task bar as a tool window, yet it keeps the program running.
    setAttribute(Qt::WA_QuitOnClose);
    Forms::setBackground(this, QColor(0, 0, 0));
    Forms::resizeTwips(this, 3990, 1440);
    setFixedSize(size());

    // The last line comes first: the scroll stops by its place.
    addLine(QStringLiteral("Label11"), QStringLiteral("Pulse aquí para salir"), 360, 6840, 3255, 375, Red, 12);
    addLine(QStringLiteral("Label10"), QStringLiteral("Orvane's Software"), 240, 6240, 3495, 255, Blue);
    addLine(QStringLiteral("Label9"), QStringLiteral("Hecho en Europa"), 480, 6000, 3015, 255, Yellow);
    addLine(QStringLiteral("Label8"), QStringLiteral("Marzo 2000"), 240, 5160, 3495, 255, Blue);
    addLine(QStringLiteral("Label7"), QStringLiteral("Freeware"), 480, 4920, 3015, 255, Yellow);
    addLine(QStringLiteral("Label5"), QStringLiteral("Orvane's Software, Europa"), 480, 3840, 3015, 255, Yellow);
    addLine(QStringLiteral("Label4"), QStringLiteral("Diseño: Orvane"), 960, 3000, 2055, 255, Blue);
    addLine(QStringLiteral("Label3"), QStringLiteral("Orvane, Europa"), 960, 2760, 2055, 255, Yellow);
    addLine(QStringLiteral("Label1"), QStringLiteral("TARVELIN"), 960, 1560, 2055, 255, Yellow);
    addLine(QStringLiteral("Label2"), QStringLiteral("Programa: Orvane"), 960, 1800, 2055, 255, Blue);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    connect(m_timer, &QTimer::timeout, this, &frmCredits::scroll);
    // 347 ticks of 50 ms each: the scroll stops after about 17 seconds.
    m_timer->start(50);

    // Without a primary screen the window stays where it was created.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmCredits::addLine(const QString &name, const QString &text, int left, int top, int width, int height,
                         const QColor &color, double points)
{
    QLabel *label = Forms::label(this, name, text);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Forms::setFont(label, QStringLiteral("Verdana"), points, true);
    Forms::setTextColor(label, color);
    Forms::place(label, left, top, width, height);
    // The place is kept in twips, because every tick places the label again from these numbers.
    m_lines.append({label, left, top, width, height});
}

void frmCredits::scroll()
{
    for (Line &line : m_lines) {
        line.top -= StepTwips;
        Forms::place(line.label, line.left, line.top, line.width, line.height);
    }
    // The first line is the one added first, "Pulse aquí para salir", so the scroll stops with it
    // near the top.
    if (m_lines.constFirst().top == LastLineStop)
        m_timer->stop();
}

void frmCredits::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // Only a left button released inside the window and over no label closes it; childAt finds a
    // label under the pointer whenever a line is there.
    if (event->button() == Qt::LeftButton && rect().contains(at) && !childAt(at))
        close();
}
