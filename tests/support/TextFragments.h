#pragma once

// Reads back what a rich-text reader made of a document, fragment by fragment.
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

namespace TestSupport {

// The character format of the first fragment holding text.
inline QTextCharFormat formatOf(const QTextDocument &document, const QString &text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat();
        }
    }
    return {};
}

} // namespace TestSupport
