#pragma once

#include <QByteArray>

#include <functional>

class QTextCursor;

// Reads Rich Text Format into a QTextDocument: text with its fonts, sizes,
// colours, character styles, paragraph alignment and indents, and pictures
// (PNG, JPEG, device-independent bitmaps, and WMF and EMF metafiles, which
// keep their bytes for the writer). The page setup, headers, footers,
// footnotes, annotations, bookmarks, fields and document information are
// kept as they came, for the writer (see PageSetup and RtfKeptParts);
// hidden text and unknown destinations are skipped whole.
// Any input is safe: nesting is capped and every length is checked.
class RtfReader
{
public:
    // True when data starts, after optional white space, with "{\rtf".
    static bool isRtf(const QByteArray &data);
    // Inserts the document rtf holds at the cursor, replacing its selection.
    // Returns false, changing nothing, when rtf is not RTF.
    static bool insert(const QByteArray &rtf, QTextCursor &cursor);

    // Told now and then how many bytes of the input have been read; answering
    // false stops the reading there, and insert() returns false with the
    // document holding whatever was read until then.
    using Progress = std::function<bool(qsizetype bytesRead)>;
    static bool insert(const QByteArray &rtf, QTextCursor &cursor, const Progress &progress);
};
