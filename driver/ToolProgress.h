// The tool's progress lines ("<p>done_bytes total_bytes done_files
// total_files") and what the window makes of them.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

struct TToolProgress {
    qint64 DoneBytes = 0;
    qint64 TotalBytes = 0;
    qint64 DoneFiles = 0;
    qint64 TotalFiles = 0;
};

// True for a line of exactly that form (its line end removed); `progress`
// is left alone otherwise.
bool ParseProgressLine(QByteArrayView line, TToolProgress &progress);

// Seconds left at the rate so far; -1 while that cannot be told (too early,
// nothing done yet, or no total).
qint64 SecondsLeft(const TToolProgress &progress, qint64 elapsedMs);

// "m:ss", or "h:mm:ss" from an hour on.
QString DurationText(qint64 seconds);

// Per mille of the bytes done (of the files when there are no bytes), 0..1000.
int ProgressPerMille(const TToolProgress &progress);
