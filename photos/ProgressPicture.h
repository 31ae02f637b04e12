#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

// A box that shows one line of text on its back colour, the text starting
// three pixels in and centred vertically. The scan's progress display is two
// of them: the filled part lies over the left of the whole box with the same
// text at the same place, so the text reads across both.
class ProgressPicture : public QFrame
{
    Q_OBJECT

public:
    explicit ProgressPicture(QWidget *parent = nullptr);

    void setColors(const QColor &back, const QColor &fore);
    void setText(const QString &text);
    QString text() const { return m_text; }
    // Where the text's top goes inside the box.
    int textTop() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_back;
    QColor m_fore;
    QString m_text;
};
