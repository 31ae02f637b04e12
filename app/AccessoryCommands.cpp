/*
 * Builds the main window's accessory and help menu items and connects each to a slot of this
 * object. The calculator, clock, execute and credits windows go through frmMain::showSingle with a
 * QPointer member and a factory lambda. Help and about are shown modally each time they are asked
 * for.
 */
#include "app/AccessoryCommands.h"

#include "app/frmAbout.h"
#include "app/frmCredits.h"
#include "app/frmMain.h"
#include "platform/CommandActions.h"
#include "platform/InformationBox.h"
#include "tools/Execute.h"
#include "tools/frmCalculator.h"
#include "tools/frmClock.h"

#include <QAction>

AccessoryCommands::AccessoryCommands(frmMain *mainWindow)
    : QObject(mainWindow)
    , m_main(mainWindow)
{
    m_clockItem = makeMenuItem("mnuExtraKlok", "&Reloj", &AccessoryCommands::showClock);
    m_calculatorItem = makeMenuItem("mnuExtraCalculator", "Ca&lculadora", &AccessoryCommands::showCalculator);
    m_executeItem = makeMenuItem("mnuExtraExecute", "E&jecutar", &AccessoryCommands::showExecute);
    m_helpItem = makeMenuItem("mnuHelpSearchForHelpOn", "A&yuda", &AccessoryCommands::showHelp);
    m_creditsItem = makeMenuItem("mnuHelpCredits", "&Créditos", &AccessoryCommands::showCredits);
    m_aboutItem = makeMenuItem("mnuHelpAbout", "&Información", &AccessoryCommands::showAbout);
}

// The action comes from the shared CommandActions helper with the main window as its parent. Only
// the triggered connection is added here, with this object as receiver, so the connection ends
// when this object goes.
QAction *AccessoryCommands::makeMenuItem(const char *name, const char *caption, void (AccessoryCommands::*command)())
{
    QAction *item = CommandActions::makeMenuItem(m_main, name, caption);
    connect(item, &QAction::triggered, this, command);
    return item;
}

void AccessoryCommands::showHelp()
{
    InformationBox::show(m_main, QString::fromUtf8(HelpMessage));
}

void AccessoryCommands::showAbout()
{
    // Made on the stack and run with exec(), so the call blocks until the box closes, and the
    // dialog is destroyed on return.
    frmAbout about(m_main);
    about.exec();
}

void AccessoryCommands::showCalculator()
{
    // m_calculator is a QPointer, so it turns null once the window is deleted, and the factory
    // lambda can then make a new one.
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
