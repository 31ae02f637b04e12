#include "app/AccessoryCommands.h"

#include "app/frmAbout.h"
#include "app/frmCredits.h"
#include "app/frmMain.h"
#include "tools/Execute.h"
#include "tools/frmCalculator.h"
#include "tools/frmClock.h"

#include <QAction>
#include <QMessageBox>

AccessoryCommands::AccessoryCommands(frmMain *mainWindow)
    : QObject(mainWindow)
    , m_main(mainWindow)
{
    connectMenuItem("mnuExtraCalculator", &AccessoryCommands::showCalculator);
    connectMenuItem("mnuExtraKlok", &AccessoryCommands::showClock);
    connectMenuItem("mnuExtraExecute", &AccessoryCommands::showExecute);
    connectMenuItem("mnuHelpSearchForHelpOn", &AccessoryCommands::showHelp);
    connectMenuItem("mnuHelpCredits", &AccessoryCommands::showCredits);
    connectMenuItem("mnuHelpAbout", &AccessoryCommands::showAbout);
}

void AccessoryCommands::connectMenuItem(const char *name, void (AccessoryCommands::*command)())
{
    connect(m_main->menuItem(QLatin1String(name)), &QAction::triggered, this, command);
}

void AccessoryCommands::showHelp()
{
    QMessageBox box(QMessageBox::Information, m_main->windowTitle(), QString::fromUtf8(HelpMessage), QMessageBox::Ok,
                    m_main);
    box.exec();
}

void AccessoryCommands::showAbout()
{
    frmAbout about(m_main);
    about.exec();
}

void AccessoryCommands::showCalculator()
{
    m_main->showSingle(m_calculator, [] { return new frmCalculator; });
}

void AccessoryCommands::showClock()
{
    m_main->showSingle(m_clock, [] { return new frmClock; });
}

void AccessoryCommands::showExecute()
{
    m_main->showSingle(m_execute, [] { return new Execute; });
}

void AccessoryCommands::showCredits()
{
    m_main->showSingle(m_credits, [] { return new frmCredits; });
}
