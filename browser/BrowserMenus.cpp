/*
 * Builds the browser's menus from a constant table. Each entry makes a QMenu under the owner and
 * adds its items or separators in table order. Member pointers store the menu and the chosen items
 * into BrowserMenus fields. After the table, ten URL history items are appended to the file menu
 * and one item per search engine fills the search menu, so both need those menus set by the table
 * first. The menus list holds the menus in table order.
 */
#include "browser/BrowserMenus.h"

#include "browser/SearchEngines.h"
#include "platform/CommandActions.h"

#include <QAction>
#include <QMenu>

namespace {

struct MenuItem
{
    const char *name;
    const char *caption; // nullptr for a separator line
    // Member pointer to the field that receives this item; items left without one are created but
    // not kept in any field.
    QAction *BrowserMenus::*item = nullptr;
};

struct Menu
{
    const char *name;
    const char *caption;
    // Null for menus that no field keeps, such as the mail and links menus, which still reach the
    // menus list.
    QMenu *BrowserMenus::*menu;
    std::initializer_list<MenuItem> items;
};

// Ten captions, the first a heading text; they become items named mnuURLHistory(0) to
// mnuURLHistory(9).
constexpr auto UrlHistoryCaptions = {"Historial URL", "URL1", "URL2", "URL3", "URL4",
                                     "URL5",          "URL6", "URL7", "URL8", "URL9"};

const Menu Menus[] = {
    {"mnuGo",
     "&Ir",
     &BrowserMenus::go,
     {{"mnuGoBack", "&Atrás", &BrowserMenus::goBack},
      {"mnuGoForward", "&Adelante", &BrowserMenus::goForward},
      {"mnuGosep1", nullptr},
      {"mnuGoStop", "&Parar", &BrowserMenus::goStop},
      {"mnuGoRefresh", "&Recargar", &BrowserMenus::goRefresh},
      {"mnuGosep2", nullptr},
      {"mnuGoHome", "Pá&gina Principal", &BrowserMenus::goHome},
      {"mnuGosep3", nullptr},
      {"mnuGoExit", "&Salir", &BrowserMenus::goExit}}},
    {"mnuFile",
     "A&rchivo",
     &BrowserMenus::file,
     {{"mnuFileOpen", "Abrir", &BrowserMenus::fileOpen},
      {"mnuFileChange", "Ca&mbiar Color de Fondo", &BrowserMenus::fileChange},
      {"mnuFileSearch", "&Buscar", &BrowserMenus::fileSearch},
      {"mnuFileSep1", nullptr},
      {"mnuFileFavoritesList", "&Lista de Favoritos", &BrowserMenus::fileFavoritesList},
      {"mnuFileSep2", nullptr}}},
    {"mnuOptions",
     "&Opciones",
     &BrowserMenus::options,
     {{"mnuOptionsToolbar", "&Barra de herramientas", &BrowserMenus::optionsToolbar},
      {"mnuOptionsStatusbar", "Barra &de Estado"}}},
    {"mnuSearch", "B&uscadores", &BrowserMenus::search, {}},
    {"mnuCopy",
     "&Copiar",
     &BrowserMenus::copy,
     {{"mnuCopyPrintDesktop", "I&mprimir Escritorio"},
      {"mnuCopysep1", nullptr},
      {"mnuCopyCapDeskTop", "&Capturar escritorio "},
      {"mnuCopysep2", nullptr},
      {"mnuCopySaveDesktopFromClip", "Guardar &escritorio"},
      {"mnuCopySaveTextFromClip", "Guardar &texto "}}},
    {"mnuMail",
     "&Correo",
     nullptr,
     {{"mnuMailInbox", "Bande&ja de Entrada", &BrowserMenus::mailInbox},
      {"mnuMailOutbox", "&Bandeja de Salida", &BrowserMenus::mailOutbox},
      {"mnuMailContacts", "&Contactos", &BrowserMenus::mailContacts}}},
    {"mnuLinks",
     "&Enlaces",
     nullptr,
     {{"mnuLinksDisplayCurrHTMLDoc", "Mostrar doc HTML ", &BrowserMenus::linksDisplayCurrentHtml},
      {"mnuLinksep1", nullptr},
      {"mnuLinksListLinks", "&Lista de enlaces", &BrowserMenus::linksListLinks},
      {"mnuLinksDisplayLinkHTMLDoc", "&Mostrar Enlace", &BrowserMenus::linksDisplayLinkHtml},
      {"mnuLinksep2", nullptr},
      {"mnuLinksPrintHTMLdoc", "&Imprimir doc HTML", &BrowserMenus::linksPrintHtml},
      {"mnuLinksSaveHTMLdoc", "&Guardar doc HTML doc", &BrowserMenus::linksSaveHtml},
      {"mnuLinksep3", nullptr},
      {"mnuLinksRestoreWebBrowser", "&Restaurar Orvane Searcher", &BrowserMenus::linksRestoreWebBrowser}}},
};

QAction *addItem(QWidget *owner, QMenu *menu, const char *name, const char *caption)
{
    if (!caption) {
        QAction *separator = menu->addSeparator();
        // The separator is given the owner as parent and a name, so like the items it is an object
        // of the owner rather than only of the menu.
        separator->setParent(owner);
        separator->setObjectName(QLatin1String(name));
        return separator;
    }
    QAction *item = CommandActions::makeMenuItem(owner, name, caption);
    menu->addAction(item);
    return item;
}

} // namespace

BrowserMenus BrowserMenus::create(QWidget *owner)
{
    BrowserMenus result;
    for (const Menu &entry : Menus) {
        auto *menu = new QMenu(QString::fromUtf8(entry.caption), owner);
        menu->setObjectName(QLatin1String(entry.name));
        // Member pointers write straight into the result's fields, so a table row decides which
        // field a menu fills.
        if (entry.menu)
            result.*entry.menu = menu;
        for (const MenuItem &row : entry.items) {
            QAction *action = addItem(owner, menu, row.name, row.caption);
            if (row.item)
                result.*row.item = action;
        }
        result.menus.append(menu);
    }
    // The history fills the rest of the file menu; the engines make the search menu.
    int index = 0;
    // Appended after the file menu's table items, below its second separator.
    for (const char *caption : UrlHistoryCaptions) {
        const QByteArray name = "mnuURLHistory(" + QByteArray::number(index++) + ')';
        result.urlHistory.append(addItem(owner, result.file, name.constData(), caption));
    }
    // One item per engine, in the order SearchEngines::all gives; the search menu has no table
    // items.
    for (const SearchEngine &engine : SearchEngines::all())
        result.searchEngines.append(addItem(owner, result.search, engine.itemName, engine.caption));
    return result;
}
