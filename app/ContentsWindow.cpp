/*
 * Shows the entries of one installer in a tree and extracts, previews or drags them out, with one
 * tool job running at a time. A run puts its job into FJob and calls SetRunning; when the job
 * finishes, its result is taken, RunEnded returns the window to idle, and then the follow-up acts,
 * which may start the next run. Work on entries passes through WithPassword, which can put a
 * password check in between and keep the work in FAfterCheck meanwhile. The view works on proxy
 * indexes, so these are mapped to the model before a node is looked up. Previews and drags extract
 * into numbered folders below one temporary folder.
 */
#include "app/ContentsWindow.h"

#include "app/ContentsPreview.h"
#include "contents/EntryList.h"
#include "contents/PreviewText.h"
#include "dialogs/InputString.h"
#include "dialogs/MsgDialogs.h"
#include "dialogs/ShellDirDlg.h"
#include "i18n/Translate.h"
#include "util/NumberUtils.h"
#include "util/PathUtils.h"
#include "util/RawNames.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Bigger texts are opened with the desktop's program, not shown here.
constexpr qint64 MaxPreviewBytes = 32 * 1024 * 1024;

// Hands back the object it was given, in its own type, so that creating, naming and storing fit in
// one expression. It serves actions and the splitter as well as plain widgets.
template <typename Widget>
Widget *Named(Widget *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QString SizeText(qint64 bytes)
{
    return FormatSize(false, false, QChar(), bytes);
}

QString Bytes(qint64 bytes)
{
    return QString(_("%1 bytes")).arg(QLocale().toString(bytes));
}

QString YesNo(bool value)
{
    return value ? _("yes") : _("no");
}

// Green and red that read well on the palette's base, light or dark.
QColor ResultColor(bool ok, const QPalette &palette)
{
    // The theme is judged by the window colour alone: a lightness below 128 of 255 counts as dark
    // and gets the paler pair of colours.
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    if (ok)
        return dark ? QColor(0x6c, 0xd6, 0x7e) : QColor(0x1a, 0x7f, 0x37);
    return dark ? QColor(0xff, 0x7b, 0x72) : QColor(0xc0, 0x1c, 0x28);
}

// A table of label and value rows for the detail panel.
class THtmlTable {
public:
    // Label and value are escaped here, so callers pass plain text and must not pass markup. The
    // code tags are added after the escaping, otherwise they would show up as text.
    void Row(const QString &label, const QString &value, bool fixed = false)
    {
        QString shown = value.toHtmlEscaped();
        if (fixed)
            shown = QStringLiteral("<code>") + shown + QStringLiteral("</code>");
        // Both strings go into a single arg call. With two chained calls, a label containing "%2"
        // would be taken for the place of the value.
        FHtml += QStringLiteral("<tr><td style=\"padding-right:12px\"><b>%1</b></td><td>%2</td></tr>")
                     .arg(label.toHtmlEscaped(), shown);
    }
    void Heading(const QString &text)
    {
        FHtml += QStringLiteral("<tr><td colspan=\"2\" style=\"padding-top:8px\"><b><u>%1</u></b></td></tr>")
                     .arg(text.toHtmlEscaped());
    }
    QString Html() const { return QStringLiteral("<table cellspacing=\"2\">") + FHtml + QStringLiteral("</table>"); }

private:
    // The rows alone; Html adds the table tags around them, so it can be called at any point
    // without changing what is collected.
    QString FHtml;
};

// Turns a JSON value into display text. Arrays are handled by recursion, so [true, "x"] becomes
// "yes, x". A value that is no boolean, number, array or string, such as null, gives an empty
// text.
QString InfoValueText(const QJsonValue &value)
{
    if (value.isBool())
        return YesNo(value.toBool());
    if (value.isDouble())
        return QLocale::c().toString(value.toInteger());
    if (value.isArray()) {
        QStringList items;
        for (const QJsonValue &item : value.toArray())
            items << InfoValueText(item);
        return items.join(QStringLiteral(", "));
    }
    return value.toString();
}

QString ConditionText(const QStringList &list)
{
    return list.isEmpty() ? _("none (always)") : list.join(QStringLiteral(", "));
}

// The table is built once and holds untranslated texts, which N_ merely marks for the catalog; the
// translation happens at each lookup. A kind that is not in the table is shown under its own name.
QString EmbeddedKindText(const QString &kind)
{
    static const QHash<QString, const char *> kinds{
        {QStringLiteral("script"), N_("the installer's script, rebuilt from its headers")},
        {QStringLiteral("license"), N_("license text")},
        {QStringLiteral("infobefore"), N_("information shown before installing")},
        {QStringLiteral("infoafter"), N_("information shown after installing")},
        {QStringLiteral("compiledcode"), N_("compiled [Code]")},
        {QStringLiteral("codesummary"), N_("summary of the compiled [Code]")},
        {QStringLiteral("wizardimage"), N_("wizard image")},
        {QStringLiteral("dll"), N_("helper DLL of Setup")},
        {QStringLiteral("language"), N_("language file")},
    };
    const auto found = kinds.constFind(kind);
    return found == kinds.constEnd() ? kind : _(found.value());
}

} // namespace

// ---- Creation -----------------------------------------------------------------------

TContentsWindow::TContentsWindow(const QString &setupFile, const QString &tool, TShellDirDialog *dirDialog,
                                 QWidget *parent)
    : QWidget(parent, Qt::Window)
    , SetupFile(setupFile)
    , UnpProg(tool)
    , FDirDialog(dirDialog)
{
    setObjectName(QStringLiteral("ContentsWindow"));
    setWindowTitle(QString(_("%1 – Contents")).arg(ShownName(QFileInfo(setupFile).fileName())));
    setWindowIcon(QIcon(QStringLiteral(":/icons/crateview.svg")));
    CreateComponents();
    resize(980, 640);
    // The first listing starts from the event loop. The creator can thus finish setting up the
    // window, for instance connect to RunFinished, before a run begins or fails to start.
    QTimer::singleShot(0, this, &TContentsWindow::Reload);
}

TContentsWindow::~TContentsWindow()
{
    // The job goes first (it ends the tool), then the private folder.
    FJob.reset();
}

QString TContentsWindow::DefaultDestination(const QString &setupFile)
{
    return DelExt(setupFile);
}

