#include "platform/DurableSave.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DurableSave {

namespace {

// The simulated failing disk; a negative count means the real one.
std::atomic<qint64> simulatedRoom{-1};
std::atomic<int> simulatedError{0};

// Longest part of the file name that goes into a temporary name, so that
// the temporary name too stays within the system's limit.
constexpr int NameBytesInTemporary = 200;

Outcome saved()
{
    return {true, QString()};
}

// A cancelled write ends with ECANCELED, which no system call here gives.
Outcome failed(int errorNumber)
{
    if (errorNumber == ECANCELED)
        return {false, QString(), true};
    return {false, reasonFor(errorNumber)};
}

// A cancel is noticed after at most this many bytes.
constexpr qint64 WriteChunkBytes = 1024 * 1024;

// Writes all parts at the file's position; 0 or the errno of the failure.
// The control, when given, counts the bytes and can stop the writing.
int writeAll(int fd, const QByteArrayList &parts, bool mayBeSimulated = true, Control *control = nullptr)
{
    const qint64 room = mayBeSimulated ? simulatedRoom.load() : -1;
    qint64 written = 0;
    for (const QByteArray &part : parts) {
        const char *data = part.constData();
        qint64 left = part.size();
        while (left > 0) {
            if (control && control->isCancelled())
                return ECANCELED;
            qint64 chunk = std::min(left, WriteChunkBytes);
            if (room >= 0) {
                if (written >= room)
                    return simulatedError.load();
                chunk = std::min(chunk, room - written);
            }
            const ssize_t count = ::write(fd, data, size_t(chunk));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return count < 0 ? errno : EIO;
            data += count;
            left -= count;
            written += count;
            if (control)
                control->addWritten(count);
        }
    }
    return 0;
}

// Flushes the folder holding path to disk, as far as the system lets it.
void syncFolderOf(const QByteArray &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// A new file beside target under a hidden, unused name; fd < 0 and errno
// set when none can be made.
struct Temporary
{
    int fd = -1;
    QByteArray path;
};

Temporary createBeside(const QByteArray &target, mode_t mode)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = target.left(slash + 1);
    const QByteArray name = target.mid(slash + 1).left(NameBytesInTemporary);
    Temporary temporary;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary.path =
            folder + '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        temporary.fd = ::open(temporary.path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (temporary.fd >= 0 || errno != EEXIST)
            break;
    }
    return temporary;
}

// 0, or the errno of the first step that failed.
int finish(int fd)
{
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    return ::close(fd) == 0 ? 0 : errno;
}

int discard(const Temporary &temporary, int error)
{
    if (temporary.fd >= 0)
        ::close(temporary.fd);
    ::unlink(temporary.path.constData());
    return error;
}

// The usual way: a whole new file renamed over the old one.
Outcome replace(const QByteArray &target, const QByteArrayList &parts, const struct stat *old, bool ownerOnly,
                Control *control)
{
    const mode_t mode = old ? (old->st_mode & 07777) : (ownerOnly ? 0600 : 0666);
    Temporary temporary = createBeside(target, old ? 0600 : mode);
    if (temporary.fd < 0)
        return failed(errno);
    // The old file's permissions go over to the new one.
    if (old && ::fchmod(temporary.fd, mode) != 0)
        return failed(discard(temporary, errno));
    if (const int error = writeAll(temporary.fd, parts, true, control))
        return failed(discard(temporary, error));
    const int error = finish(temporary.fd);
    temporary.fd = -1;
    if (error)
        return failed(discard(temporary, error));
    if (control && !control->commit())
        return failed(discard(temporary, ECANCELED));
    if (::rename(temporary.path.constData(), target.constData()) != 0)
        return failed(discard(temporary, errno));
    syncFolderOf(target);
    return saved();
}

std::optional<QByteArray> readWhole(int fd)
{
    QByteArray content;
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t count = ::pread(fd, buffer, sizeof(buffer), offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return content;
        content.append(buffer, count);
        offset += count;
    }
}

// 0, or the errno of the failure; the file ends up holding exactly parts.
int overwrite(int fd, const QByteArrayList &parts, bool mayBeSimulated, Control *control = nullptr)
{
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
        return errno;
    if (const int error = writeAll(fd, parts, mayBeSimulated, control))
        return error;
    return ::fsync(fd) == 0 ? 0 : errno;
}

