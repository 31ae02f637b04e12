#include "platform/RichTextBox.h"

#include "platform/Units.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

namespace {

int alignmentValue(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return RichTextBox::AlignCenter;
    if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
        return RichTextBox::AlignRight;
    return RichTextBox::AlignLeft;
}

Qt::Alignment qtAlignment(int alignment)
{
    switch (alignment) {
    case RichTextBox::AlignRight:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case RichTextBox::AlignCenter:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    }
}

} // namespace

RichTextBox::RichTextBox(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::selChange);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::selChange);
}

QString RichTextBox::text() const
{
    // The raw text keeps no-break spaces and line separators that
    // toPlainText() would turn into ordinary spaces and line breaks; only
    // paragraph and frame boundaries become line breaks.
    const QString raw = document()->toRawText();
    QString plain;
    plain.reserve(raw.size());
    for (const QChar c : raw) {
        if (c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1))
            plain += QStringLiteral("\r\n");
        else
            plain += c;
    }
    return plain;
}

void RichTextBox::setText(const QString &text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(u'\r', u'\n');
    setPlainText(plain);
}

QString RichTextBox::selText() const
{
    QString selected = textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    selected.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return selected;
}

void RichTextBox::setSelText(const QString &text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    textCursor().insertText(plain);
}

int RichTextBox::selStart() const
{
    return textCursor().selectionStart();
}

void RichTextBox::setSelStart(int position)
{
    QTextCursor cursor = textCursor();
    const int end = document()->characterCount() - 1;
    cursor.setPosition(qBound(0, position, end));
    setTextCursor(cursor);
}

int RichTextBox::selLength() const
{
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void RichTextBox::setSelLength(int length)
{
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = document()->characterCount() - 1;
    cursor.setPosition(start);
    cursor.setPosition(qBound(start, start + length, end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

RichTextBox::TriState RichTextBox::selectionState(const std::function<bool(const QTextCharFormat &)> &test) const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return test(currentCharFormat()) ? TriState::True : TriState::False;

    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    bool seenOn = false;
    bool seenOff = false;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end)
                continue;
            (test(fragment.charFormat()) ? seenOn : seenOff) = true;
        }
    }
    if (seenOn && seenOff)
        return TriState::Mixed;
    return seenOn ? TriState::True : TriState::False;
}

RichTextBox::TriState RichTextBox::selBold() const
{
    return selectionState([](const QTextCharFormat &f) { return f.fontWeight() >= QFont::Bold; });
}

void RichTextBox::setSelBold(bool on)
{
    QTextCharFormat format;
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeCurrentCharFormat(format);
}

RichTextBox::TriState RichTextBox::selItalic() const
{
    return selectionState([](const QTextCharFormat &f) { return f.fontItalic(); });
}

void RichTextBox::setSelItalic(bool on)
{
    QTextCharFormat format;
    format.setFontItalic(on);
    mergeCurrentCharFormat(format);
}

RichTextBox::TriState RichTextBox::selUnderline() const
{
    return selectionState([](const QTextCharFormat &f) { return f.fontUnderline(); });
}

void RichTextBox::setSelUnderline(bool on)
{
    QTextCharFormat format;
    format.setFontUnderline(on);
    mergeCurrentCharFormat(format);
}

int RichTextBox::selAlignment() const
{
    const QTextCursor cursor = textCursor();
    QTextBlock block = document()->findBlock(cursor.selectionStart());
    const QTextBlock last = document()->findBlock(cursor.selectionEnd());
    const int first = alignmentValue(block.blockFormat().alignment());
    for (; block.isValid() && block != last.next(); block = block.next()) {
        if (alignmentValue(block.blockFormat().alignment()) != first)
            return AlignMixed;
    }
    return first;
}

void RichTextBox::setSelAlignment(int alignment)
{
    QTextBlockFormat format;
    format.setAlignment(qtAlignment(alignment));
    textCursor().mergeBlockFormat(format);
}

QString RichTextBox::selFontName() const
{
    const QString family = currentCharFormat().fontFamilies().toStringList().value(0);
    const TriState same = selectionState([&](const QTextCharFormat &f) {
        return f.fontFamilies().toStringList().value(0) == family;
    });
    return same == TriState::True ? family : QString();
}

void RichTextBox::setSelFontName(const QString &family)
{
    QTextCharFormat format;
    format.setFontFamilies({family});
    mergeCurrentCharFormat(format);
}

double RichTextBox::selFontSize() const
{
    const double size = currentCharFormat().fontPointSize();
    const TriState same = selectionState([&](const QTextCharFormat &f) { return f.fontPointSize() == size; });
    return same == TriState::True ? size : 0.0;
}

void RichTextBox::setSelFontSize(double points)
{
    if (points <= 0)
        return;
    QTextCharFormat format;
    format.setFontPointSize(points);
    mergeCurrentCharFormat(format);
}

QColor RichTextBox::selColor() const
{
    const QColor color = currentCharFormat().foreground().color();
    const TriState same = selectionState([&](const QTextCharFormat &f) { return f.foreground().color() == color; });
    return same == TriState::True ? color : QColor();
}

void RichTextBox::setSelColor(const QColor &color)
{
    QTextCharFormat format;
    format.setForeground(color);
    mergeCurrentCharFormat(format);
}

QColor RichTextBox::backColor() const
{
    return viewport()->palette().color(QPalette::Base);
}

void RichTextBox::setBackColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, color);
    setPalette(pal);
}

int RichTextBox::rightMargin() const
{
    return m_rightMarginTwips;
}

void RichTextBox::setRightMargin(int twips)
{
    m_rightMarginTwips = twips;
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setLineWrapColumnOrWidth(qMax(1, Units::toPixels(twips)));
}

void RichTextBox::moveTwips(int left, int top, int width, int height)
{
    setGeometry(Units::rectToPixels(left, top, width, height));
}

bool RichTextBox::event(QEvent *event)
{
    // The menus' Ctrl+letter shortcuts win over the control's own keys
    // (Ctrl+C is "save as" and Ctrl+I "copy" in the main window).
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::ControlModifier && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) {
            event->ignore();
            return true;
        }
    }
    return QTextEdit::event(event);
}
