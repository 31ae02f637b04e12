/*
 * Loads the print module on the first call that needs it and passes each printer call on to the
 * function table the module exports through one getter. When loading or the getter lookup fails,
 * the table stays null and the reason is kept for failure(). Every call then gives its empty
 * answer: no printer, an invalid page size, a refused dialog, not ready, failed. A path
 * replacement matters only before that first call, since the load happens once.
 */
#include "platform/PrintModule.h"

#include "platform/ModuleFolder.h"

#include <QLibrary>
#include <QPagedPaintDevice>

namespace {

constexpr auto ModuleFileName = "libtarvelin-print.so";
constexpr auto NotAModuleText = "%1 no es el módulo de impresión.";

// These are function-local statics, so they exist before any caller uses them, whatever the order
// of static initialisation.
QString &loadFailure()
{
    static QString failure;
    return failure;
}

QString &pathReplacement()
{
    static QString path;
    return path;
}

// Loaded once, on first use, and never unloaded: the printers it made may
// still be alive. Null when it cannot be loaded, with the reason kept.
const PrintModule::Functions *functions()
{
    // C++ runs a local static's initialiser once, even when several threads ask at the same time,
    // so a failed load is not retried.
    static const PrintModule::Functions *loaded = [] {
        // QLibrary's destructor does not unload the library, so the module stays loaded after this
        // object goes.
        QLibrary module(PrintModule::modulePath());
        if (!module.load()) {
            loadFailure() = module.errorString();
            return static_cast<const PrintModule::Functions *>(nullptr);
        }
        const auto getter = reinterpret_cast<PrintModule::FunctionsGetter>(module.resolve(PrintModule::FunctionsName));
        if (!getter) {
            loadFailure() = QString::fromUtf8(NotAModuleText).arg(PrintModule::modulePath());
            return static_cast<const PrintModule::Functions *>(nullptr);
        }
        return getter();
    }();
    return loaded;
}

} // namespace

std::unique_ptr<QPagedPaintDevice> PrintModule::createDefaultPrinter()
{
    const Functions *module = functions();
    // The unique_ptr takes ownership of what the module made and deletes it through QPaintDevice's
    // virtual destructor.
    return std::unique_ptr<QPagedPaintDevice>(module ? module->createDefaultPrinter() : nullptr);
}

QPageSize PrintModule::defaultPaperSize()
{
    const Functions *module = functions();
    return module ? module->defaultPaperSize() : QPageSize();
}

std::unique_ptr<QPagedPaintDevice> PrintModule::createPrinter()
{
    const Functions *module = functions();
    return std::unique_ptr<QPagedPaintDevice>(module ? module->createPrinter() : nullptr);
}

bool PrintModule::runDialog(QPagedPaintDevice *printer, QWidget *owner, const DialogRequest &request)
{
    const Functions *module = functions();
    // A null printer never reaches the module.
    return module && printer && module->runDialog(printer, owner, request);
}

bool PrintModule::isReady(const QPagedPaintDevice *printer)
{
    const Functions *module = functions();
    return module && printer && module->isReady(printer);
}

bool PrintModule::hasFailed(const QPagedPaintDevice *printer)
{
    const Functions *module = functions();
    // Unlike isReady, the default here is true: a missing module or printer reads as a failed job.
    return !module || !printer || module->hasFailed(printer);
}

QString PrintModule::failure()
{
    return loadFailure();
}

QString PrintModule::modulePath()
{
    // An empty replacement means the default file in ModuleFolder.
    if (!pathReplacement().isEmpty())
        return pathReplacement();
    return ModuleFolder::filePath(QLatin1String(ModuleFileName));
}

void PrintModule::setModulePath(const QString &path)
{
    pathReplacement() = path;
}
