#pragma once

// The text of a document as the window shows it: list items with their
// labels and a tab, a kept part with its label (a footnote's number), and
// paragraph and table boundaries as line breaks.

#include "rtf/RtfKeptParts.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <map>

inline QString listLabel(const QTextBlock &block)
{
    const QTextList *list = block.textList();
    switch (list->format().style()) {
    case QTextListFormat::ListDisc:
        return QStringLiteral("\u2022");
    case QTextListFormat::ListCircle:
        return QStringLiteral("\u25E6");
    case QTextListFormat::ListSquare:
        return QStringLiteral("\u25AA");
    default:
        return list->itemText(block);
    }
}

inline QString shownText(const QTextDocument &document)
{
    std::map<int, QString> labels;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.textList())
            labels.emplace(block.position(), listLabel(block) + u'\t');
    }
    const QString raw = document.toRawText();
    QString text;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const auto label = labels.find(int(i));
        if (label != labels.end())
            text += label->second;
        const QChar c = raw.at(i);
        if (c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1)) {
            text += u'\n';
        } else if (c == QChar::ObjectReplacementCharacter) {
            QTextCursor after(const_cast<QTextDocument *>(&document));
            after.setPosition(int(i) + 1);
            const QTextCharFormat format = after.charFormat();
            text += RtfKeptParts::isKeeper(format) ? format.stringProperty(RtfKeptParts::KeeperLabel) : QString(c);
        } else {
            text += c;
        }
    }
    return text;
}
