#pragma once

#include "platform/DocumentLoader.h"
#include "platform/DocumentSave.h"
#include "platform/PlainTextFile.h"
#include "rtf/PageSetup.h"

#include <QColor>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <optional>

class MetafilePictures;
class QAbstractTextDocumentLayout;
class QImage;
class QMimeData;
class QPagedPaintDevice;
class QTextCharFormat;

// The rich-text control of the documents, the browser's source view and the
// HTML editor: a QTextEdit with the selection-oriented members those windows
// are written against. Places and margins are in twips.
class RichTextBox : public QTextEdit
{
    Q_OBJECT

public:
    // Character properties of a selection can be on, off or mixed.
    enum class TriState { False, True, Mixed };
    // Paragraph alignment values as stored in documents; Mixed when the
    // selected paragraphs differ.
    enum Alignment { AlignLeft = 0, AlignRight = 1, AlignCenter = 2, AlignMixed = -1 };

    explicit RichTextBox(QWidget *parent = nullptr);
    // A save on its way is finished first: nothing asked for is lost.
    ~RichTextBox() override;

    // Whole content as plain text, lines joined by CR LF.
    QString text() const;
    void setText(const QString &text);

    QString selText() const;
    void setSelText(const QString &text);
    int selStart() const;
    void setSelStart(int position);
    int selLength() const;
    void setSelLength(int length);

    TriState selBold() const;
    void setSelBold(bool on);
    TriState selItalic() const;
    void setSelItalic(bool on);
    TriState selUnderline() const;
    void setSelUnderline(bool on);

    int selAlignment() const;
    void setSelAlignment(int alignment);

    // Empty / 0 / invalid when the selection mixes several values. Text
    // without a font of its own has the document's.
    QString selFontName() const;
    void setSelFontName(const QString &family);
    double selFontSize() const;
    void setSelFontSize(double points);
    QColor selColor() const;
    void setSelColor(const QColor &color);

    QColor backColor() const;
    void setBackColor(const QColor &color);

    int rightMargin() const;
    void setRightMargin(int twips);

    void moveTwips(int left, int top, int width, int height);

    // Finds text as a whole word, ignoring case, inside the selection when
    // there is one, else in the whole text. Selects the match and returns its
    // position (0 = first character), or -1 when there is none.
    int find(const QString &text);
    // The 0-based number of the displayed line holding the character at
    // position, counting the lines that wrapping makes.
    int getLineFromChar(int position) const;
    // The page a document gets when nothing else gives it one: new, plain
    // text, or text set by code. A document read from RTF brings its own.
    // The source is asked once, when the page is first needed.
    void setDefaultPageSetup(const std::function<PageSetup()> &source);
    // The page the document is written for: its own, else the default.
    PageSetup pageSetup() const;
    // Prints the selection, or the whole text when nothing is selected, on
    // the printer's paper inside the printer's margins.
    bool selPrint(QPagedPaintDevice *printer) const;
    // Embeds the image file at the cursor as a picture of the document.
    bool insertPicture(const QString &path);
    void insertImage(const QImage &picture);

