// What the Contents window's detail panel says about the current entry or
// folder and about the setup, as HTML tables of label and value. Labels never
// break inside a word; values wrap. Pure functions of the listing.
#pragma once

#include "contents/ContentsListing.h"
#include "contents/ContentsTree.h"

#include <QString>

#include <vector>

// Empty for the root (no current entry).
QString EntryDetailsHtml(const TContentsTree &tree, const std::vector<TContentsEntry> &entries, int node);
QString SetupDetailsHtml(const QString &setupFile, const TSetupSummary &setup, const TSetupInformation &information);
