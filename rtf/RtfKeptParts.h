#pragma once

#include <QByteArray>
#include <QString>
#include <QTextFormat>

#include <functional>

class QTextDocument;

// Parts of an RTF document that this program neither shows in full nor
// edits, kept as the RTF they came in so that saving writes them back:
// - inline parts (footnotes, annotations, bookmarks, index entries, fields
//   without a result) ride on an invisible character in the text, a
//   "keeper", so that they stay where they were while the text around them
//   changes; a keeper may show a short label, such as a footnote's number;
// - a field's instruction rides on the characters of its result;
// - parts of the whole document (headers, footers, document information)
//   ride on the document's root frame.
namespace RtfKeptParts {

constexpr int KeeperObject = QTextFormat::UserObject + 0x52;

enum Property {
    KeeperRtf = QTextFormat::UserProperty + 0x5210, // QByteArray: the groups
    KeeperLabel,                                    // QString shown for the keeper
    FieldId,                                        // int: one field's result characters share it
    FieldInstruction,                               // QByteArray: the {\*\fldinst ...} group
    DocumentRtf,                                    // on the root frame: headers, footers...
    InformationRtf,                                 // on the root frame: the {\info} group
    // The kept RTF names fonts and colours by their numbers in the file it
    // came from: the file's tables go with it, so that the writer can
    // number them as its own tables do.
    SourceFonts,  // QStringList of "number=family"
    SourceColors, // QStringList of colour names by index, empty for the automatic colour
};

// Kept RTF with its font and colour numbers changed by the given functions
// from the source's numbers to the writer's.
QByteArray renumbered(const QByteArray &rtf, const std::function<int(int)> &font, const std::function<int(int)> &color);

// The format of a keeper: base's look, with the groups and the label.
QTextCharFormat keeperFormat(const QTextCharFormat &base, const QByteArray &rtf, const QString &label);
bool isKeeper(const QTextFormat &format);

// A number no other field of this program's documents has.
int newFieldId();

QByteArray documentRtf(const QTextDocument *document, Property property);
void setDocumentRtf(QTextDocument *document, Property property, const QByteArray &rtf);

// Lets the document's layout show keepers' labels; once per document is enough.
void showKeepers(QTextDocument *document);

} // namespace RtfKeptParts
