#pragma once

// Typing into a large document while something else may run between the
// keys: the document both programs type into, the typist, and the meter of
// the longest stall of the event loop. Qt Widgets only, so the bare baseline
// pays nothing of ours.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace TypingStall {

// About megabytes of paragraphs, every fifth word bold or coloured.
inline void fill(QTextDocument *document, int megabytes)
{
    QTextCursor cursor(document);
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat red;
    red.setForeground(QColor(180, 0, 0));
    const QString words = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod ");
    const qsizetype target = qsizetype(megabytes) * 1024 * 1024;
    // One edit block, as a file is loaded: laid out once at the end.
    cursor.beginEditBlock();
    for (int paragraph = 0; document->characterCount() < target; ++paragraph) {
        if (paragraph > 0)
            cursor.insertBlock();
        for (int run = 0; run < 5; ++run)
            cursor.insertText(words, run == 2 ? bold : run == 4 ? red : plain);
    }
    cursor.endEditBlock();
}

// The longest gaps between ticks of a 1 ms timer: how long input would wait.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        m_clock.start();
        connect(&m_tick, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_gaps.push_back(double(now - m_last) / 1e6);
            m_last = now;
        });
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.start(1);
        m_last = m_clock.nsecsElapsed();
    }
    double longest() const { return m_gaps.empty() ? 0 : *std::max_element(m_gaps.cbegin(), m_gaps.cend()); }
    double percentile(double p) const
    {
        if (m_gaps.empty())
            return 0;
        std::vector<double> sorted = m_gaps;
        std::sort(sorted.begin(), sorted.end());
        return sorted[size_t(p * double(sorted.size() - 1))];
    }

private:
    QElapsedTimer m_clock;
    QTimer m_tick;
    qint64 m_last = 0;
    std::vector<double> m_gaps;
};

// Posts a key every interval to target for seconds, as a typist's keys arrive,
// then leaves the event loop (without closing any window).
inline void typeFor(QWidget *target, int seconds, int intervalMs = 60)
{
    auto *typist = new QTimer(target);
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(typist, &QTimer::timeout, target, [=] {
        if (clock->elapsed() > seconds * 1000) {
            typist->stop();
            delete clock;
            QCoreApplication::exit(0);
            return;
        }
        const char letter = char('a' + clock->elapsed() / intervalMs % 26);
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A + (letter - 'a'), Qt::NoModifier,
                                                          QString(QLatin1Char(letter))));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A + (letter - 'a'),
                                                          Qt::NoModifier, QString(QLatin1Char(letter))));
    });
    typist->start(intervalMs);
}

inline void report(const char *name, const StallMeter &meter)
{
    std::printf("%s: longest stall %.1f ms, 99.9th percentile %.1f ms, 99th %.1f ms\n", name, meter.longest(),
                meter.percentile(0.999), meter.percentile(0.99));
}

} // namespace TypingStall
