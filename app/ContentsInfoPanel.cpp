/*
 * Fills two text pages, entry and setup, with ready-made HTML and decides when the entry page
 * comes to the front.
 */
#include "app/ContentsInfoPanel.h"

#include "contents/ContentsDetails.h"
#include "i18n/Translate.h"

#include <QTextBrowser>

TContentsInfoPanel::TContentsInfoPanel(QWidget *parent)
    : QTabWidget(parent)
{
    setObjectName(QStringLiteral("tabDetails"));
    tbEntry = new QTextBrowser(this);
    tbEntry->setObjectName(QStringLiteral("tbEntry"));
    tbSetup = new QTextBrowser(this);
    tbSetup->setObjectName(QStringLiteral("tbSetup"));
    tbSetup->setOpenExternalLinks(false);
    // Long values without blanks (checksums, paths) still wrap.
    for (QTextBrowser *browser : {tbEntry, tbSetup})
        browser->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    addTab(tbEntry, _("Entry"));
    addTab(tbSetup, _("Setup"));
}

void TContentsInfoPanel::ShowEntry(const TContentsTree &tree, const std::vector<TContentsEntry> &entries, int node)
{
    const QString html = EntryDetailsHtml(tree, entries, node);
    // With nothing to describe, the page is emptied but not brought forward, so losing the current
    // entry does not pull the user away from the setup page.
    if (html.isEmpty()) {
        tbEntry->clear();
        return;
    }
    tbEntry->setHtml(html);
    setCurrentWidget(tbEntry);
}

void TContentsInfoPanel::ShowSetup(const QString &setupFile, const TSetupSummary &setup,
                                   const TSetupInformation &information)
{
    // Leaves the page in front as it is, unlike ShowEntry.
    tbSetup->setHtml(SetupDetailsHtml(setupFile, setup, information));
}