    // Files: RTF, or plain text when the file is not RTF. A failed load
    // leaves the content as it was. Loading and saving mark the document
    // unmodified.
    enum FileFormat { RtfFormat = 0, TextFormat = 1 };
    bool loadFile(const QString &path);
    // Writes through a temporary file, so a failure keeps the old file.
    // TextFormat writes 8-bit (Windows-1252) text.
    //
    // A large document is saved without holding up the window: the call
    // returns once the file is written, while events go on being handled.
    // Until then the control takes no typing, and cancelSaving() (or Esc)
    // ends the save with the old file kept and the document still modified.
    // A save asked for while one is on its way waits for it first, and one
    // to the same file in the same format ends with it.
    bool saveFile(const QString &path, int format = RtfFormat);
    // The format of the file last loaded or saved; RTF before any.
    FileFormat fileFormat() const { return m_fileFormat; }
    // Why the last load or save failed, as the system said it.
    QString fileError() const { return m_fileError; }
    // Writes the plain text the way the text file last loaded was written
    // (its encoding, byte order mark and line ends), UTF-8 when none was.
    bool savePlainText(const QString &path);
    // Documents from this many characters on are saved without holding up
    // the window (see saveFile()).
    static constexpr int BackgroundSaveCharacters = 256 * 1024;
    enum class SaveOutcome { Saved, Failed, Cancelled };
    SaveOutcome lastSaveOutcome() const { return m_lastSaveOutcome; }
    bool isSaving() const { return m_save; }
    int savePercent() const { return m_save ? m_save->percent() : 0; }
    void cancelSaving();
    // Returns once no save is on its way: at once, or when the one on its
    // way ends. True when that one saved the document.
    bool waitForSave();
    // How plain text is written back to the text file last loaded.
    const PlainTextFile &plainTextFile() const { return m_plainTextFile; }
    // A large file loads without holding up the window: it is read on a
    // worker thread, then shown and laid out a slice at a time. Until
    // loadEnded the control takes no typing, and cancelLoading() (or Esc)
    // leaves the text, its undo steps, the modified state and the file
    // format exactly as they were. Other loads and content changes made by
    // code cancel a load on its way first.
    enum class LoadOutcome { Loaded, Failed, Cancelled };
    void startLoadingFile(const QString &path);
    void cancelLoading();
    bool isLoading() const { return m_loading; }
    // How far the load on its way has come.
    int loadPercent() const { return m_loadPercent; }
    // What the content is for saving and for its modified state: while a
    // loaded file is being laid out, the document it is to replace.
    QTextDocument *committedDocument() const { return m_replacedDocument ? m_replacedDocument.data() : document(); }
    // Brings back content kept elsewhere (a copy saved against a crash):
    // RTF pieces read in order, or a text file's bytes. The file format
    // follows; the modified state is the caller's to set.
    void restoreRtfPieces(const QList<QByteArray> &pieces);
    // Draws the metafile pictures that the content read last shows as
    // placeholders, after it is shown: they come in one by one, leaving the
    // modified state and the undo history alone. Every member that reads RTF
    // into the control calls it; whoever puts content in otherwise calls it
    // once the content is in place.
    void drawWaitingPictures();
    void restorePlainText(const QByteArray &bytes);
    QString textRtf() const;
    // Text that is not RTF shows as plain text.
    void setTextRtf(const QString &text);
    // The selection as one complete RTF document, also when empty.
    QString selRtf() const;
    // Replaces the selection; text that is not RTF goes in as plain text.
    void setSelRtf(const QString &rtf);
    // The selection for the clipboard: RTF for word processors, the words
    // as plain text for every other program.
    QMimeData *selectionMimeData() const;

signals:
    // Every cursor or selection change, whether the user or code made it.
    void selChange();
    void loadProgressChanged(int percent);
    // The loaded file's text shows and is being laid out.
    void loadShown();
    // Failed: fileError() says why.
    void loadEnded(RichTextBox::LoadOutcome outcome);
    // A loaded file's QTextDocument holds the content from now on.
    void documentReplaced();
    void saveProgressChanged(int percent);
    void saveEnded(RichTextBox::SaveOutcome outcome);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Pastes and drops go through these. Qt's own versions end the program
    // on a clipboard that holds nothing; these take only what is usable.
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    // The formats of the selected characters, or at a cursor the format that
    // typed text takes.
    QList<QTextCharFormat> selectedFormats() const;
    TriState selectionState(const std::function<bool(const QTextCharFormat &)> &test) const;
    // A document's text as text() gives it.
    static QString textOf(const QTextDocument *document);
    // What a character shows when its format leaves the font to the document.
    QString familyOf(const QTextCharFormat &format) const;
    double pointSizeOf(const QTextCharFormat &format) const;
    void replaceContent(const QByteArray &data);
    void attachDefaultPage();
    bool writeFile(const QString &path, const QByteArray &data);
    // The save of a large document on its way when it goes to the same file
    // in the same format: its outcome. Otherwise waits for any save first.
    std::optional<bool> joinSave(const QString &path, FileFormat format);
    bool saveEncoded(const QString &path, FileFormat format, const std::function<QByteArray()> &encode);
    bool runSave(DocumentSave *save, FileFormat format);
    void endSave(DocumentSave *save, FileFormat format, QTextDocument *content);
    bool noteSaved(bool saved, FileFormat format, QTextDocument *content);
    void showLoadedDocument(QTextDocument *loaded, const DocumentLoader::Result &result);
    void followLayout();
    void layOutSlice();
    void stopSlicing();
    // How many characters from the start have been laid out.
    int laidOutCharacters() const;
    void setLoadPercent(int percent);
    void endLoading(LoadOutcome outcome);

    int m_rightMarginTwips = 0;
    std::function<PageSetup()> m_defaultPage;
    FileFormat m_fileFormat = RtfFormat;
    PlainTextFile m_plainTextFile;
    QString m_fileError;

    DocumentLoader *m_loader;
    bool m_loading = false;
    bool m_readOnlyBeforeLoading = false;
    DocumentSave *m_save = nullptr;
    FileFormat m_saveFormat = RtfFormat;
    bool m_readOnlyBeforeSave = false;
    SaveOutcome m_lastSaveOutcome = SaveOutcome::Saved;
    // The last write to a file, which may still be ending after its save
    // was cancelled.
    QFuture<DurableSave::Outcome> m_lastWrite;
    int m_loadPercent = 0;
    // While a loaded document is laid out, the one it replaced waits here
    // with its cursor, for a cancel to bring it back.
    QPointer<QTextDocument> m_replacedDocument;
    QTextCursor m_replacedCursor;
    DocumentLoader::Result m_loadResult;
    QTimer m_layoutWatch;
    // The layout being driven a slice at a time, while it is.
    QPointer<QAbstractTextDocumentLayout> m_slicedLayout;
    MetafilePictures *m_metafilePictures;
};