// Builds the widgets, then the actions and timers, then the connections. UpdateActions comes last
// because it touches the model, the buttons and the actions, which must exist by then.
void TContentsWindow::CreateComponents()
{
    auto makeButton = [this](QWidget *parent, const char *name, const QString &icon, const QString &text) {
        auto *button = Named(new QPushButton(text, parent), name);
        button->setIcon(QIcon(QStringLiteral(":/icons/") + icon + QStringLiteral(".svg")));
        button->setAutoDefault(false);
        return button;
    };

    pnTools = Named(new QWidget(this), "pnTools");
    bbExtractSelected = makeButton(pnTools, "bbExtractSelected", QStringLiteral("extract"), _("Extract selected..."));
    bbExtractAll = makeButton(pnTools, "bbExtractAll", QStringLiteral("start"), _("Extract all..."));
    cxStrip = Named(new QCheckBox(_("Without paths"), pnTools), "cxStrip");
    cxOverwrite = Named(new QCheckBox(_("Overwrite files"), pnTools), "cxOverwrite");
    bbReload = makeButton(pnTools, "bbReload", QStringLiteral("file-list"), _("Reload"));
    bbReload->setToolTip(_("Read the installer again (F5)"));
    auto *laFilter = Named(new QLabel(_("&Filter:"), pnTools), "laFilter");
    edFilter = Named(new QLineEdit(pnTools), "edFilter");
    edFilter->setPlaceholderText(_("name, component, task or language"));
    edFilter->setClearButtonEnabled(true);
    edFilter->setMinimumWidth(220);
    laFilter->setBuddy(edFilter);
    auto *tools = new QHBoxLayout(pnTools);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->addWidget(bbExtractSelected);
    tools->addWidget(bbExtractAll);
    tools->addWidget(cxStrip);
    tools->addWidget(cxOverwrite);
    tools->addWidget(bbReload);
    bbMainWindow = makeButton(pnTools, "bbMainWindow", QStringLiteral("setup-info"), _("Main window"));
    bbMainWindow->setToolTip(_("Open Crateview's main window on this setup file"));
    // Stays hidden until SetMainWindowHandler supplies something for it to do.
    bbMainWindow->hide();
    tools->addWidget(bbMainWindow);
    tools->addStretch(1);
    tools->addWidget(laFilter);
    tools->addWidget(edFilter);

    Model = new TContentsModel(this);
    Proxy = new TContentsProxyModel(this);
    Proxy->setSourceModel(Model);
    tvContents = Named(new TContentsView(this), "tvContents");
    // The view gets its selection model here. The connections to selectionModel() further down
    // rely on that, and a later setModel would leave them on the old selection model.
    tvContents->setModel(Proxy);
    tvContents->sortByColumn(TContentsModel::colName, Qt::AscendingOrder);
    QHeaderView *header = tvContents->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // One width per column, in the order of TColumn. The loop below reads colCount values, so a
    // new column needs a width here too.
    const int widths[] = {300, 80, 120, 120, 90, 90};
    for (int column = 0; column < TContentsModel::colCount; ++column)
        header->resizeSection(column, widths[column]);
    tvContents->setContextMenuPolicy(Qt::ActionsContextMenu);

    tabDetails = Named(new QTabWidget(this), "tabDetails");
    tbEntry = Named(new QTextBrowser(tabDetails), "tbEntry");
    tbSetup = Named(new QTextBrowser(tabDetails), "tbSetup");
    tbSetup->setOpenExternalLinks(false);
    tabDetails->addTab(tbEntry, _("Entry"));
    tabDetails->addTab(tbSetup, _("Setup"));
    auto *splitter = Named(new QSplitter(Qt::Horizontal, this), "spContents");
    splitter->addWidget(tvContents);
    splitter->addWidget(tabDetails);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({680, 300});

    pnProgress = Named(new QWidget(this), "pnProgress");
    pbProgress = Named(new QProgressBar(pnProgress), "pbProgress");
    // Thousandths, matching the value ShowProgress sets. SetRunning changes the range to 0..0
    // while a listing runs, which Qt draws as a busy bar.
    pbProgress->setRange(0, 1000);
    pbProgress->setTextVisible(true);
    laProgress = Named(new QLabel(pnProgress), "laProgress");
    bbStop = makeButton(pnProgress, "bbStop", QStringLiteral("quit"), _("Stop"));
    bbStop->setToolTip(_("Stop the unpack tool (Esc)"));
    auto *progress = new QHBoxLayout(pnProgress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(pbProgress, 2);
    progress->addWidget(laProgress, 3);
    progress->addWidget(bbStop);
    pnProgress->hide();

    pnResult = Named(new QWidget(this), "pnResult");
    laResult = Named(new QLabel(pnResult), "laResult");
    laResult->setWordWrap(true);
    laResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bbOpenFolder = makeButton(pnResult, "bbOpenFolder", QStringLiteral("select-dir"), _("Open folder"));
    auto *result = new QHBoxLayout(pnResult);
    result->setContentsMargins(0, 0, 0, 0);
    result->addWidget(laResult, 1);
    result->addWidget(bbOpenFolder);
    pnResult->hide();

    laStatus = Named(new QLabel(this), "laStatus");

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnTools);
    layout->addWidget(splitter, 1);
    layout->addWidget(pnProgress);
    layout->addWidget(pnResult);
    layout->addWidget(laStatus);

    // The action is added to the window itself, because a shortcut works only when its action
    // belongs to a widget. An empty key sequence leaves the action without a shortcut.
    auto action = [this](const char *name, const QString &text, const QKeySequence &keys) {
        auto *act = Named(new QAction(text, this), name);
        act->setShortcut(keys);
        act->setShortcutContext(Qt::WindowShortcut);
        addAction(act);
        return act;
    };
    actPreview = action("actPreview", _("Preview"), QKeySequence());
    actOpenWith = action("actOpenWith", _("Open with the default application"), QKeySequence());
    actExtractSelected = action("actExtractSelected", _("Extract selected..."), QKeySequence(Qt::CTRL | Qt::Key_E));
    actExtractAll = action("actExtractAll", _("Extract all..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    actStop = action("actStop", _("Stop"), QKeySequence(Qt::Key_Escape));
    actReload = action("actReload", _("Reload"), QKeySequence(Qt::Key_F5));
    actFilter = action("actFilter", _("Filter"), QKeySequence(Qt::CTRL | Qt::Key_F));
    // The view shows its own actions as its context menu, as set above. Being the same objects as
    // the window's, they follow the enabling in UpdateActions.
    tvContents->addActions({actPreview, actOpenWith, actExtractSelected, actExtractAll});

    // Each change of the text restarts this timer, so a quickly typed word is filtered once, 120
    // ms after its last letter, and not letter by letter.
    FFilterTimer = new QTimer(this);
    FFilterTimer->setSingleShot(true);
    FFilterTimer->setInterval(120);
    FStatusTimer = new QTimer(this);
    FStatusTimer->setSingleShot(true);
    // An interval of 0 fires on the next pass of the event loop. Several selection changes in a
    // row then lead to one count of the selection in UpdateStatus.
    FStatusTimer->setInterval(0);

    connect(bbExtractSelected, &QPushButton::clicked, this, &TContentsWindow::ExtractSelectedClick);
    connect(bbExtractAll, &QPushButton::clicked, this, &TContentsWindow::ExtractAll);
    connect(bbReload, &QPushButton::clicked, this, &TContentsWindow::Reload);
    connect(bbStop, &QPushButton::clicked, this, &TContentsWindow::StopClick);
    connect(bbOpenFolder, &QPushButton::clicked, this, &TContentsWindow::OpenFolderClick);
    connect(actExtractSelected, &QAction::triggered, this, &TContentsWindow::ExtractSelectedClick);
    connect(actExtractAll, &QAction::triggered, this, &TContentsWindow::ExtractAll);
    connect(actStop, &QAction::triggered, this, &TContentsWindow::StopClick);
    connect(actReload, &QAction::triggered, this, &TContentsWindow::Reload);
    connect(actFilter, &QAction::triggered, this, [this] {
        edFilter->setFocus();
        edFilter->selectAll();
    });
    connect(actPreview, &QAction::triggered, this, [this] { PreviewIndex(tvContents->currentIndex()); });
    connect(actOpenWith, &QAction::triggered, this, &TContentsWindow::OpenWithCurrent);
    connect(edFilter, &QLineEdit::textChanged, this, &TContentsWindow::FilterChanged);
    connect(FFilterTimer, &QTimer::timeout, this, &TContentsWindow::ApplyFilter);
    connect(FStatusTimer, &QTimer::timeout, this, &TContentsWindow::UpdateStatus);
    connect(tvContents, &TContentsView::PreviewRequested, this, &TContentsWindow::PreviewIndex);
    connect(tvContents, &TContentsView::DragRequested, this, &TContentsWindow::DragSelection);
    connect(tvContents, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // A folder opens or closes by itself on a double-click.
        if (!Model->Tree().IsFolder(Model->NodeOf(Proxy->mapToSource(index))))
            PreviewIndex(index);
    });
    // Goes through the timer and not straight to UpdateStatus, which collects the selected entries
    // anew each time.
    connect(tvContents->selectionModel(), &QItemSelectionModel::selectionChanged, FStatusTimer,
            qOverload<>(&QTimer::start));
    connect(tvContents->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TContentsWindow::UpdateEntryDetails);
    // Lets eventFilter see the field's keys before the field does, for Down, Enter and Escape.
    edFilter->installEventFilter(this);
    UpdateActions();
}

// ---- Listing ---------------------------------------------------------------------------

void TContentsWindow::SetMainWindowHandler(std::function<void()> handler)
{
    // Drops the handler set before, so that a second call replaces it; otherwise one click would
    // run both.
    disconnect(bbMainWindow, &QPushButton::clicked, nullptr, nullptr);
    connect(bbMainWindow, &QPushButton::clicked, this, std::move(handler));
    bbMainWindow->show();
}

// Reads the installer again with the password already known. Does nothing during a run, since a
// new job would take the place of the one in FJob.
void TContentsWindow::Reload()
{
    if (IsRunning())
        return;
    StartListing(false);
}

// Starts the tool on the setup file. With checkOnly the run serves to test FPassword: ListingDone
// leaves the tree alone and goes on with FAfterCheck.
void TContentsWindow::StartListing(bool checkOnly)
{
    auto *job = new TListJob(UnpProg, SetupFile, FPassword, !checkOnly);
    FJob.reset(job);
    connect(job, &TToolJob::Finished, this, [this, checkOnly] { ListingDone(checkOnly); });
    SetRunning(checkOnly ? TRun::Check : TRun::List,
               checkOnly ? _("Checking the password...") : _("Reading the installer..."));
    // A job that fails to start is wound up here, as ListingDone will not do it. The error is
    // copied before RunEnded gives the job away.
    if (!job->Start()) {
        const QString error = job->StartError();
        RunEnded();
        ShowResult(false, error);
    }
}

void TContentsWindow::ListingDone(bool checkOnly)
{
    // The cast holds because only StartListing connects a job to this method, and it puts a
    // TListJob into FJob.
    auto *job = static_cast<TListJob *>(FJob.get());
    TContentsListing listing = job->TakeListing();
    // Freed once the tree is painted, not before.
    std::shared_ptr<const QJsonDocument> document = std::move(listing.Document);
    QTimer::singleShot(0, this, [document] {});
    const bool stopped = job->WasStopped();
    if (!checkOnly)
        FInformation = job->Information();
    // Everything needed from the job has been taken by now. RunEnded must come before any new run:
    // it releases the job from FJob, whereas the reset in StartListing would delete it in the
    // middle of its own signal.
    RunEnded();
    const std::optional<TToolError> error = listing.Error;
    // Asks and lists again until the password is accepted or the user cancels. The retry keeps the
    // same checkOnly, and FAfterCheck is left in place, so the waiting action survives a mistyped
    // password.
    if (error && (error->Kind == QLatin1String("passwordNeeded") || error->Kind == QLatin1String("wrongPassword"))) {
        if (AskPassword(error->Kind == QLatin1String("wrongPassword"))) {
            StartListing(checkOnly);
            return;
        }
        // Cancelled: the waiting action is dropped, or a later successful check would run it
        // unexpectedly.
        FAfterCheck = nullptr;
        ShowResult(false, error->Message.isEmpty() ? _("This installer needs a password.") : error->Message);
        return;
    }
    if (checkOnly) {
        // The password is right: what waited for it runs now.
        std::function<void()> after = std::move(FAfterCheck);
        // Cleared before the action is called, as the action may start a run of its own. A
        // moved-from std::function is not guaranteed to be empty, hence the explicit reset.
        FAfterCheck = nullptr;
        if (listing.Problem.isEmpty() && !error && !stopped) {
            if (after)
                after();
        } else {
            ShowResult(false, stopped ? _("Stopped.") : error ? error->Message : listing.Problem);
        }
        return;
    }
    // The model is not touched, so after a stopped reload the tree still shows the earlier
    // listing.
    if (stopped) {
        ShowResult(false, _("Stopped; the listing is not complete."));
        return;
    }
    // A listing that failed empties the tree. A tool error takes precedence over the listing's own
    // problem text, and a file that is no installer gets a plainer message than other errors.
    if (!listing.Problem.isEmpty() || error) {
        Model->Clear();
        QString text = listing.Problem;
        if (error && error->Kind == QLatin1String("notInstaller"))
            text = QString(_("%1 is not an Inno Setup installer.")).arg(ShownName(QFileInfo(SetupFile).fileName()));
        else if (error)
            text = QString(_("The unpack tool cannot read this installer (%1): %2")).arg(error->Kind, error->Message);
        ShowResult(false, text);
        UpdateSetupDetails();
        UpdateStatus();
        UpdateActions();
        return;
    }
    ClearResult();
    Model->SetListing(std::move(listing));
    // The destination folders open; the rest waits for the user.
    for (int row = 0; row < Proxy->rowCount(); ++row)
        tvContents->expand(Proxy->index(row, 0));
    // Trouble with the setup information alone does not reject the listing; the tree is shown with
    // the message below it.
    if (!FInformation.Problem.isEmpty())
        ShowResult(false, FInformation.Problem);
    // Picks up text typed while the listing was read. If the proxy already filters by that text,
    // ApplyFilter returns without doing anything.
    if (!edFilter->text().isEmpty())
        ApplyFilter();
    UpdateSetupDetails();
    UpdateEntryDetails();
    UpdateStatus();
    UpdateActions();
    // Comes after UpdateEntryDetails, which brings the Entry tab to the front when an entry is
    // current. A fresh listing is meant to open on the Setup tab.
    tabDetails->setCurrentWidget(tbSetup);
}

// On cancel the stored password is forgotten as well, so the next action on an encrypted entry
// asks again and does not reuse a rejected one.
bool TContentsWindow::AskPassword(bool wrong)
{
    QString text;
    const QString prompt = wrong ? _("The password is wrong. Password of this installer:")
                                 : _("This installer needs a password. Password:");
    const bool ok = ShowInputStringDialog(CenterPos, windowTitle(), prompt, text, true);
    if (ok)
        FPassword = text;
    else
        FPassword.reset();
    return ok;
}

// True when the installer wants a password, none is known yet and at least one of the given
// entries is encrypted. Extracting two plain entries from a protected installer therefore asks
// nothing. The numbers must be valid indexes into Entries().
bool TContentsWindow::NeedsPassword(const std::vector<int> &entries) const
{
    if (FPassword || !Model->Listing().Setup.PasswordNeeded)
        return false;
    for (const int index : entries)
        if (Model->Entries()[size_t(index)].Encrypted)
            return true;
    return false;
}

// Runs the action at once if no password is missing. Otherwise it asks, and the action waits in
// FAfterCheck until a check run has accepted the password; on cancel it never runs. Since it may
// run long after the caller has returned, it must capture its data by value.
void TContentsWindow::WithPassword(const std::vector<int> &entries, std::function<void()> action)
{
    if (!NeedsPassword(entries)) {
        action();
        return;
    }
    if (!AskPassword(false))
        return;
    FAfterCheck = std::move(action);
    StartListing(true);
}

// ---- Extraction ------------------------------------------------------------------------

std::vector<int> TContentsWindow::SelectedNodes() const
{
    // selectedRows gives one index per selected row, whereas selectedIndexes would give one per
    // column and so repeat each node.
    std::vector<int> nodes;
    for (const QModelIndex &index : tvContents->selectionModel()->selectedRows())
        nodes.push_back(Model->NodeOf(Proxy->mapToSource(index)));
    return nodes;
}

std::vector<int> TContentsWindow::SelectedEntries() const
{
    // The proxy's flags go along so that the filter is taken into account; an empty vector stands
    // for no filter.
    return EntriesOfNodes(Model->Tree(), SelectedNodes(), Proxy->Shown());
}

void TContentsWindow::ExtractSelectedClick()
{
    if (IsRunning())
        return;
    const std::vector<int> entries = SelectedEntries();
    // With nothing to extract, the user is told so before a destination is asked for.
    if (entries.empty()) {
        ShowResult(false, _("Nothing is selected."));
        return;
    }
    Extract(entries);
}

void TContentsWindow::ExtractAll()
{
    if (IsRunning() || Model->Entries().empty())
        return;
    // Takes the numbers 0 to n - 1 straight from the listing. The filter plays no part here, so
    // entries it hides are extracted too.
    std::vector<int> entries(Model->Entries().size());
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i] = int(i);
    Extract(entries);
}

