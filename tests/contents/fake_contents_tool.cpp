// Stands in for innounp 2.3 in the Contents tests: speaks the tool's
// machine-readable contract from the README.
//
//   -v --json          prints the document in FAKE_CONTENTS_LISTING
//   -i --json          prints the document in FAKE_CONTENTS_INFO
//   -x/-e --entries-from=FILE -d<dir> [-y] [--progress]
//                      writes exactly the listed entries into <dir> (with or
//                      without their paths), their bytes from
//                      FAKE_CONTENTS_SOURCE/<path> (a real extraction) or a
//                      filler of the listed size, at FAKE_CONTENTS_RATE
//                      bytes a second when set, with "<p>" lines and an
//                      "<o>" outcome line per entry (innounp 2.4): a file that
//                      exists is kept without -y, of two entries of one path
//                      the first is a duplicate left out, and the paths in
//                      FAKE_CONTENTS_FAIL ("path=reason;...") fail; with
//                      FAKE_CONTENTS_NO_BYTES the progress lines count no
//                      bytes (as an innoextract run's may)
//
// With FAKE_CONTENTS_PASSWORD set, a run without "-f-" gets the error object
// (or line) of a missing password and one with another password that of a
// wrong one, both exit 2. FAKE_CONTENTS_RECORD names a file that gets the
// arguments, standard input and the list file of every run. SIGTERM removes
// the file being written and exits 128 + 15, as the real tool does.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Written by the signal handler and polled by the extraction loop; 0 means no signal has come.
// volatile sig_atomic_t is what a handler may portably write.
volatile std::sig_atomic_t StopSignal = 0;

// Only notes the number. Closing and removing the file happen in the loop in main, because such
// calls are not allowed inside a signal handler.
void OnSignal(int signal)
{
    StopSignal = signal;
}

void Out(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Into a pipe stdout is fully buffered, so without the flush the progress lines would reach
    // the reader in one lump at the end.
    std::fflush(stdout);
}

QByteArray Env(const char *name)
{
    return qgetenv(name);
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray ErrorDocument(const char *kind, const char *message)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("schema"), 1},
                                     {QStringLiteral("error"),
                                      QJsonObject{{QStringLiteral("kind"), QLatin1String(kind)},
                                                  {QStringLiteral("message"), QLatin1String(message)}}}})
               .toJson(QJsonDocument::Compact)
        + '\n';
}

struct TArgs {
    bool list = false, info = false, extract = false, strip = false, overwrite = false, json = false,
         progress = false, passwordOnInput = false;
    QString entriesFrom, destination, setupFile;
};

} // namespace

