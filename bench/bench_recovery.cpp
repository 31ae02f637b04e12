// Typing into a large document in the main window while its recovery copy
// is kept: the longest stall of the event loop, against typing_bare (the same
// document in a bare QTextEdit) and against the same window without copies.
//   build/bench/bench_recovery [MEGABYTES [SECONDS]] [--no-recovery] [--text]
// --text types into a plain-text file's document instead of an RTF one.
#include "TypingStall.h"

#include "app/Main.h"
#include "app/WorkRecovery.h"
#include "app/frmMain.h"
#include "editor/frmDocument.h"
#include "platform/RichTextBox.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

namespace {

qint64 keptBytes(const QString &root)
{
    qint64 bytes = 0;
    QDirIterator it(root, {QStringLiteral("*.entry")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        bytes += QFileInfo(it.next()).size();
    return bytes;
}

} // namespace

int main(int argc, char *argv[])
{
    setApplicationAttributes();
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const bool recovery = !arguments.contains(QStringLiteral("--no-recovery"));
    const bool plainText = arguments.contains(QStringLiteral("--text"));
    const int megabytes = arguments.value(1, QStringLiteral("10")).toInt();
    const int seconds = arguments.value(2, QStringLiteral("20")).toInt();

    QTemporaryDir state;
    auto *main = new frmMain;
    main->load();
    RichTextBox *text = main->activeDocument()->rtfText();
    TypingStall::fill(text->document(), megabytes);
    if (plainText)
        text->restorePlainText(text->toPlainText().toUtf8());
    main->showMaximized();
    text->setFocus();
    text->moveCursor(QTextCursor::End);
    if (recovery)
        new WorkRecovery(main, state.filePath(QStringLiteral("recovery")));
    QCoreApplication::processEvents();

    TypingStall::StallMeter meter;
    TypingStall::typeFor(text, seconds);
    app.exec();
    const QByteArray name =
        QByteArray("Tarvelin, ") + (plainText ? "text" : "RTF") + " document, recovery " + (recovery ? "on" : "off");
    TypingStall::report(name.constData(), meter);
    if (recovery)
        std::printf("kept copy: %.1f MB\n", double(keptBytes(state.path())) / 1e6);
    return 0;
}