// Offers the folder chosen last, or the default one for this setup file. Without a directory
// dialog that folder is taken unasked. Returns false, with `folder` unchanged, when the user
// cancels.
bool TContentsWindow::ChooseDestination(QString &folder)
{
    const QString start = FDestination.isEmpty() ? DefaultDestination(SetupFile) : FDestination;
    if (!FDirDialog) {
        folder = start;
        return true;
    }
    // The dialog shows only folders that exist; one made for it alone goes
    // again when another is chosen.
    const bool made = !QFileInfo(start).isDir() && QDir().mkpath(start);
    QString chosen = start;
    const bool ok = FDirDialog->Execute(_("Extract to directory"), true, true, false, QDir::homePath(), chosen);
    chosen = QDir::cleanPath(chosen);
    // Both paths are compared in their clean form, so "/a/b/" and "/a/b" count as the same choice.
    // rmdir removes only an empty folder, so anything put there in the meantime stays.
    if (made && (!ok || chosen != QDir::cleanPath(start)))
        QDir().rmdir(start);
    if (!ok || chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

void TContentsWindow::Extract(const std::vector<int> &entries)
{
    QString folder;
    if (!ChooseDestination(folder))
        return;
    // Remembered even if the password question is cancelled afterwards; the next extraction then
    // starts from this folder.
    FDestination = folder;
    // Read now and captured by value, because a password check may lie between this point and the
    // extraction.
    const bool strip = cxStrip->isChecked();
    const bool overwrite = cxOverwrite->isChecked();
    WithPassword(entries, [this, entries, folder, strip, overwrite] {
        // Counts what the installer really stores, as a fallback for ExtractionDone if the tool
        // reports no progress. Entries of 100, 200 (external) and 300 bytes give 2 files and 400
        // bytes.
        int files = 0;
        qint64 bytes = 0;
        for (const int index : entries) {
            if (Model->Entries()[size_t(index)].External)
                continue;
            ++files;
            bytes += Model->Entries()[size_t(index)].Size;
        }
        StartExtraction(TRun::Extract, entries, folder, strip, overwrite,
                        [this, files, bytes](const TExtractResult &result, const QString &dest) {
                            ExtractionDone(result, dest, files, bytes);
                        });
    });
}

// The common start of extractions, previews and drags. `done` gets the result after the window is
// idle again, also when the tool cannot be started. If the entry list turns out empty, a message
// is shown and `done` is not called.
void TContentsWindow::StartExtraction(TRun kind, const std::vector<int> &entries, const QString &folder, bool strip,
                                      bool overwrite, TExtractDone done)
{
    const TEntryList list = MakeEntryList(Model->Entries(), entries);
    if (list.Count == 0) {
        ShowResult(false, list.External > 0 ? _("The chosen entries are not stored in the installer.")
                                            : _("Nothing to extract."));
        return;
    }
    TExtractRequest request;
    request.Tool = UnpProg;
    request.SetupFile = SetupFile;
    request.Destination = folder;
    request.StripPaths = strip;
    request.Overwrite = overwrite;
    request.EntryList = list.Bytes;
    request.Password = FPassword;
    // An empty prefix yields the temporary folder itself, so no numbered subfolder is made and the
    // destination stays free of the list file.
    request.ListFolder = PrivateFolder(QString());
    auto *job = new TExtractJob(request);
    FJob.reset(job);
    connect(job, &TExtractJob::Progress, this, &TContentsWindow::ShowProgress);
    // The result is copied before RunEnded gives the job up, and `done` comes last: it may start
    // another run or a drag, and both need the window idle.
    connect(job, &TToolJob::Finished, this, [this, job, folder, done] {
        const TExtractResult result = job->Result();
        RunEnded();
        done(result, folder);
    });
    QString what;
    switch (kind) {
    case TRun::Preview:
    case TRun::OpenWith:
        what = _("Extracting for the preview...");
        break;
    case TRun::Drag:
        what = _("Extracting for the drag...");
        break;
    default:
        what = QString(_("Extracting %1 files to %2...")).arg(list.Count).arg(QDir::toNativeSeparators(folder));
        break;
    }
    SetRunning(kind, what);
    // A failed start is reported through the same callback as a failed run. The callers find the
    // reason in StartError and need no second error path.
    if (!job->Start()) {
        const TExtractResult result = job->Result();
        RunEnded();
        done(result, folder);
        return;
    }
    // Has to follow SetRunning, which sets the label's text. The note lasts until the first
    // progress report replaces it.
    if (!list.Refused.isEmpty())
        laProgress->setText(laProgress->text() + u' '
                            + QString(_("(%1 names with line breaks left out)")).arg(list.Refused.size()));
}

// Reports how an extraction ended. The cases are tested from the most specific on: a tool that
// never started, then a stop by the user, then success, and what remains is a failure with an exit
// code or a crash.
void TContentsWindow::ExtractionDone(const TExtractResult &result, const QString &folder, int files, qint64 bytes)
{
    const QString where = QDir::toNativeSeparators(folder);
    if (!result.StartError.isEmpty()) {
        ShowResult(false, result.StartError);
    } else if (result.Stopped) {
        ShowResult(false, QString(_("Stopped. Files already complete stay in %1.")).arg(where), folder);
    } else if (result.Succeeded()) {
        // The tool's own last count is preferred; the figures worked out beforehand serve when it
        // sent no progress.
        const int done = result.HadProgress ? int(result.Last.DoneFiles) : files;
        const qint64 size = result.HadProgress ? result.Last.DoneBytes : bytes;
        ShowResult(true, QString(_("Extracted %1 files (%2) to %3.")).arg(done).arg(SizeText(size), where), folder);
    } else {
        QStringList reasons = result.Errors;
        // Without explicit errors, the last three output lines stand in. With 10 lines mid starts
        // at 7; with 2 lines the difference is -1 and the limit of 0 takes both.
        if (reasons.isEmpty())
            reasons = result.LastLines.mid(qMax<qsizetype>(0, result.LastLines.size() - 3));
        QString text = result.Crashed ? _("The unpack tool crashed.")
                                      : QString(_("Extraction failed (exit code %1).")).arg(result.ExitCode);
        if (!reasons.isEmpty())
            text += u' ' + reasons.mid(0, 5).join(QStringLiteral("; "));
        // The folder is passed on only if it exists, since the tool may have failed before
        // creating it.
        ShowResult(false, text, QFileInfo(folder).isDir() ? folder : QString());
    }
}

// ---- Preview and open with -----------------------------------------------------------

void TContentsWindow::PreviewIndex(const QModelIndex &proxyIndex)
{
    if (!proxyIndex.isValid() || IsRunning())
        return;
    const QModelIndex source = Proxy->mapToSource(proxyIndex);
    const int node = Model->NodeOf(source);
    if (Model->Tree().IsFolder(node)) {
        // The expanded state belongs to the index in column 0, while the given index may lie in
        // another column of the row.
        tvContents->setExpanded(proxyIndex.sibling(proxyIndex.row(), 0), !tvContents->isExpanded(proxyIndex.sibling(proxyIndex.row(), 0)));
        return;
    }
    const TContentsEntry *entry = Model->EntryOf(node);
    // A file goes to the desktop's program when its kind has no viewer here or when its size is
    // above the limit. Exactly 32 MiB is still shown in the viewer.
    const bool openWith = PreviewKindOf(entry->Path) == TPreviewKind::Other || entry->Size > MaxPreviewBytes;
    const std::vector<int> entries{Model->Tree().Nodes[size_t(node)].Entry};
    // The node number stays usable after the wait: a check run does not change the model, and
    // Reload is refused while a run goes on.
    WithPassword(entries, [this, entries, node, openWith] {
        const QString folder = PrivateFolder(openWith ? QStringLiteral("open") : QStringLiteral("preview"));
        // Stripped paths put the file directly into its new folder, where PreviewDone looks for a
        // single file. Overwriting is on so that no question can interrupt a preview.
        StartExtraction(openWith ? TRun::OpenWith : TRun::Preview, entries, folder, true, true,
                        [this, node, openWith](const TExtractResult &result, const QString &dest) {
                            PreviewDone(result, dest, node, openWith);
                        });
    });
}

// Hands the current entry to the desktop's program whatever its kind or size, unlike PreviewIndex,
// which decides by both. Folders are ignored.
void TContentsWindow::OpenWithCurrent()
{
    const QModelIndex current = tvContents->currentIndex();
    if (!current.isValid() || IsRunning())
        return;
    const int node = Model->NodeOf(Proxy->mapToSource(current));
    if (Model->Tree().IsFolder(node))
        return;
    const std::vector<int> entries{Model->Tree().Nodes[size_t(node)].Entry};
    WithPassword(entries, [this, entries, node] {
        // The folder is created inside the action, so a cancelled password question leaves none
        // behind.
        StartExtraction(TRun::OpenWith, entries, PrivateFolder(QStringLiteral("open")), true, true,
                        [this, node](const TExtractResult &result, const QString &dest) {
                            PreviewDone(result, dest, node, true);
                        });
    });
}

// Follows up an extraction made for a single entry. On failure the folder is removed here; for the
// desktop's program it is left in place; otherwise it passes to the viewer, which removes it when
// it closes.
void TContentsWindow::PreviewDone(const TExtractResult &result, const QString &folder, int node, bool openWith)
{
    const QString file = SingleExtractedFile(folder);
    if (!result.Succeeded() || file.isEmpty()) {
        QDir(folder).removeRecursively();
        if (result.Stopped)
            ShowResult(false, _("Stopped."));
        else
            ShowResult(false, QString(_("The entry could not be extracted: %1"))
                                  .arg(result.StartError.isEmpty() ? result.Errors.join(QStringLiteral("; "))
                                                                   : result.StartError));
        return;
    }
    const TContentsEntry *entry = Model->EntryOf(node);
    const QString name = Model->Tree().Nodes[size_t(node)].Name;
    if (openWith) {
        // The file stays in the private folder until the window closes.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
            ShowResult(false, QString(_("No application opens %1.")).arg(name));
        return;
    }
    auto *preview = new TContentsPreview(name, this);
    // Handed over before anything is read. The two failures below then need only delete the viewer
    // to be rid of the extracted file as well.
    preview->SetFolder(folder);
    if (PreviewKindOf(entry->Path) == TPreviewKind::Image) {
        QImageReader reader(file);
        const QString format = QString::fromLatin1(reader.format());
        const QImage image = reader.read();
        if (image.isNull()) {
            delete preview;
            ShowResult(false, QString(_("%1 is no image Crateview can show: %2")).arg(name, reader.errorString()));
            return;
        }
        preview->ShowImage(image, format);
    } else {
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly)) {
            delete preview;
            ShowResult(false, input.errorString());
            return;
        }
        const QByteArray bytes = input.readAll();
        // The whole file is looked at, and the installer's own kind, Unicode or ANSI, helps to
        // decide the encoding.
        const TTextEncoding encoding = DecideTextEncoding(bytes, Model->Listing().Setup.Unicode);
        preview->ShowText(DecodeText(bytes, encoding), TextEncodingName(encoding));
    }
    preview->show();
    preview->raise();
    preview->activateWindow();
}

