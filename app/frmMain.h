#pragma once

#include "editor/DocumentHost.h"
#include "platform/UnsavedChanges.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>

class ChildWindowCommands;
class CommonDialog;
class frmDocument;
class QAction;
class QComboBox;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStyle;
class QToolBar;

// The MDI frame: menu bar, formatting toolbar with the font and size lists,
// status bar, and the child windows. Commands that act on documents live in
// editor/ and see the frame only as their DocumentHost; the frame shows the
// formatting at the active document's cursor itself.
class frmMain : public QMainWindow, public DocumentHost, public UnsavedChanges
{
    Q_OBJECT

public:
    static constexpr auto Caption = "Tarvelin (Editor y Browser) Autor: Orvane";
    static constexpr auto SettingsApplication = "Tarvelin";
    static constexpr auto SettingsSection = "Settings";

    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // Restores the placement, opens the first document and fills the lists.
    void load();

    void openNewDocument() override;
    // Asks every child with unsaved changes, in turn, whether to save them;
    // false as soon as one is cancelled. Nothing closes.
    bool maybeSaveAll();
    bool maybeSave() override { return maybeSaveAll(); }
    int documentCount() const { return m_documentCount; }

    // Adds a form as MDI child and shows it; the sub-window deletes itself on close.
    QMdiSubWindow *addChild(QWidget *form);
    // The form of the active child (the last active one while the frame is
    // inactive), or nullptr when no child is open.
    QWidget *activeChild() const override;
    frmDocument *activeDocument() const override;

    QWidget *hostWindow() override { return this; }
    QMdiArea *mdiArea() const { return m_mdiArea; }
    ChildWindowCommands *childWindows() const { return m_childWindows; }
    // The menu item of the frame with this object name. A name that is not
    // there stops the program: it is a slip in the code, and it shows at
    // start-up instead of as a menu item that does nothing.
    QAction *menuItem(const QString &name) const override;
    QAction *toolbarButton(const QString &key) const;
    QToolBar *formattingToolBar() const override { return m_tbToolBar; }
    QComboBox *fontList() const override { return m_cboFont; }
    QComboBox *sizeList() const override { return m_cboSize; }
    CommonDialog *commonDialog() const override { return m_dlgCommonDialog; }
    // Presses the bold, italic, underline and alignment buttons as the text
    // at the document's cursor is; with no document none is pressed.
    void showFormatting(const frmDocument *document);
    QString statusSimpleText() const { return m_simpleText; }

    // Brings an open single window to the front, or makes it with create().
    template<typename Form, typename Create>
    Form *showSingle(QPointer<Form> &slot, Create create)
    {
        if (!slot)
            slot = create();
        activateForm(slot);
        return slot;
    }

signals:
    // A form became a child window.
    void childAdded(QWidget *form);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void createCommands();
    void fillSizeList();
    void fillFontList();
    void selectStartingFont();
    void restorePlacement();
    void keepPlacementOnScreen();
    void savePlacement();
    void updateMenuBar();
    void updateWindowList();
    void tileSubWindows(Qt::Orientation orientation);
    void toggleBar(QAction *item, QWidget *bar);
    void placeToolbarLists();
    void activateForm(QWidget *form);
    void addCloseKey(QMdiSubWindow *sub);
    void watchDocument(QWidget *form);
    void setToolbarButtonPressed(const char *key, bool pressed);

    QMdiArea *m_mdiArea = nullptr;
    QToolBar *m_tbToolBar = nullptr;
    QComboBox *m_cboFont = nullptr;
    QComboBox *m_cboSize = nullptr;
    QList<QAction *> m_listSeparators;
    QMenu *m_mnuWindow = nullptr;
    QList<QAction *> m_windowListItems;
    QList<QMenu *> m_mainMenus;
    QHash<QMdiSubWindow *, QList<QPointer<QMenu>>> m_childMenus;
    CommonDialog *m_dlgCommonDialog = nullptr;
    ChildWindowCommands *m_childWindows = nullptr;
    QStyle *m_childStyle = nullptr;
    QString m_simpleText;
    QRect m_placementTwips;
    int m_documentCount = 0;
};

// The one main window of the program; set when it is created.
extern frmMain *MainForm;
