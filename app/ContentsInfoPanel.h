// The Contents window's detail panel: the current entry or folder on one
// page, the setup on the other (contents/ContentsDetails words them).
#pragma once

#include "contents/ContentsListing.h"
#include "contents/ContentsTree.h"

#include <QTabWidget>

class QTextBrowser;

class TContentsInfoPanel : public QTabWidget {
    Q_OBJECT
public:
    explicit TContentsInfoPanel(QWidget *parent = nullptr);

    // `node` 0: none; shows the entry page.
    void ShowEntry(const TContentsTree &tree, const std::vector<TContentsEntry> &entries, int node);
    void ShowSetup(const QString &setupFile, const TSetupSummary &setup, const TSetupInformation &information);

    QTextBrowser *tbEntry;
    QTextBrowser *tbSetup;
};
