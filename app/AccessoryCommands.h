#pragma once

#include <QObject>
#include <QPointer>

class frmCalculator;
class frmClock;
class frmCredits;
class frmMain;
class Execute;

// The main window's commands that open the desk accessories and the help,
// about and credits windows. The accessories and the credits are windows of
// their own, not owned by the main window, so they stay open when it closes.
class AccessoryCommands : public QObject
{
    Q_OBJECT

public:
    static constexpr auto HelpMessage = "Este Editor y Navegador de Internet es muy fácil de usar";

    explicit AccessoryCommands(frmMain *mainWindow);

    void showHelp();
    void showAbout();

private:
    void connectMenuItem(const char *name, void (AccessoryCommands::*command)());
    void showCalculator();
    void showClock();
    void showExecute();
    void showCredits();

    frmMain *m_main;
    QPointer<frmCalculator> m_calculator;
    QPointer<frmClock> m_clock;
    QPointer<Execute> m_execute;
    QPointer<frmCredits> m_credits;
};