// ---- Drag ------------------------------------------------------------------------------

void TContentsWindow::DragSelection()
{
    if (IsRunning())
        return;
    // Two lists come from the same nodes: `entries` tells the tool what to extract, and `paths`
    // names what the drop will offer, relative to the folder extracted to.
    const std::vector<int> nodes = TopMostNodes(Model->Tree(), SelectedNodes());
    const std::vector<int> entries = EntriesOfNodes(Model->Tree(), nodes, Proxy->Shown());
    if (entries.empty())
        return;
    const QStringList paths = DropPaths(Model->Tree(), Model->Entries(), nodes, Proxy->Shown());
    // The bytes of the entry list identify the selection. Dragging the same entries again finds
    // the folder filled before and starts at once, provided that folder still exists.
    const QByteArray key = MakeEntryList(Model->Entries(), entries).Bytes;
    const QString ready = FDragFolders.value(key);
    if (!ready.isEmpty() && QFileInfo(ready).isDir()) {
        StartDragOf(ready, paths);
        return;
    }
    WithPassword(entries, [this, entries, paths, key] {
        const QString folder = PrivateFolder(QStringLiteral("drag"));
        // Paths are kept this time, as StartDragOf looks for the dropped items at their relative
        // places below the folder.
        StartExtraction(TRun::Drag, entries, folder, false, true,
                        [this, paths, key](const TExtractResult &result, const QString &dest) {
                            if (!result.Succeeded()) {
                                // The zeros are never shown: this branch is left for failed or
                                // stopped runs, and ExtractionDone uses the counts only after a
                                // success.
                                ExtractionDone(result, dest, 0, 0);
                                return;
                            }
                            // Recorded before the button is checked, so that the second drag the
                            // message asks for finds the files ready.
                            FDragFolders.insert(key, dest);
                            // The button may be up by now: a drag would drop
                            // wherever the pointer is.
                            if (QGuiApplication::mouseButtons() & Qt::LeftButton)
                                StartDragOf(dest, paths);
                            else
                                ShowResult(true, _("Ready: drag the entries again to drop them."));
                        });
    });
}

