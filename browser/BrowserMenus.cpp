#include "browser/BrowserMenus.h"

#include <QAction>
#include <QMenu>

namespace BrowserMenus {

namespace {

struct MenuItem
{
    const char *name;
    const char *caption; // nullptr for a separator line
};

struct Menu
{
    const char *name;
    const char *caption;
    std::initializer_list<MenuItem> items;
};

const Menu Menus[] = {
    {"mnuGo",
     "&Ir",
     {{"mnuGoBack", "&Atrás"},
      {"mnuGoForward", "&Adelante"},
      {"mnuGosep1", nullptr},
      {"mnuGoStop", "&Parar"},
      {"mnuGoRefresh", "&Recargar"},
      {"mnuGosep2", nullptr},
      {"mnuGoHome", "Pá&gina Principal"},
      {"mnuGosep3", nullptr},
      {"mnuGoExit", "&Salir"}}},
    {"mnuFile",
     "A&rchivo",
     {{"mnuFileOpen", "Abrir"},
      {"mnuFileChange", "Ca&mbiar Color de Fondo"},
      {"mnuFileSearch", "&Buscar"},
      {"mnuFileSep1", nullptr},
      {"mnuFileFavoritesList", "&Lista de Favoritos"},
      {"mnuFileSep2", nullptr},
      {"mnuURLHistory(0)", "Historial URL"},
      {"mnuURLHistory(1)", "URL1"},
      {"mnuURLHistory(2)", "URL2"},
      {"mnuURLHistory(3)", "URL3"},
      {"mnuURLHistory(4)", "URL4"},
      {"mnuURLHistory(5)", "URL5"},
      {"mnuURLHistory(6)", "URL6"},
      {"mnuURLHistory(7)", "URL7"},
      {"mnuURLHistory(8)", "URL8"},
      {"mnuURLHistory(9)", "URL9"}}},
    {"mnuOptions",
     "&Opciones",
     {{"mnuOptionsToolbar", "&Barra de herramientas"}, {"mnuOptionsStatusbar", "Barra &de Estado"}}},
    {"mnuSearch",
     "B&uscadores",
     {{"mnuSearchAltavista", "Altavista"},
      {"mnuSearchAsta", "Astalavista"},
      {"mnuSearchDogpile", "Dogpile"},
      {"mnuSearchExcite", "Excite"},
      {"mnuSearchGoogle", "Google"},
      {"mnuSearchHotbot", "HotBot"},
      {"mnuSearchInfoseek", "Infoseek"},
      {"mnuSearchLycos", "Lycos"},
      {"mnuSearchNlight", "Northern Light"},
      {"mnuSearchPp", "Sanuvela"},
      {"mnuSearchYahoo", "Yahoo"}}},
    {"mnuCopy",
     "&Copiar",
     {{"mnuCopyPrintDesktop", "I&mprimir Escritorio"},
      {"mnuCopysep1", nullptr},
      {"mnuCopyCapDeskTop", "&Capturar escritorio "},
      {"mnuCopysep2", nullptr},
      {"mnuCopySaveDesktopFromClip", "Guardar &escritorio"},
      {"mnuCopySaveTextFromClip", "Guardar &texto "}}},
    {"mnuMail",
     "&Correo",
     {{"mnuMailInbox", "Bande&ja de Entrada"},
      {"mnuMailOutbox", "&Bandeja de Salida"},
      {"mnuMailContacts", "&Contactos"}}},
    {"mnuLinks",
     "&Enlaces",
     {{"mnuLinksDisplayCurrHTMLDoc", "Mostrar doc HTML "},
      {"mnuLinksep1", nullptr},
      {"mnuLinksListLinks", "&Lista de enlaces"},
      {"mnuLinksDisplayLinkHTMLDoc", "&Mostrar Enlace"},
      {"mnuLinksep2", nullptr},
      {"mnuLinksPrintHTMLdoc", "&Imprimir doc HTML"},
      {"mnuLinksSaveHTMLdoc", "&Guardar doc HTML doc"},
      {"mnuLinksep3", nullptr},
      {"mnuLinksRestoreWebBrowser", "&Restaurar Orvane Searcher"}}},
};

} // namespace

QList<QMenu *> create(QWidget *owner)
{
    QList<QMenu *> menus;
    for (const Menu &entry : Menus) {
        auto *menu = new QMenu(QString::fromUtf8(entry.caption), owner);
        menu->setObjectName(QLatin1String(entry.name));
        for (const MenuItem &menuItem : entry.items) {
            QAction *action =
                menuItem.caption ? menu->addAction(QString::fromUtf8(menuItem.caption)) : menu->addSeparator();
            action->setParent(owner);
            action->setObjectName(QLatin1String(menuItem.name));
        }
        menus.append(menu);
    }
    return menus;
}

} // namespace BrowserMenus
