/*
 * Builds the about dialog by hand: a fixed size in twips, a logo, labels and an etched line, with
 * every position in twips. The second button starts the system's information program. StartSysInfo
 * asks GetKeyValue for the program: first in the settings store, then each known name on the PATH
 * in order. It starts the first program found. If nothing is found, or the start fails, it shows a
 * message instead.
 */
#include "app/frmAbout.h"

#include "platform/Forms.h"
#include "platform/PngResource.h"
#include "platform/SettingsStore.h"
#include "platform/ShellOpen.h"
#include "platform/Units.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace {

// The application, section and key under which a full path to the information program may be
// stored.
const QString SettingsApplication = QStringLiteral("Tarvelin");
const QString SysInfoSection = QStringLiteral("SysInfo");
const QString SysInfoKey = QStringLiteral("Path");

// System-information programs of the common Linux desktops, best first.
const char *const KnownPrograms[] = {"hardinfo2", "hardinfo", "kinfocenter"};

// Keeps the font the dialog gave its children and places the label's top left corner at left and
// top.
QLabel *addLabel(QWidget *parent, const QString &name, const QString &text, int left, int top)
{
    QLabel *label = Forms::label(parent, name, text);
    Forms::placeSized(label, left, top);
    return label;
}

// Sets the family, size in points and weight before placing, so the placement can take the size
// from the new font.
QLabel *addLabel(QWidget *parent, const QString &name, const QString &text, int left, int top, const QString &family,
                 double points, bool bold = false)
{
    QLabel *label = Forms::label(parent, name, text);
    Forms::setFont(label, family, points, bold);
    Forms::placeSized(label, left, top);
    return label;
}

QWidget *addLine(QWidget *parent, const QString &name, const QColor &color, int left, int top, int right,
                 int thicknessPixels)
{
    auto *line = new QWidget(parent);
    line->setObjectName(name);
    Forms::setBackground(line, color);
    line->setGeometry(Units::toPixels(left), Units::toPixels(top), Units::toPixels(right - left), thicknessPixels);
    return line;
}

} // namespace

frmAbout::frmAbout(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QString::fromUtf8(Caption));
    setModal(true);
    Forms::setBackground(this, QColor(128, 128, 255));
    Forms::setFont(this, QStringLiteral("MS Sans Serif"), 8.25);
    Forms::resizeTwips(this, 5865, 3570);
    // The size set just before in twips becomes fixed, so the hand-placed controls never move.
    setFixedSize(size());

    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("picLogo"));
    logo->setPixmap(PngResource::pixmap(QStringLiteral(":/icons/logo.png")));
    logo->setScaledContents(true);
    Forms::setBackground(logo, QColor(0, 192, 192));
    Forms::place(logo, 0, 0, 1665, 2385);

    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    Forms::place(ok, 4320, 2520, 1455, 495);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *sysInfo = new QPushButton(QStringLiteral("&Info del Sistema..."), this);
    sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // When this button gets focus it does not become the default, so Enter keeps pressing OK.
    sysInfo->setAutoDefault(false);
    Forms::place(sysInfo, 4320, 3000, 1452, 495);
    connect(sysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    createLabels();
    createEtchedLine();
    // Focus starts on OK, so Enter or Space closes the dialog at once.
    ok->setFocus();
}

void frmAbout::createLabels()
{
    const QString sansSerif = QStringLiteral("MS Sans Serif");
    addLabel(this, QStringLiteral("Label9"), QStringLiteral("Edición Standard"), 3360, 600, QStringLiteral("Verdana"),
             11.25, true);
    addLabel(this, QStringLiteral("Label8"), QStringLiteral("© Orvane's Software. Todos los derechos reservados."), 240,
             3360);
    addLabel(this, QStringLiteral("Label6"), QStringLiteral("Web: www.orvane.example"), 240, 2760, sansSerif, 9.75);
    addLabel(this, QStringLiteral("Label5"), QStringLiteral("Correo: orvane@orvane.example"), 240, 2520, sansSerif,
             9.75);

    QLabel *description = Forms::label(
        this, QStringLiteral("Label4"),
        QStringLiteral("Tarvelin es un editor de texto que también dispone de otras utilidades como Navegador de "
                       "Internet, Editor de Páginas Web, Explorador de Imágenes, Programador de Utilidades  y "
                       "Reloj.   Es práctico y rápido ."));
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Forms::place(description, 1800, 1440, 3855, 1215);

    addLabel(this, QStringLiteral("Label3"), QStringLiteral("de Orvane's Software"), 3000, 960, sansSerif, 9.75);
    addLabel(this, QStringLiteral("Label2"), QStringLiteral("Versión 3.0"), 1800, 960, sansSerif, 9.75);
    // The top of -120 lifts the large title's box partly above the dialog's top edge.
    QLabel *title = addLabel(this, QStringLiteral("Label1"), QStringLiteral("Tarvelin"), 1800, -120,
                             QStringLiteral("Times New Roman"), 36);
    Forms::setTextColor(title, QColor(255, 0, 0));
}

// A grey line over a white one draws an etched separator.
void frmAbout::createEtchedLine()
{
    // The grey line is made last, so it lies on top. It sits 15 twips up and left of the white
    // one, and the white shows below it as the etched edge.
    addLine(this, QStringLiteral("Line1(0)"), QColor(255, 255, 255), 240, 2445, 5657, 2);
    addLine(this, QStringLiteral("Line1(1)"), QColor(128, 128, 128), 225, 2430, 5657, 1);
}

bool frmAbout::GetKeyValue(KeyRoot root, const QString &keyPath, const QString &valueName, QString &keyValue)
{
    // Each branch fills keyValue, and an empty result means not found.
    switch (root) {
    case KeyRoot::SettingsStore:
        keyValue = SettingsStore::get(SettingsApplication, keyPath, valueName);
        break;
    case KeyRoot::SearchPath:
        // An empty key path searches the PATH. Otherwise the path is split on ":" and empty pieces
        // are dropped, so "/opt/bin::/usr/bin" gives two folders.
        keyValue = keyPath.isEmpty()
                       ? QStandardPaths::findExecutable(valueName)
                       : QStandardPaths::findExecutable(valueName, keyPath.split(u':', Qt::SkipEmptyParts));
        break;
    }
    return !keyValue.isEmpty();
}

void frmAbout::StartSysInfo()
{
    QString program;
    // A stored path wins; the loop tries the known names only while nothing is found, and stops at
    // the first one on the PATH.
    bool found = GetKeyValue(KeyRoot::SettingsStore, SysInfoSection, SysInfoKey, program);
    for (const char *name : KnownPrograms) {
        if (found)
            break;
        found = GetKeyValue(KeyRoot::SearchPath, QString(), QLatin1String(name), program);
    }
    // A program that is found but fails to start also ends at the message.
    if (found && ShellOpen::instance().startProgram(program, {}))
        return;
    // A plain box with no icon, titled with the application name and with a single OK.
    QMessageBox box(QMessageBox::NoIcon, SettingsApplication, QLatin1String(UnavailableMessage), QMessageBox::Ok, this);
    box.exec();
}