QString inPlaceReason(int errorNumber)
{
    return QStringLiteral("No se puede escribir en el archivo sin cambiar su propietario ni romper sus otros "
                          "vínculos: ")
           + reasonFor(errorNumber);
}

// For a file with other hard links or another owner: a copy of the old
// content is kept beside it while the file itself is rewritten.
Outcome writeInPlace(const QByteArray &target, const QByteArrayList &parts, Control *control)
{
    const int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return {false, inPlaceReason(errno)};
    const std::optional<QByteArray> old = readWhole(fd);
    if (!old) {
        const int error = errno;
        ::close(fd);
        return failed(error);
    }
    Temporary backup = createBeside(target, 0600);
    int error = backup.fd < 0 ? errno : writeAll(backup.fd, {*old});
    if (!error) {
        error = finish(backup.fd);
        backup.fd = -1;
    }
    if (error) {
        discard(backup, error);
        ::close(fd);
        return failed(error);
    }
    error = overwrite(fd, parts, true, control);
    if (!error && control && !control->commit())
        error = ECANCELED;
    // The old content goes back; the copy stays when even that fails.
    const bool lost = error && overwrite(fd, {*old}, false) != 0;
    ::close(fd);
    if (!lost)
        ::unlink(backup.path.constData());
    if (!error)
        return saved();
    if (error == ECANCELED && !lost)
        return failed(error);
    QString reason = reasonFor(error);
    if (lost)
        reason += QStringLiteral(". El contenido anterior está en ") + QFile::decodeName(backup.path);
    return {false, reason};
}

QByteArray targetOf(const QString &path)
{
    const QFileInfo info(path);
    QString target = info.canonicalFilePath();
    if (target.isEmpty())
        target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    return QFile::encodeName(target);
}

} // namespace

bool Control::cancel()
{
    int running = Running;
    return m_state.compare_exchange_strong(running, Cancelled) || running == Cancelled;
}

bool Control::commit()
{
    int running = Running;
    return m_state.compare_exchange_strong(running, Committed);
}

Outcome write(const QString &path, const QByteArrayList &parts, bool ownerOnly, Control *control)
{
    if (control && control->isCancelled())
        return failed(ECANCELED);
    const QByteArray target = targetOf(path);
    struct stat old = {};
    if (::stat(target.constData(), &old) != 0) {
        if (errno != ENOENT)
            return failed(errno);
        return replace(target, parts, nullptr, ownerOnly, control);
    }
    if (S_ISDIR(old.st_mode))
        return failed(EISDIR);
    // A pipe or a device is not opened for a copy of what it holds.
    if (!S_ISREG(old.st_mode))
        return replace(target, parts, nullptr, ownerOnly, control);
    if (old.st_nlink > 1 || old.st_uid != ::geteuid())
        return writeInPlace(target, parts, control);
    return replace(target, parts, &old, ownerOnly, control);
}

Outcome write(const QString &path, const QByteArray &bytes)
{
    return write(path, QByteArrayList{bytes});
}

QString reasonFor(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
        return QStringLiteral("No queda espacio en el disco");
    case EDQUOT:
        return QStringLiteral("Se ha superado la cuota de disco");
    case EACCES:
    case EPERM:
        return QStringLiteral("Permiso denegado");
    case EROFS:
        return QStringLiteral("El disco es de solo lectura");
    case EIO:
        return QStringLiteral("Error de entrada/salida del disco");
    case ENOENT:
        return QStringLiteral("La carpeta no existe");
    case ENOTDIR:
        return QStringLiteral("Una parte de la ruta no es una carpeta");
    case EISDIR:
        return QStringLiteral("Es una carpeta");
    case ENAMETOOLONG:
        return QStringLiteral("El nombre es demasiado largo");
    case EFBIG:
        return QStringLiteral("El archivo es demasiado grande");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Hay demasiados archivos abiertos");
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("El archivo está en uso");
    case ELOOP:
        return QStringLiteral("Hay demasiados enlaces simbólicos en la ruta");
    default:
        return QStringLiteral("Error del sistema %1 (%2)")
            .arg(errorNumber)
            .arg(QString::fromLocal8Bit(std::strerror(errorNumber)));
    }
}

SimulatedFailure::SimulatedFailure(qint64 bytesBeforeFailure, int errorNumber)
{
    simulatedError = errorNumber;
    simulatedRoom = bytesBeforeFailure;
}

SimulatedFailure::~SimulatedFailure()
{
    simulatedRoom = -1;
}

} // namespace DurableSave