// Offers the paths that exist below the folder and leaves out the others. Returns false without
// starting a drag if none exists, which an empty list of URLs would make pointless.
bool TContentsWindow::StartDragOf(const QString &folder, const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths) {
        const QString file = folder + u'/' + path;
        if (QFileInfo::exists(file))
            urls << QUrl::fromLocalFile(file);
    }
    if (urls.isEmpty())
        return false;
    auto *mime = new QMimeData;
    mime->setUrls(urls);
    auto *drag = new QDrag(tvContents);
    drag->setMimeData(mime);
    drag->setPixmap(style()->standardIcon(urls.size() > 1 ? QStyle::SP_DirIcon : QStyle::SP_FileIcon).pixmap(32));
    // Blocks until the drop or its cancellation. Copying is the only action offered: a move would
    // let the target take files out of a folder that FDragFolders may offer again. Qt deletes the
    // drag object and, with it, the data.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    return true;
}

// ---- Run state ---------------------------------------------------------------------------

QString TContentsWindow::PrivateFolder(const QString &prefix)
{
    // Created on first use, so a window that only lists makes no folder. The X characters are
    // replaced to form a unique name, and the whole tree is removed along with FTemp.
    if (!FTemp) {
        FTemp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/crateview-contents-XXXXXX"));
        FTemp->setAutoRemove(true);
    }
    if (prefix.isEmpty())
        return FTemp->path();
    // One counter serves all prefixes, which gives names such as preview-1, open-2 and drag-3 and
    // never the same folder twice. The place markers are filled before the temporary path is
    // joined on, so a "%" in that path does no harm.
    const QString folder = FTemp->path() + QStringLiteral("/%1-%2").arg(prefix).arg(++FCounter);
    QDir().mkpath(folder);
    return folder;
}

