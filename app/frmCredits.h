#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QTimer;

// Credits that scroll up once into view and stop. A click on the black
// surface closes the window; clicks on the lines of text do nothing.
class frmCredits : public QWidget
{
    Q_OBJECT

public:
    explicit frmCredits(QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Line
    {
        QLabel *label;
        int left;
        int top; // twips
        int width;
        int height;
    };

    void addLine(const QString &name, const QString &text, int left, int top, int width, int height,
                 const QColor &color, double points = 9.75);
    void scroll();

    QList<Line> m_lines;
    QTimer *m_timer = nullptr;
};
