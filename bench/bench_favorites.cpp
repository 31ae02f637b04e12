// Times adding one address to a favourites file of N entries (default 10,000),
// the way the browser's "add" button does: read, check, sort, write.
//   build/bench/bench_favorites [N]
#include "browser/FavoritesFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Favorites.txt"));
    QStringList listed;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 0; i < count; ++i) {
        // Unsorted on purpose, so the sort has work to do.
        const QString entry = QStringLiteral("http://sitio%1.example/p%2").arg((i * 7919) % count).arg(i);
        listed.append(entry);
        file.write(entry.toUtf8() + "\r\n");
    }
    file.close();

    QElapsedTimer timer;
    timer.start();
    const auto result = FavoritesFile::add(path, QStringLiteral("http://nuevo.example/"), listed);
    const qint64 ms = timer.elapsed();
    std::printf("add to %d entries: %lld ms (%s)\n", count, static_cast<long long>(ms),
                result == FavoritesFile::AddResult::Added ? "added" : "not added");
    return result == FavoritesFile::AddResult::Added ? 0 : 1;
}
