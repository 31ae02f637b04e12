// tarvelin-metafile: converts Windows metafiles with MetafileConverter, as
// many as it is sent, one after another. The program sends all the metafiles
// of a document to one run of it, so that a hostile file that crashes, hangs
// or floods the parsing libraries ends this small process and never the
// editor; the program then goes on with the next picture in a new run.
//
// On standard input, each request: width, height (0 for the picture's own
// size) and the metafile's length, as 32-bit little-endian numbers, then the
// metafile. On standard output, each answer: the drawing's length (0 when the
// metafile cannot be drawn) as a 32-bit little-endian number, then the
// drawing. The run ends at the end of its input.
#include "metafile/MetafileConverter.h"

#include <QtEndian>

#include <cerrno>
#include <cstdint>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Mapped libraries count too, so the cap leaves room for them.
constexpr rlim_t MaxAddressSpace = rlim_t(768) * 1024 * 1024;
// Processor time each picture may take, on top of what those before it took.
constexpr rlim_t MaxCpuSecondsPerPicture = 10;

void limit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit cap{soft, hard};
    setrlimit(resource, &cap);
}

void limit(int resource, rlim_t value)
{
    limit(resource, value, value);
}

// The soft processor-time limit moves on with each picture, so that a long
// run of pictures is not ended by their sum; the one that overruns its own
// share is ended by SIGXCPU.
void allowProcessorTimeForOnePicture()
{
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    rlimit current{};
    getrlimit(RLIMIT_CPU, &current);
    const rlim_t soft = rlim_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1 + MaxCpuSecondsPerPicture;
    limit(RLIMIT_CPU, current.rlim_max == RLIM_INFINITY ? soft : qMin(soft, current.rlim_max), current.rlim_max);
}

// False at the end of the input, or when it ends inside the bytes asked for.
bool readExactly(char *buffer, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t got = ::read(STDIN_FILENO, buffer + done, size_t(size - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

bool writeAll(const char *data, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t put = ::write(STDOUT_FILENO, data + done, size_t(size - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += put;
    }
    return true;
}

quint32 littleEndian(const char *bytes)
{
    return qFromLittleEndian<quint32>(bytes);
}

bool writeAnswer(const QByteArray &drawing)
{
    char header[4];
    qToLittleEndian(quint32(drawing.size()), header);
    return writeAll(header, sizeof header) && writeAll(drawing.constData(), drawing.size());
}

// The size asked for, or an invalid size for the picture's own.
QSize requestedSize(quint32 width, quint32 height)
{
    if (width == 0 || height == 0 || width > MetafileConverter::MaxSide || height > MetafileConverter::MaxSide)
        return {};
    return QSize(int(width), int(height));
}

} // namespace

// AddressSanitizer reserves terabytes of address space for its shadow memory,
// so a sanitizer build cannot run under the address-space cap; the parsers'
// own allocation cap still holds there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool CapAddressSpace = false;
#else
constexpr bool CapAddressSpace = true;
#endif

int main()
{
    if (CapAddressSpace)
        limit(RLIMIT_AS, MaxAddressSpace);
    // Nothing here has a reason to write a file.
    limit(RLIMIT_FSIZE, 0);
    limit(RLIMIT_CORE, 0);

    char header[12];
    while (readExactly(header, sizeof header)) {
        const quint32 length = littleEndian(header + 8);
        if (length > quint32(MetafileConverter::MaxMetafileBytes))
            return 1;
        QByteArray metafile(qsizetype(length), Qt::Uninitialized);
        if (!readExactly(metafile.data(), metafile.size()))
            return 1;
        allowProcessorTimeForOnePicture();
        const QSize size = requestedSize(littleEndian(header), littleEndian(header + 4));
        if (!writeAnswer(MetafileConverter::convert(metafile, size)))
            return 1;
    }
    return 0;
}
