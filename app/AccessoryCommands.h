#pragma once

#include <QObject>
#include <QPointer>

class frmCalculator;
class frmClock;
class frmCredits;
class frmMain;
class Execute;
class QAction;

// The main window's commands that open the desk accessories and the help,
// about and credits windows. The accessories and the credits are windows of
// their own, not owned by the main window, so they stay open when it closes.
class AccessoryCommands : public QObject
{
    Q_OBJECT

public:
    static constexpr auto HelpMessage = "Este Editor y Navegador de Internet es muy fácil de usar";

    // The menu items are children of the main window, which places them.
    explicit AccessoryCommands(frmMain *mainWindow);

    QAction *clockItem() const { return m_clockItem; }
    QAction *calculatorItem() const { return m_calculatorItem; }
    QAction *executeItem() const { return m_executeItem; }
    QAction *helpItem() const { return m_helpItem; }
    QAction *creditsItem() const { return m_creditsItem; }
    QAction *aboutItem() const { return m_aboutItem; }

    void showHelp();
    void showAbout();

private:
    QAction *makeMenuItem(const char *name, const char *caption, void (AccessoryCommands::*command)());
    void showCalculator();
    void showClock();
    void showExecute();
    void showCredits();

    frmMain *m_main;
    QAction *m_clockItem;
    QAction *m_calculatorItem;
    QAction *m_executeItem;
    QAction *m_helpItem;
    QAction *m_creditsItem;
    QAction *m_aboutItem;
    QPointer<frmCalculator> m_calculator;
    QPointer<frmClock> m_clock;
    QPointer<Execute> m_execute;
    QPointer<frmCredits> m_credits;
};
