#pragma once

#include "platform/UnsavedChanges.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>

class AccessoryCommands;
class ChildWindowCommands;
class CommonDialog;
class DocumentCommands;
class DocumentEditCommands;
class DocumentFileCommands;
class DocumentHost;
class frmDocument;
class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStyle;
class QToolBar;

// The MDI frame: menu bar, formatting toolbar with the font and size lists,
// status bar, and the child windows. Commands that act on documents live in
// editor/, own their menu items and buttons and see the frame only through a
// DocumentHost; the frame places their actions in its menus and toolbar.
class frmMain : public QMainWindow, public UnsavedChanges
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

    void openNewDocument();
    // Asks every child with unsaved changes, in turn, whether to save them;
    // false as soon as one is cancelled. Nothing closes.
    bool maybeSaveAll();
    bool maybeSave() override { return maybeSaveAll(); }
    int documentCount() const { return m_documentCount; }

    // Adds a form as MDI child and shows it; the sub-window deletes itself on close.
    QMdiSubWindow *addChild(QWidget *form);
    // The form of the active child (the last active one while the frame is
    // inactive), or nullptr when no child is open.
    QWidget *activeChild() const;
    frmDocument *activeDocument() const;
    // The child holding a document nobody has touched (no file, no change,
    // no text), or nullptr: the place for the next file or recovered work.
    QMdiSubWindow *untouchedDocument() const;

    QMdiArea *mdiArea() const { return m_mdiArea; }
    ChildWindowCommands *childWindows() const { return m_childWindows; }
    QComboBox *fontList() const { return m_cboFont; }
    QComboBox *sizeList() const { return m_cboSize; }
    CommonDialog *commonDialog() const { return m_dlgCommonDialog; }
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
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createFrameCommands();
    void createCommands();
    void createMenus();
    QMenu *addMenu(const char *name, const QString &caption);
    QAction *addSeparator(QMenu *menu, const char *name);
    void createToolBar();
    void addToolbarButtons();
    void createStatusBar();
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

    QMdiArea *m_mdiArea = nullptr;
    QToolBar *m_tbToolBar = nullptr;
    QComboBox *m_cboFont = nullptr;
    QComboBox *m_cboSize = nullptr;
    QLabel *m_statusPanel = nullptr;
    QList<QAction *> m_listSeparators;
    QMenu *m_mnuWindow = nullptr;
    QList<QAction *> m_windowListItems;
    QList<QMenu *> m_mainMenus;
    QHash<QMdiSubWindow *, QList<QPointer<QMenu>>> m_childMenus;
    CommonDialog *m_dlgCommonDialog = nullptr;
    DocumentHost *m_documents = nullptr;
    DocumentFileCommands *m_fileCommands = nullptr;
    DocumentEditCommands *m_editCommands = nullptr;
    DocumentCommands *m_formatCommands = nullptr;
    AccessoryCommands *m_accessories = nullptr;
    ChildWindowCommands *m_childWindows = nullptr;
    QAction *m_exitItem = nullptr;
    QAction *m_viewToolbarItem = nullptr;
    QAction *m_viewStatusBarItem = nullptr;
    QAction *m_newWindowItem = nullptr;
    QAction *m_cascadeItem = nullptr;
    QAction *m_tileHorizontalItem = nullptr;
    QAction *m_tileVerticalItem = nullptr;
    QStyle *m_childStyle = nullptr;
    QString m_simpleText;
    QRect m_placementTwips;
    int m_documentCount = 0;
};
