#pragma once

#include <QPageLayout>

#include <functional>
#include <optional>

class QLocale;
class QTextDocument;

// The page a document is written for, in twips as RTF gives it: paper size,
// margins, gutter and orientation. It travels with the document (in its
// root frame's format), so that a file saved again keeps its page and
// printing starts from it.
struct PageSetup
{
    // RTF's own defaults: US Letter with 1.25" side and 1" top and bottom margins.
    int paperWidth = 12240;
    int paperHeight = 15840;
    int leftMargin = 1800;
    int rightMargin = 1800;
    int topMargin = 1440;
    int bottomMargin = 1440;
    int gutter = 0;
    bool landscape = false;

    bool operator==(const PageSetup &other) const;
    bool operator!=(const PageSetup &other) const { return !(*this == other); }

    // The page setup a document carries, else its fallback, if any.
    static std::optional<PageSetup> of(const QTextDocument *document);
    void attachTo(QTextDocument *document) const;
    // The page a document without one of its own is written for, worked out
    // from source the first time it is read. A new document's page comes
    // from the printer's paper, and asking the printer loads print support,
    // which a document never saved or printed does without. Unlike an
    // attached page, the fallback is no part of the content: it stays when
    // the content is replaced, and is no step to undo.
    static void setFallback(QTextDocument *document, const std::function<PageSetup()> &source);
    static void clearFallback(QTextDocument *document);

    // For printing: paper and orientation, the gutter added to the left margin.
    QPageLayout pageLayout() const;
    // A new document's page: the given paper, or where there is none the
    // paper of the locale's country (Letter in the Americas that use it,
    // else A4), with RTF's default margins.
    static PageSetup forPaper(const QPageSize &paper, const QLocale &locale);
};
