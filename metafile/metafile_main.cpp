// tarvelin-metafile [WIDTH HEIGHT]: reads one Windows metafile on standard
// input and writes what MetafileConverter makes of it on standard output. The program runs it for every metafile it
// shows, so that a hostile file that crashes, hangs or floods the parsing
// libraries ends this small process and never the editor.
#include "metafile/MetafileConverter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Mapped libraries count too, so the cap leaves room for them.
constexpr rlim_t MaxAddressSpace = rlim_t(768) * 1024 * 1024;
constexpr rlim_t MaxCpuSeconds = 10;

void limit(int resource, rlim_t value)
{
    const rlimit cap{value, value};
    setrlimit(resource, &cap);
}

bool readInput(QByteArray &input)
{
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (input.size() + got > MetafileConverter::MaxMetafileBytes)
            return false;
        input.append(chunk, got);
    }
}

bool writeOutput(const QByteArray &output)
{
    qsizetype done = 0;
    while (done < output.size()) {
        const ssize_t put = ::write(STDOUT_FILENO, output.constData() + done, size_t(output.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += put;
    }
    return true;
}

// The size asked for on the command line, or an invalid size for none.
QSize requestedSize(int argc, char *argv[])
{
    if (argc != 3)
        return {};
    const long width = std::strtol(argv[1], nullptr, 10);
    const long height = std::strtol(argv[2], nullptr, 10);
    const long most = long(MetafileConverter::MaxSide);
    if (width <= 0 || height <= 0 || width > most || height > most)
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

int main(int argc, char *argv[])
{
    if (CapAddressSpace)
        limit(RLIMIT_AS, MaxAddressSpace);
    limit(RLIMIT_CPU, MaxCpuSeconds);
    // Nothing here has a reason to write a file.
    limit(RLIMIT_FSIZE, 0);
    limit(RLIMIT_CORE, 0);

    QByteArray metafile;
    if (!readInput(metafile))
        return 1;
    const QByteArray drawing = MetafileConverter::convert(metafile, requestedSize(argc, argv));
    if (drawing.isEmpty())
        return 1;
    return writeOutput(drawing) ? 0 : 1;
}
