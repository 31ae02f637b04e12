// The baseline for typing stalls: a bare QTextEdit holding the same large
// document, typed into the same way, with nothing else running beside it.
#include "TypingStall.h"

#include <QApplication>
#include <QTextEdit>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? QByteArray(argv[1]).toInt() : 10;
    const int seconds = argc > 2 ? QByteArray(argv[2]).toInt() : 20;
    QTextEdit edit;
    edit.resize(1000, 700);
    TypingStall::fill(edit.document(), megabytes);
    edit.show();
    edit.setFocus();
    edit.moveCursor(QTextCursor::End);
    QCoreApplication::processEvents();
    TypingStall::StallMeter meter;
    TypingStall::typeFor(&edit, seconds);
    app.exec();
    TypingStall::report("bare QTextEdit", meter);
    return 0;
}
