#include "platform/WebEngineModule.h"

#include "platform/InternetTransfer.h"
#include "platform/ModuleFolder.h"
#include "platform/WebBrowserControl.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLibrary>
#include <QVBoxLayout>

#include <unistd.h>

namespace {

constexpr auto ModuleFileName = "libtarvelin-webengine.so";
constexpr auto UnavailableText = "No se pudo cargar el navegador web:\n%1";
constexpr auto NotAModuleText = "%1 no es el módulo del navegador.";
constexpr auto RootText = "Tarvelin se está ejecutando como administrador (root), y el motor web no se inicia "
                          "así con su aislamiento de seguridad activo. Inicie Tarvelin como un usuario normal.";
constexpr auto NoSandboxSwitch = "--no-sandbox";

// Stands in for the page view when the web engine cannot be loaded: it says
// why, and every request finds no page.
class UnavailableBrowser : public WebBrowserControl
{
public:
    UnavailableBrowser(const QString &reason, QWidget *parent)
        : WebBrowserControl(parent)
    {
        // The reason is shown word-wrapped in the page view's place, so the window that holds it
        // still opens with an explanation.
        auto *message = new QLabel(QString::fromUtf8(UnavailableText).arg(reason), this);
        message->setObjectName(QStringLiteral("unavailableMessage"));
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignCenter);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(message);
    }

    // Each request does nothing and reports no page, history or document, so callers get an empty
    // view rather than a null one.
    void navigate(const QString &) override { }
    bool goBack() override { return false; }
    bool goForward() override { return false; }
    void goHome() override { }
    void goSearch() override { }
    void refresh() override { }
    void stop() override { }
    bool busy() const override { return false; }
    QString locationName() const override { return {}; }
    QString locationUrl() const override { return {}; }
    std::optional<QString> bodyInnerHtml() override { return std::nullopt; }
    QStringList links() override { return {}; }
};

// Stands in for the transfer control when the module cannot be loaded.
class UnavailableTransfer : public InternetTransfer
{
public:
    using InternetTransfer::InternetTransfer;

    std::optional<QString> openUrl(const QString &) override { return std::nullopt; }
    void cancel() override { }
};

// Qt WebEngine, loaded after the QApplication was made, advises on loading
// to share OpenGL contexts. Its page views here draw in software and need
// none, so that one advice would only mislead whoever reads the output.
constexpr auto SharedContextsAdvice = "Qt WebEngine seems to be initialized from a plugin";
// The handler in place before loading; the filter passes every other message on to it.
QtMessageHandler handlerBeforeLoading = nullptr;

void dropSharedContextsAdvice(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String(SharedContextsAdvice)))
        return;
    handlerBeforeLoading(type, context, message);
}

bool loadQuietly(QLibrary &module)
{
    // The filter is installed only for the load and the earlier handler comes back right after, so
    // later warnings pass unchanged.
    handlerBeforeLoading = qInstallMessageHandler(dropSharedContextsAdvice);
    const bool loaded = module.load();
    qInstallMessageHandler(handlerBeforeLoading);
    return loaded;
}

// A function the module exports, or null with the reason in failure. The
// module is never unloaded: Qt WebEngine cannot be started twice in one process.
QFunctionPointer resolveInModule(const QString &path, const char *name, QString *failure)
{
    // Only unload() would release the module, so destroying this QLibrary leaves the module
    // loaded.
    QLibrary module(path);
    if (!loadQuietly(module)) {
        *failure = module.errorString();
        return nullptr;
    }
    // A library that loads but lacks the export is reported as not being the browser module, with
    // its path named.
    const QFunctionPointer function = module.resolve(name);
    if (!function)
        *failure = QString::fromUtf8(NotAModuleText).arg(path);
    return function;
}

} // namespace

WebBrowserControl *WebEngineModule::createBrowser(QWidget *parent)
{
    return createBrowser(modulePath(), parent);
}

WebBrowserControl *WebEngineModule::createBrowser(const QString &path, QWidget *parent)
{
    if (const QString blocker = startBlocker(currentConditions()); !blocker.isEmpty())
        return new UnavailableBrowser(blocker, parent);
    QString failure;
    const auto create = reinterpret_cast<CreateFunction>(resolveInModule(path, CreateFunctionName, &failure));
    if (!create)
        return new UnavailableBrowser(failure, parent);
    return create(parent);
}

InternetTransfer *WebEngineModule::createTransfer(QObject *parent)
{
    return createTransfer(modulePath(), parent);
}

InternetTransfer *WebEngineModule::createTransfer(const QString &path, QObject *parent)
{
    QString failure;
    const auto create =
        reinterpret_cast<CreateTransferFunction>(resolveInModule(path, CreateTransferFunctionName, &failure));
    if (!create)
        return new UnavailableTransfer(parent);
    return create(parent);
}

WebEngineModule::StartConditions WebEngineModule::currentConditions()
{
    const QString switchName = QLatin1String(NoSandboxSwitch);
    StartConditions conditions;
    // An effective user id of 0 is root.
    conditions.runningAsRoot = geteuid() == 0;
    // The sandbox counts as disabled when the variable is set at all, when --no-sandbox is one of
    // the space-separated engine flags, or when it is among the program's own arguments. For
    // example, the flags "x --no-sandbox" match.
    conditions.sandboxDisabled = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
                                 || qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(u' ').contains(switchName)
                                 || QCoreApplication::arguments().contains(switchName);
    return conditions;
}

QString WebEngineModule::startBlocker(const StartConditions &conditions)
{
    // Only root with the sandbox still on is blocked. Root with it disabled, or any other user,
    // gets an empty string.
    if (conditions.runningAsRoot && !conditions.sandboxDisabled)
        return QString::fromUtf8(RootText);
    return {};
}

QString WebEngineModule::modulePath()
{
    return ModuleFolder::filePath(QLatin1String(ModuleFileName));
}