int main(int argc, char **argv)
{
    TArgs args;
    QByteArray record;
    // Arguments are recorded before they are interpreted, so options with no branch here, such as
    // -m and -z, still show up in the record. Of several arguments without a leading dash the last
    // becomes the setup file.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        record += "arg " + arg + '\n';
        if (arg == "-v")
            args.list = true;
        else if (arg == "-i")
            args.info = true;
        else if (arg == "-x")
            args.extract = true;
        else if (arg == "-e")
            args.extract = args.strip = true;
        else if (arg == "-y")
            args.overwrite = true;
        else if (arg == "--json")
            args.json = true;
        else if (arg == "--progress")
            args.progress = true;
        else if (arg == "-f-")
            args.passwordOnInput = true;
        else if (arg.startsWith("--entries-from="))
            args.entriesFrom = QString::fromUtf8(arg.mid(15));
        else if (arg.startsWith("-d"))
            args.destination = QString::fromUtf8(arg.mid(2));
        else if (!arg.startsWith('-'))
            args.setupFile = QString::fromUtf8(arg);
    }
    QByteArray password;
    // Standard input is touched only with "-f-", so a run without it cannot block there. The line
    // is recorded with its newline and then loses exactly one, since the password is compared byte
    // for byte; input without a newline gets one in the record instead.
    if (args.passwordOnInput) {
        QFile input;
        if (input.open(stdin, QIODevice::ReadOnly))
            password = input.readLine();
        record += "stdin " + password;
        if (password.endsWith('\n'))
            password.chop(1);
        else
            record += '\n';
    }
    const QByteArray list = args.entriesFrom.isEmpty() ? QByteArray() : ReadFile(args.entriesFrom);
    // Hex keeps the whole list on one record line, whatever newlines it holds, and lets a test
    // compare the exact bytes.
    if (!args.entriesFrom.isEmpty())
        record += "list " + list.toHex() + '\n';
    // This comes before the checks below, so runs that end in an error are recorded too. Runs are
    // appended one after another, and the "end" line lets a test count and separate them.
    if (!Env("FAKE_CONTENTS_RECORD").isEmpty()) {
        QFile file(QString::fromLocal8Bit(Env("FAKE_CONTENTS_RECORD")));
        if (file.open(QIODevice::Append))
            file.write(record + "end\n");
    }
    if (args.setupFile.isEmpty() || !QFile::exists(args.setupFile)) {
        Out(args.json ? ErrorDocument("io", "Cannot open the setup file") : QByteArray("<1>Cannot open the setup file\n"));
        return 3;
    }
    const QByteArray expected = Env("FAKE_CONTENTS_PASSWORD");
    // Only listing and extracting ask for the password; -i answers without one.
    if (!expected.isEmpty() && (args.list || args.extract) && password != expected) {
        if (!args.passwordOnInput) {
            Out(args.json ? ErrorDocument("passwordNeeded", "This installer needs a password")
                          : QByteArray("<1>This installer needs a password (-p, -f)\n"));
        } else {
            Out(args.json ? ErrorDocument("wrongPassword", "The password is wrong")
                          : QByteArray("<1>The password is wrong\n"));
        }
        return 2;
    }
    if (args.json && args.list) {
        Out(ReadFile(QString::fromLocal8Bit(Env("FAKE_CONTENTS_LISTING"))));
        return 0;
    }
    if (args.json && args.info) {
        Out(ReadFile(QString::fromLocal8Bit(Env("FAKE_CONTENTS_INFO"))));
        return 0;
    }
    // Reached by a run that is neither a JSON listing nor JSON information. What remains must be
    // an extraction with a list file, so a plain -v without --json also ends here with 3.
    if (!args.extract || args.entriesFrom.isEmpty()) {
        Out("<1>fake_contents_tool: unsupported command line\n");
        return 3;
    }

    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    // The extraction takes its entries from the same document that -v prints, so a test's listing
    // and its extraction agree. A document that is not JSON gives no entries, and each listed path
    // then counts as missing.
    const QJsonArray entries = QJsonDocument::fromJson(ReadFile(QString::fromLocal8Bit(Env("FAKE_CONTENTS_LISTING"))))
                                   .object()
                                   .value(QStringLiteral("entries"))
                                   .toArray();
    QHash<QString, qint64> sizes;
    QHash<QString, QList<int>> indexes; // per path, in listing order
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString path = entries[i].toObject().value(QStringLiteral("path")).toString();
        // insert() replaces, so for a repeated path the size of its last entry stays, which is
        // also the entry the outcome lines name as written.
        sizes.insert(path, entries[i].toObject().value(QStringLiteral("size")).toInteger());
        indexes[path].append(int(i));
    }
    QHash<QString, QString> failing;
    // The reason is everything behind the first '=': "a=b=c" makes path "a" fail with "b=c".
    for (const QString &item : QString::fromUtf8(Env("FAKE_CONTENTS_FAIL")).split(u';', Qt::SkipEmptyParts))
        failing.insert(item.section(u'=', 0, 0), item.section(u'=', 1));
    const bool noBytes = !Env("FAKE_CONTENTS_NO_BYTES").isEmpty();
    auto outcome = [&](const char *word, const QString &path, const QString &file, const QString &reason) {
        QJsonObject object{{QStringLiteral("outcome"), QLatin1String(word)}};
        const QList<int> found = indexes.value(path);
        // With a path at positions 2 and 5 of the listing, "duplicate" names entry 2 and the other
        // words name entry 5. A path that is not in the listing gets no "entry" field at all.
        int entry = found.isEmpty() ? -1 : found.last();
        if (QLatin1String(word) == QLatin1String("duplicate"))
            entry = found.first();
        if (entry >= 0)
            object.insert(QStringLiteral("entry"), entry);
        object.insert(QStringLiteral("path"), path);
        if (!file.isEmpty())
            object.insert(QStringLiteral("file"), file);
        if (!reason.isEmpty())
            object.insert(QStringLiteral("reason"), reason);
        Out("<o>" + QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
    };
    QStringList chosen, missing;
    for (QByteArray line : list.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // The trimmed copy only serves to skip blank lines, including the empty piece behind the
        // final newline. The path itself keeps its spaces and has to match the listing exactly.
        if (line.trimmed().isEmpty())
            continue;
        const QString path = QString::fromUtf8(line);
        (sizes.contains(path) ? chosen : missing).append(path);
    }
    // Covers the paths found in the listing only; missing ones count neither in the bytes nor in
    // the files.
    qint64 totalBytes = 0;
    for (const QString &path : chosen)
        totalBytes += sizes.value(path);
    const QString source = QString::fromLocal8Bit(Env("FAKE_CONTENTS_SOURCE"));
    // An unset variable converts to 0, which turns the pacing off.
    const qint64 rate = Env("FAKE_CONTENTS_RATE").toLongLong();
    qint64 doneBytes = 0, doneFiles = 0;
    QElapsedTimer clock, sinceProgress;
    clock.start();
    sinceProgress.start();
    // Unforced lines come at most every 100 ms. The first and the last are forced, so even a very
    // quick run reports its totals at the start and its end state.
    auto progress = [&](bool force) {
        if (!args.progress || (!force && sinceProgress.elapsed() < 100))
            return;
        Out(QStringLiteral("<p>%1 %2 %3 %4\n")
                .arg(noBytes ? 0 : doneBytes)
                .arg(noBytes ? 0 : totalBytes)
                .arg(doneFiles)
                .arg(chosen.size())
                .toUtf8());
        sinceProgress.restart();
    };
    progress(true);
    int failed = 0;
    for (const QString &path : chosen) {
        QString relative = path;
        relative.replace(u'\\', u'/');
        // "{app}/plugins/a.dll" becomes "a.dll", so stripped entries of one name meet in the same
        // target.
        if (args.strip)
            relative = relative.section(u'/', -1);
        const QString target = args.destination + u'/' + relative;
        if (indexes.value(path).size() > 1)
            outcome("duplicate", path, QString(), QString());
        if (failing.contains(path)) {
            Out("<1>failed: " + path.toUtf8() + ": " + failing.value(path).toUtf8() + '\n');
            outcome("failed", path, QString(), failing.value(path));
            ++failed;
            // Failed and kept entries count with their full listed size, so the final progress
            // line still reaches the totals.
            doneBytes += sizes.value(path);
            ++doneFiles;
            continue;
        }
        // Has to be asked before the file is opened, because opening creates it; the answer later
        // picks "replaced" or "extracted".
        const bool existed = QFile::exists(target);
        if (existed && !args.overwrite) {
            Out("<0>kept, a file of this name exists: " + relative.toUtf8() + '\n');
            outcome("kept", path, relative, QString());
            doneBytes += sizes.value(path);
            ++doneFiles;
            continue;
        }
        QDir().mkpath(QFileInfo(target).path());
        QByteArray bytes;
        if (!source.isEmpty()) {
            QString sourcePath = path;
            sourcePath.replace(u'\\', u'/');
            bytes = ReadFile(source + u'/' + sourcePath);
        } else {
            bytes.fill('x', sizes.value(path));
        }
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly)) {
            Out("<1>cannot write " + relative.toUtf8() + '\n');
            ++failed;
            continue;
        }
        // A file without bytes skips the loop: it is created and reported, but sees no stop check
        // and no pacing.
        for (qsizetype at = 0; at < bytes.size();) {
            const qsizetype piece = qMin<qsizetype>(64 * 1024, bytes.size() - at);
            file.write(bytes.constData() + at, piece);
            at += piece;
            doneBytes += piece;
            if (rate > 0) {
                // The milliseconds since the start at which this many bytes may be done. At
                // 1000000 bytes a second the first 65536 bytes are due at 65 ms and the second
                // piece at 131 ms. Waiting in steps of 5 ms lets a signal end the pause early.
                const qint64 due = doneBytes * 1000 / rate;
                while (clock.elapsed() < due && !StopSignal)
                    QThread::msleep(5);
            }
            // Tested after each piece, before any further progress line. Files finished earlier
            // stay; only the one in hand is removed.
            if (StopSignal) {
                file.close();
                file.remove();
                Out(QStringLiteral("<1>Stopped by signal %1; partial files were removed.\n").arg(int(StopSignal)).toUtf8());
                return 128 + int(StopSignal);
            }
            progress(false);
        }
        file.close();
        ++doneFiles;
        Out("<0>extracted: <2>" + relative.toUtf8() + '\n');
        outcome(existed ? "replaced" : "extracted", path, relative, QString());
    }
    // Paths that named nothing are reported after all the files, and they alone are enough to make
    // the exit code 2. Kept files do not change it.
    for (const QString &path : missing) {
        Out("<1>No entry named " + path.toUtf8() + '\n');
        outcome("failed", path, QString(), QStringLiteral("no entry has this path"));
    }
    progress(true);
    return missing.isEmpty() && failed == 0 ? 0 : 2;
}
