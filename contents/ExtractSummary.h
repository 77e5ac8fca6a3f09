// What the Contents window says when an extraction has ended: how many of
// the chosen files were written (with their real sizes), kept, left out or
// renamed, which failed and why, in a line and, where the line cannot name
// them all, a list below it. A pure function of the outcomes.
#pragma once

#include "contents/ContentsListing.h"
#include "contents/ExtractRun.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// How a run ended, as the window shows it.
struct TResultView {
    enum TTone { Success, Failure, Neutral };
    TTone Tone = Neutral;
    QString Text;
    QStringList Details; // one entry a line, shown below the line
    QString Folder;      // offered by "Open folder" when it exists
};

struct TExtractFacts {
    std::vector<int> Selected; // the chosen entries, external ones too
    QString Destination;
    TExtractRunResult Result;
};

// The size of a written file, -1 when it cannot be told (the listing's size
// is used then).
using TFileSize = std::function<qint64(const QString &file)>;

TResultView DescribeExtraction(const TExtractFacts &facts, const std::vector<TContentsEntry> &entries,
                               const TFileSize &fileSize);
