#include "metafile/MetafileHelper.h"

#include "metafile/MetafileConverter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <atomic>

namespace {

std::atomic<MetafileHelper::Converter> inProcessConverter{nullptr};

const char HelperName[] = "tarvelin-metafile";
// How often a waiting run looks whether it was cancelled.
constexpr int PollMilliseconds = 100;
constexpr qsizetype AnswerHeaderBytes = 4;

void appendLittleEndian(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

quint32 littleEndian(const QByteArray &bytes)
{
    return qFromLittleEndian<quint32>(bytes.constData());
}

bool acceptable(const QByteArray &metafile)
{
    return MetafileConverter::kindOf(metafile) != MetafileConverter::Kind::None
           && metafile.size() <= MetafileConverter::MaxMetafileBytes;
}

// A metafile the converter would refuse is sent empty, so that the answers
// stay in step with the jobs and the helper never parses it.
QByteArray request(const MetafileHelper::Job &job)
{
    const QByteArray metafile = acceptable(job.metafile) ? job.metafile : QByteArray();
    QByteArray bytes;
    bytes.reserve(12 + metafile.size());
    appendLittleEndian(bytes, job.size.isValid() ? quint32(job.size.width()) : 0);
    appendLittleEndian(bytes, job.size.isValid() ? quint32(job.size.height()) : 0);
    appendLittleEndian(bytes, quint32(metafile.size()));
    bytes.append(metafile);
    return bytes;
}

// Reads the answers in buffer in front, while whole ones are there. False
// when an answer is longer than any drawing may be.
bool takeAnswers(QByteArray &buffer, qsizetype &answered, const MetafileHelper::Deliver &deliver)
{
    while (buffer.size() >= AnswerHeaderBytes) {
        const quint32 length = littleEndian(buffer);
        if (length > quint32(MetafileConverter::MaxOutputBytes))
            return false;
        if (buffer.size() < AnswerHeaderBytes + qsizetype(length))
            return true;
        deliver(answered++, buffer.mid(AnswerHeaderBytes, qsizetype(length)));
        buffer.remove(0, AnswerHeaderBytes + qsizetype(length));
    }
    return true;
}

void stop(QProcess &helper)
{
    helper.kill();
    helper.waitForFinished();
}

// One run of the helper from job first on. Returns the index of the first job
// it did not deliver: past all of them, or past the one that ended the run.
qsizetype runHelper(const QString &program, const QList<MetafileHelper::Job> &jobs, qsizetype first,
                    const MetafileHelper::Deliver &deliver, const MetafileHelper::Cancelled &cancelled)
{
    QProcess helper;
    helper.setStandardErrorFile(QProcess::nullDevice());
    helper.start(program, QStringList());
    if (!helper.waitForStarted(MetafileHelper::TimeoutMilliseconds)) {
        for (qsizetype job = first; job < jobs.size(); ++job)
            deliver(job, QByteArray());
        return jobs.size();
    }
    for (qsizetype job = first; job < jobs.size(); ++job)
        helper.write(request(jobs.at(job)));
    helper.closeWriteChannel();

    QByteArray received;
    qsizetype answered = first;
    QElapsedTimer sinceLastAnswer;
    sinceLastAnswer.start();
    bool sound = true;
    while (answered < jobs.size() && sound) {
        if (cancelled && cancelled()) {
            stop(helper);
            return jobs.size();
        }
        const bool more = helper.waitForReadyRead(PollMilliseconds);
        received += helper.readAllStandardOutput();
        const qsizetype before = answered;
        sound = takeAnswers(received, answered, deliver);
        if (answered > before)
            sinceLastAnswer.restart();
        if (!more && helper.state() == QProcess::NotRunning)
            break;
        if (sinceLastAnswer.hasExpired(MetafileHelper::TimeoutMilliseconds))
            break;
    }
    if (answered == jobs.size() && sound) {
        helper.waitForFinished(MetafileHelper::TimeoutMilliseconds);
        return answered;
    }
    stop(helper);
    deliver(answered, QByteArray());
    return answered + 1;
}

} // namespace

void MetafileHelper::convert(const QList<Job> &jobs, const Deliver &deliver, const Cancelled &cancelled)
{
    if (const Converter converter = inProcessConverter.load()) {
        for (qsizetype job = 0; job < jobs.size(); ++job) {
            if (cancelled && cancelled())
                return;
            const QByteArray &metafile = jobs.at(job).metafile;
            deliver(job, acceptable(metafile) ? converter(metafile, jobs.at(job).size) : QByteArray());
        }
        return;
    }
    const QString helper = program();
    for (qsizetype next = 0; next < jobs.size();) {
        if (helper.isEmpty()) {
            deliver(next++, QByteArray());
            continue;
        }
        next = runHelper(helper, jobs, next, deliver, cancelled);
        if (cancelled && cancelled())
            return;
    }
}

void MetafileHelper::convertInProcess(Converter converter)
{
    inProcessConverter.store(converter);
}

QString MetafileHelper::program()
{
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString programFolder = QCoreApplication::applicationDirPath();
        candidates << programFolder + u'/' + QLatin1String(HelperName)
                   << programFolder + QLatin1String("/../libexec/tarvelin/") + QLatin1String(HelperName);
    }
#ifdef TARVELIN_METAFILE_HELPER
    // Tests and benchmarks run from folders of their own inside the build.
    candidates << QStringLiteral(TARVELIN_METAFILE_HELPER);
#endif
    for (const QString &candidate : std::as_const(candidates)) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return {};
}