// Puts the window into its running state; RunEnded is the counterpart and has to follow each call,
// including when the job fails to start. The previous result is cleared so that it is not read as
// that of the new run.
void TContentsWindow::SetRunning(TRun kind, const QString &what)
{
    FRun = kind;
    ClearResult();
    pnProgress->show();
    const bool listing = kind == TRun::List || kind == TRun::Check;
    // No totals before the first progress line: a busy bar.
    pbProgress->setRange(0, listing ? 0 : 1000);
    pbProgress->setValue(0);
    laProgress->setText(what);
    // This window only: the main window stays as it is.
    setCursor(Qt::BusyCursor);
    UpdateActions();
}

void TContentsWindow::RunEnded()
{
    if (FJob) {
        // Cuts the job off from the window first, so that a late signal cannot reach it once the
        // next run has begun.
        FJob->disconnect(this);
        // Not inside its own signal: deleted once the event loop is back.
        FJob.release()->deleteLater();
    }
    FRun = TRun::None;
    pnProgress->hide();
    unsetCursor();
    UpdateActions();
    // Sent last, when FRun and the buttons already show the idle state, so that a receiver may
    // start something new. The result message is not set yet at this point; the callers do that
    // afterwards.
    Q_EMIT RunFinished();
}

void TContentsWindow::ShowProgress(const TToolProgress &progress, qint64 elapsedMs)
{
    pbProgress->setRange(0, 1000);
    pbProgress->setValue(ProgressPerMille(progress));
    QString text = QString(_("%1 of %2 files, %3 of %4"))
                       .arg(progress.DoneFiles)
                       .arg(progress.TotalFiles)
                       .arg(SizeText(progress.DoneBytes), SizeText(progress.TotalBytes));
    // A negative value means there is no estimate, and the text then ends after the sizes.
    const qint64 left = SecondsLeft(progress, elapsedMs);
    if (left >= 0)
        text += QStringLiteral(" – ") + QString(_("%1 left")).arg(DurationText(left));
    laProgress->setText(text);
}

