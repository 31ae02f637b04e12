/*
 * Builds a borderless, input-free splash window whose logo and labels are laid out in twips on a
 * blue frame and which is centred on the primary screen. The window is sized before anything is
 * centred, and the version label is measured only after its font is set. versionText fills in the
 * build's version numbers and can be called without a window.
 */
#include "app/frmSplash.h"

#include "platform/FontFamilies.h"
#include "platform/Forms.h"
#include "platform/PngResource.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

// The window and its frame are both painted in this colour, so the frame blends into the window
// around its edges.
const QColor SplashBlue(128, 128, 255);

} // namespace

// The window manager is bypassed: the splash places itself, has no frame and
// takes no input, so it needs none of it, and it is on screen after one round
// trip to the X server instead of waiting for the window manager, which on a
// busy machine took longer than drawing it.
frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // Mouse events go to whatever lies beneath, and the wait cursor is all the user sees of input
    // while the main window loads.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::WaitCursor);
    Forms::setBackground(this, SplashBlue);
    Forms::resizeTwips(this, 7455, 4650);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("fraMainFrame"));
    Forms::setBackground(frame, SplashBlue);
    Forms::place(frame, 45, -15, 7380, 4590);

    auto *logo = new QLabel(frame);
    logo->setObjectName(QStringLiteral("picLogo"));
    logo->setPixmap(PngResource::pixmap(QStringLiteral(":/icons/logo.png")));
    logo->setScaledContents(true);
    Forms::setBackground(logo, QColor(0, 192, 192));
    Forms::place(logo, 360, 855, 1905, 2385);

    QLabel *edition = Forms::label(frame, QStringLiteral("Label2"), QStringLiteral("Edición Standard "));
    Forms::setFont(edition, FontFamilies::nearestInstalled(QStringLiteral("Verdana")), 12.75);
    Forms::placeSized(edition, 4560, 2040);

    QLabel *release = Forms::label(frame, QStringLiteral("Label1"), QStringLiteral("Edición para Linux"));
    Forms::setFont(release, FontFamilies::nearestInstalled(QStringLiteral("Times New Roman")), 15.75);
    Forms::placeSized(release, 360, 3600);

    QLabel *product = Forms::label(frame, QStringLiteral("lblProductName"), QStringLiteral("Tarvelin"));
    Forms::setFont(product, FontFamilies::nearestInstalled(QStringLiteral("Times New Roman")), 48);
    Forms::setTextColor(product, QColor(255, 0, 0));
    Forms::placeSized(product, 2670, 1080);

    QLabel *company = Forms::label(frame, QStringLiteral("lblCompanyProduct"), QStringLiteral("Orvane's Software"));
    Forms::setFont(company, FontFamilies::nearestInstalled(QStringLiteral("MS Sans Serif")), 18, true);
    Forms::placeSized(company, 2505, 765);

    QLabel *version = Forms::label(frame, QStringLiteral("lblVersion"), versionText());
    Forms::setFont(version, FontFamilies::nearestInstalled(QStringLiteral("MS Sans Serif")), 12, true);
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Right-aligned in a box that grows to the left when the text needs more room.
    Forms::place(version, 5250, 2760, 930, 300);
    // The label's own width is kept unless its text needs more, and the right edge never moves.
    // For example, with x 350 and width 62 the right edge is 411; a size hint of 80 gives x 332
    // and width 80, so the right edge stays at 411.
    if (version->width() < version->sizeHint().width())
        version->setGeometry(version->geometry().right() - version->sizeHint().width() + 1, version->y(),
                             version->sizeHint().width(), version->height());

    QLabel *warning =
        Forms::label(frame, QStringLiteral("lblWarning"), QStringLiteral("Versión para Linux hecha con Qt 6."));
    Forms::place(warning, 120, 4320, 6855, 195);

    QLabel *maker = Forms::label(frame, QStringLiteral("lblCompany"), QStringLiteral("Orvane's Software"));
    Forms::place(maker, 4710, 3330, 2415, 255);

    QLabel *copyright = Forms::label(frame, QStringLiteral("lblCopyright"), QStringLiteral("© Orvane. Freeware."));
    Forms::place(copyright, 4710, 3120, 2415, 255);

    // This needs the final size from resizeTwips, because rect() is centred on the available area.
    // With no primary screen the window keeps its position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString frmSplash::versionText()
{
    // The parts come from macros defined at build time; for example, 2, 1 and 0 give "Versión
    // 2.1.0".
    return QStringLiteral("Versión %1.%2.%3")
        .arg(TARVELIN_VERSION_MAJOR)
        .arg(TARVELIN_VERSION_MINOR)
        .arg(TARVELIN_VERSION_PATCH);
}
