#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

#include <functional>

// Runs the tarvelin-metafile helper process over a list of metafiles: one
// run converts them all, one after another, and each drawing is handed on as
// soon as it comes back. A picture that crashes the helper, or takes longer
// than TimeoutMilliseconds, gets no drawing; the helper is started again for
// the pictures after it. Blocking: call it from a worker thread, or where a
// wait is what the caller wants.
class MetafileHelper
{
public:
    // How long one picture may take before its helper is stopped.
    static constexpr int TimeoutMilliseconds = 5000;

    struct Job
    {
        QByteArray metafile;
        QSize size; // invalid: the picture's own size
    };
    // Called with each job's index and its drawing (empty when it could not
    // be drawn), in the order of the jobs, on the calling thread.
    using Deliver = std::function<void(qsizetype job, const QByteArray &drawing)>;
    // Asked now and then; true stops the run, leaving the rest undelivered.
    using Cancelled = std::function<bool()>;

    static void convert(const QList<Job> &jobs, const Deliver &deliver, const Cancelled &cancelled = {});

    // Conversions run in the helper unless a converter is given here; in this
    // process the libraries' faults become this process's: only for the fuzz
    // targets, which have to see them, and for tests and benchmarks.
    using Converter = QByteArray (*)(const QByteArray &metafile, QSize size);
    static void convertInProcess(Converter converter);

    // The helper program, or empty when it is missing.
    static QString program();
};
