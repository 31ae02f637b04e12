#pragma once

#include "platform/ShellOpen.h"

#include <QComboBox>
#include <QStringList>

namespace TestSupport {

// Stands in for the desktop: records what would have been opened or started.
// Documents are listed by path, executables run through open() as
// "executed:<path>" and programs as "started:<program>".
class RecordingShell : public ShellOpen
{
public:
    QStringList documents;

    bool open(const QString &path, const QString &) override
    {
        documents << QStringLiteral("executed:") + path;
        return true;
    }
    bool openDocument(const QString &path) override
    {
        documents << path;
        return true;
    }
    bool startProgram(const QString &program, const QStringList &, const QString &) override
    {
        documents << QStringLiteral("started:") + program;
        return true;
    }
};

inline QStringList comboEntries(const QComboBox *box)
{
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries.append(box->itemText(i));
    return entries;
}

} // namespace TestSupport