// Only asks the job to stop. The window stays in its running state until Finished arrives, and the
// result is then marked as stopped.
void TContentsWindow::StopClick()
{
    if (FJob)
        FJob->Stop();
}

void TContentsWindow::ShowResult(bool ok, const QString &text, const QString &folder)
{
    FResultOk = ok;
    FResultFolder = folder;
    QPalette palette = laResult->palette();
    palette.setColor(QPalette::WindowText, ResultColor(ok, this->palette()));
    laResult->setPalette(palette);
    QFont font = laResult->font();
    font.setBold(true);
    laResult->setFont(font);
    laResult->setText(text);
    // The button appears only for a folder that exists now. Messages without a folder pass an
    // empty one and so hide a button left from an earlier result.
    bbOpenFolder->setVisible(!folder.isEmpty() && QFileInfo(folder).isDir());
    pnResult->show();
}

void TContentsWindow::ClearResult()
{
    pnResult->hide();
    laResult->clear();
    FResultFolder.clear();
}

void TContentsWindow::OpenFolderClick()
{
    if (!FResultFolder.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(FResultFolder));
}

void TContentsWindow::UpdateActions()
{
    const bool idle = !IsRunning();
    const bool any = !Model->Entries().empty();
    for (QWidget *w : {static_cast<QWidget *>(bbExtractSelected), static_cast<QWidget *>(bbExtractAll),
                       static_cast<QWidget *>(bbReload)})
        w->setEnabled(idle);
    // Narrows what the loop above has set: extracting also needs entries, while reloading does
    // not.
    bbExtractAll->setEnabled(idle && any);
    bbExtractSelected->setEnabled(idle && any);
    actExtractSelected->setEnabled(idle && any);
    actExtractAll->setEnabled(idle && any);
    actPreview->setEnabled(idle && any);
    actOpenWith->setEnabled(idle && any);
    // Stays available with an empty tree, so that a listing that failed can be tried again.
    actReload->setEnabled(idle);
    // A disabled action does not claim its shortcut. While idle, Escape therefore reaches the
    // filter field, where eventFilter clears the text.
    actStop->setEnabled(!idle);
    bbStop->setEnabled(!idle);
}

// ---- Filter, status and details ----------------------------------------------------------

void TContentsWindow::FilterChanged()
{
    FFilterTimer->start();
}

void TContentsWindow::ApplyFilter()
{
    // Also called directly from eventFilter and ListingDone, when the timer may still be pending;
    // stopping it saves a second pass.
    FFilterTimer->stop();
    const QString text = edFilter->text().trimmed();
    // An unchanged filter, such as "a" with a space added, must not go on, because the code below
    // would undo the folders the user has opened or closed.
    if (text == Proxy->FilterText())
        return;
    Proxy->SetFilterText(text);
    // Without a filter the tree returns to its look after loading, with just the top level open.
    // With one, everything is expanded so that matches deep down can be seen.
    if (text.isEmpty()) {
        tvContents->collapseAll();
        for (int row = 0; row < Proxy->rowCount(); ++row)
            tvContents->expand(Proxy->index(row, 0));
    } else {
        tvContents->expandAll();
    }
    UpdateStatus();
}

void TContentsWindow::UpdateStatus()
{
    // Node 0 is the root, and its totals cover the whole tree. They ignore the filter, whose own
    // figures are added separately when one is set.
    const TContentsNode &root = Model->Tree().Nodes[0];
    QString text = QString(_("%1 files, %2")).arg(QLocale().toString(root.Files), SizeText(root.Size));
    if (!Proxy->FilterText().isEmpty())
        text += QStringLiteral(" · ")
            + QString(_("%1 shown (%2)")).arg(QLocale().toString(Proxy->ShownFiles()), SizeText(Proxy->ShownBytes()));
    // Entries are counted and not rows, so a selected folder contributes the files found below it.
    const std::vector<int> selected = SelectedEntries();
    qint64 bytes = 0;
    for (const int index : selected)
        bytes += Model->Entries()[size_t(index)].Size;
    text += QStringLiteral(" · ")
        + QString(_("%1 selected (%2)")).arg(QLocale().toString(qint64(selected.size())), SizeText(bytes));
    laStatus->setText(text);
}

void TContentsWindow::UpdateEntryDetails()
{
    const int node = Model->NodeOf(Proxy->mapToSource(tvContents->currentIndex()));
    // Node 0 is what NodeOf gives for no index, so this is the case of no current row.
    if (node <= 0) {
        tbEntry->clear();
        return;
    }
    const TContentsTree &tree = Model->Tree();
    THtmlTable table;
    if (tree.IsFolder(node)) {
        table.Row(_("Folder"), tree.PathOf(node));
        table.Row(_("Files below"), QLocale().toString(tree.Nodes[size_t(node)].Files));
        table.Row(_("Size"), Bytes(tree.Nodes[size_t(node)].Size));
    } else {
        const TContentsEntry &e = *Model->EntryOf(node);
        table.Row(_("Path"), e.Path);
        // The stored bytes are shown in hexadecimal with spaces between them, such as "e4 62",
        // when the entry carries them besides its path.
        if (!e.PathBytes.isEmpty())
            table.Row(_("Stored name"), QString::fromLatin1(e.PathBytes.toHex(' ')), true);
        table.Row(_("Size"), Bytes(e.Size));
        table.Row(_("Modified"), e.HasTime() ? e.Time().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                  : _("unknown"));
        // An entry made from the headers shows its kind in place of the conditions for installing.
        if (!e.Embedded.isEmpty()) {
            table.Row(_("Made from the headers"), EmbeddedKindText(e.Embedded));
        } else {
            table.Heading(_("Conditions"));
            table.Row(_("Components"), ConditionText(e.Components));
            table.Row(_("Tasks"), ConditionText(e.Tasks));
            table.Row(_("Languages"), ConditionText(e.Languages));
            table.Row(_("Check"), e.Check.isEmpty() ? _("none") : e.Check, !e.Check.isEmpty());
            // An optional value: a known "no" still gets its row, and the row is missing only when
            // nothing is known.
            if (e.InstalledByDefault)
                table.Row(_("Installed by default"), YesNo(*e.InstalledByDefault));
        }
        table.Heading(_("Data"));
        if (!e.ChecksumAlgorithm.isEmpty())
            table.Row(_("Checksum"), e.ChecksumAlgorithm + QStringLiteral(": ") + e.ChecksumValue, true);
        if (e.Location >= 0)
            table.Row(_("Location"), QString::number(e.Location));
        // The number must also lie within the current list, so that the row never points at an
        // entry that does not exist.
        if (e.DuplicateOf >= 0 && size_t(e.DuplicateOf) < Model->Entries().size())
            table.Row(_("Duplicate of"), QStringLiteral("#%1").arg(e.DuplicateOf));
        table.Row(_("Encrypted"), YesNo(e.Encrypted));
        if (e.External)
            table.Row(_("External"), _("not stored in the installer"));
        if (!e.Flags.isEmpty())
            table.Row(_("Flags"), e.Flags.join(QStringLiteral(", ")));
    }
    tbEntry->setHtml(table.Html());
    tabDetails->setCurrentWidget(tbEntry);
}

void TContentsWindow::UpdateSetupDetails()
{
    const TSetupSummary &setup = Model->Listing().Setup;
    THtmlTable table;
    table.Heading(_("Installer"));
    table.Row(_("File"), ShownName(SetupFile));
    // Unknown values are left out and not shown as empty rows; for the size, negative means
    // unknown and 0 is still shown.
    if (setup.Size >= 0)
        table.Row(_("Size"), Bytes(setup.Size));
    if (!setup.DataId.isEmpty())
        table.Row(_("Setup data"), setup.DataId);
    if (!setup.CompilerVersions.isEmpty())
        table.Row(_("Inno Setup releases"), setup.CompilerVersions);
    table.Row(_("Text"), setup.Unicode ? _("Unicode") : _("ANSI (Windows-1252)"));
    if (!setup.Compression.isEmpty())
        table.Row(_("Compression"), setup.Solid ? QString(_("%1, solid")).arg(setup.Compression) : setup.Compression);
    // The tool's cipher names stay as they are; only "none" is a word.
    const QString encryption = setup.Encryption == QLatin1String("none") ? QString(_("none")) : setup.Encryption;
    table.Row(_("Encryption"), setup.Cipher.isEmpty() ? encryption : encryption + QStringLiteral(" (") + setup.Cipher + u')');
    table.Row(_("Password needed"), YesNo(setup.PasswordNeeded));
    if (!FInformation.Items.empty() || !FInformation.Languages.empty()) {
        table.Heading(_("Setup information"));
        for (const auto &[key, value] : FInformation.Items)
            table.Row(key, InfoValueText(value));
        for (const TSetupLanguage &language : FInformation.Languages) {
            // Built up from what is known: "en", "English" and 1033 give "en – English (1033)". A
            // missing language name or a negative number leaves out its part.
            QString text = language.Name;
            if (!language.LanguageName.isEmpty())
                text += QStringLiteral(" – ") + language.LanguageName;
            if (language.LanguageId >= 0)
                text += QStringLiteral(" (%1)").arg(language.LanguageId);
            table.Row(_("Language"), text);
        }
    }
    tbSetup->setHtml(table.Html());
}

// ---- Events ------------------------------------------------------------------------------

void TContentsWindow::closeEvent(QCloseEvent *event)
{
    // The tool is asked to end; the job waits for it when the window goes.
    if (FJob)
        FJob->Stop();
    // Closing is not held up by a running job; the destructor disposes of it.
    event->accept();
}

bool TContentsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edFilter && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Applies the text at once and does not wait for the timer, so that the row made
            // current below comes from the filtered tree.
            ApplyFilter();
            tvContents->setFocus();
            // A current row that is still valid is kept; the first row is taken only when there is
            // none.
            if (!tvContents->currentIndex().isValid() && Proxy->rowCount() > 0)
                tvContents->setCurrentIndex(Proxy->index(0, 0));
            return true;
        }
        // Escape clears the field only while idle and with text in it. During a run the key is
        // left alone, as it then means Stop.
        if (key->key() == Qt::Key_Escape && !IsRunning() && !edFilter->text().isEmpty()) {
            edFilter->clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
