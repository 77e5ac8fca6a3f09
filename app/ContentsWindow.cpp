#include "app/ContentsWindow.h"

#include "app/ContentsDrag.h"
#include "app/ContentsInfoPanel.h"
#include "app/ContentsJobTracker.h"
#include "app/ContentsPreview.h"
#include "app/ContentsQueries.h"
#include "app/DesktopOpen.h"
#include "app/UnpackMain.h"
#include "contents/EntryList.h"
#include "contents/PreviewText.h"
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
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Bigger texts are opened with the desktop's program, not shown here.
constexpr qint64 MaxPreviewBytes = 32 * 1024 * 1024;

// Fitted into the screen's work area when it is larger.
const QSize DesignedSize(1100, 680);
const QList<int> DesignedSplitter{760, 320};
// Size, Modified, Components, Tasks, Languages; the name takes what is left.
const QList<int> DesignedColumns{80, 125, 100, 75, 75};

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

qint64 WrittenSize(const QString &file)
{
    const QFileInfo info(file);
    return info.isFile() ? info.size() : -1;
}

} // namespace

// ---- Creation -----------------------------------------------------------------------

TContentsWindow::TContentsWindow(const QString &setupFile, const QString &tool, TShellDirDialog *dirDialog,
                                 QWidget *parent)
    : QWidget(parent, Qt::Window)
    , SetupFile(setupFile)
    , UnpProg(tool)
    , FDirDialog(dirDialog)
    , FDrag(std::make_unique<TContentsDrag>())
    , FOverwriteQuery(std::make_unique<TOverwriteDialogQuery>(this))
{
    setObjectName(QStringLiteral("ContentsWindow"));
    setWindowTitle(QString(_("%1 – Contents")).arg(ShownName(QFileInfo(setupFile).fileName())));
    setWindowIcon(QIcon(QStringLiteral(":/icons/crateview.svg")));
    CreateComponents();
    resize(DesignedSize);
    // The keyboard starts in the tree.
    tvContents->setFocus();
    QTimer::singleShot(0, this, &TContentsWindow::Reload);
}

TContentsWindow::~TContentsWindow()
{
    // The jobs go first (they end the tool), then the private folder.
    FExtractRun.reset();
    FJob.reset();
}

QString TContentsWindow::DefaultDestination(const QString &setupFile)
{
    return DelExt(setupFile);
}

void TContentsWindow::CreateComponents()
{
    auto makeButton = [](QWidget *parent, const char *name, const QString &icon, const QString &text) {
        auto *button = Named(new QPushButton(text, parent), name);
        button->setIcon(QIcon(QStringLiteral(":/icons/") + icon + QStringLiteral(".svg")));
        button->setAutoDefault(false);
        return button;
    };

    pnTools = Named(new QWidget(this), "pnTools");
    // The buttons sit in a tool bar, which puts what does not fit into its
    // overflow menu: the window fits a narrow screen and the filter stays.
    tbTools = Named(new QToolBar(pnTools), "tbTools");
    tbTools->setMovable(false);
    tbTools->setFloatable(false);
    bbExtractSelected = makeButton(tbTools, "bbExtractSelected", QStringLiteral("extract"), _("Extract selected..."));
    bbExtractAll = makeButton(tbTools, "bbExtractAll", QStringLiteral("start"), _("Extract all..."));
    cxStrip = Named(new QCheckBox(_("Without paths"), tbTools), "cxStrip");
    cxOverwrite = Named(new QCheckBox(_("Overwrite files"), tbTools), "cxOverwrite");
    cxOverwrite->setToolTip(_("Replace files that exist without asking"));
    bbReload = makeButton(tbTools, "bbReload", QStringLiteral("file-list"), _("Reload"));
    bbReload->setToolTip(_("Read the installer again (F5)"));
    for (QWidget *tool : std::initializer_list<QWidget *>{bbExtractSelected, bbExtractAll, cxStrip, cxOverwrite, bbReload}) {
        tbTools->addWidget(tool);
        if (tool == bbExtractAll || tool == cxOverwrite)
            tbTools->addSeparator();
    }
    auto *laFilter = Named(new QLabel(_("&Filter:"), pnTools), "laFilter");
    edFilter = Named(new QLineEdit(pnTools), "edFilter");
    edFilter->setPlaceholderText(_("name, component, task or language"));
    edFilter->setClearButtonEnabled(true);
    edFilter->setMinimumWidth(160);
    edFilter->setMaximumWidth(360);
    laFilter->setBuddy(edFilter);
    // Shown only where the window was opened without the main window.
    bbMainWindow = makeButton(pnTools, "bbMainWindow", QStringLiteral("setup-info"), _("Main window"));
    bbMainWindow->setToolTip(_("Open Crateview's main window on this setup file"));
    bbMainWindow->hide();
    loTools = new QHBoxLayout(pnTools);
    loTools->setContentsMargins(0, 0, 0, 0);
    loTools->addWidget(tbTools);
    loTools->addWidget(bbMainWindow);
    loTools->addStretch(1);
    loTools->addWidget(laFilter);
    loTools->addWidget(edFilter, 1);

    Model = new TContentsModel(this);
    Proxy = new TContentsProxyModel(this);
    Proxy->setSourceModel(Model);
    tvContents = Named(new TContentsView(this), "tvContents");
    tvContents->setModel(Proxy);
    tvContents->sortByColumn(TContentsModel::colName, Qt::AscendingOrder);
    for (int column = 1; column < TContentsModel::colCount; ++column)
        tvContents->header()->resizeSection(column, DesignedColumns[column - 1]);
    tvContents->setContextMenuPolicy(Qt::ActionsContextMenu);

    pnInfo = new TContentsInfoPanel(this);
    tabDetails = pnInfo;
    tbEntry = pnInfo->tbEntry;
    tbSetup = pnInfo->tbSetup;
    spContents = Named(new QSplitter(Qt::Horizontal, this), "spContents");
    spContents->addWidget(tvContents);
    spContents->addWidget(pnInfo);
    spContents->setStretchFactor(0, 3);
    spContents->setStretchFactor(1, 1);
    spContents->setChildrenCollapsible(false);
    spContents->setSizes(DesignedSplitter);

    JobTracker = new TContentsJobTracker(this);
    pnProgress = JobTracker->pnProgress;
    pbProgress = JobTracker->pbProgress;
    laProgress = JobTracker->laProgress;
    bbStop = JobTracker->bbStop;
    pnResult = JobTracker->pnResult;
    laResult = JobTracker->laResult;
    edResultDetails = JobTracker->edResultDetails;
    bbOpenFolder = JobTracker->bbOpenFolder;
    laNote = JobTracker->laNote;

    laStatus = Named(new QLabel(this), "laStatus");
    // A long status never widens the window.
    laStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnTools);
    layout->addWidget(spContents, 1);
    layout->addWidget(JobTracker);
    layout->addWidget(laStatus);

    auto action = [this](const char *name, const QString &text, const QKeySequence &keys) {
        auto *act = Named(new QAction(text, this), name);
        act->setShortcut(keys);
        act->setShortcutContext(Qt::WindowShortcut);
        addAction(act);
        return act;
    };
    actPreview = action("actPreview", _("Preview"), QKeySequence());
    actOpenWith = action("actOpenWith", _("Open with the default application"), QKeySequence());
    actOpenWithChoice = action("actOpenWithChoice", _("Open with..."), QKeySequence());
    actExtractSelected = action("actExtractSelected", _("Extract selected..."), QKeySequence(Qt::CTRL | Qt::Key_E));
    actExtractAll = action("actExtractAll", _("Extract all..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    actStop = action("actStop", _("Stop"), QKeySequence(Qt::Key_Escape));
    actReload = action("actReload", _("Reload"), QKeySequence(Qt::Key_F5));
    actFilter = action("actFilter", _("Filter"), QKeySequence(Qt::CTRL | Qt::Key_F));
    tvContents->addActions({actPreview, actOpenWith, actOpenWithChoice, actExtractSelected, actExtractAll});

    FFilterTimer = new QTimer(this);
    FFilterTimer->setSingleShot(true);
    FFilterTimer->setInterval(120);
    FStatusTimer = new QTimer(this);
    FStatusTimer->setSingleShot(true);
    FStatusTimer->setInterval(0);

    connect(bbExtractSelected, &QPushButton::clicked, this, &TContentsWindow::ExtractSelectedClick);
    connect(bbExtractAll, &QPushButton::clicked, this, &TContentsWindow::ExtractAll);
    connect(bbReload, &QPushButton::clicked, this, &TContentsWindow::Reload);
    connect(JobTracker, &TContentsJobTracker::StopClicked, this, &TContentsWindow::StopClick);
    connect(JobTracker, &TContentsJobTracker::OpenFolderClicked, this, &TContentsWindow::OpenFolderClick);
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
    connect(actOpenWithChoice, &QAction::triggered, this, &TContentsWindow::OpenWithChoiceCurrent);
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
    connect(tvContents->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TContentsWindow::SelectionChanged);
    connect(tvContents->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TContentsWindow::UpdateEntryDetails);
    edFilter->installEventFilter(this);
    setTabOrder(tvContents, pnInfo);
    UpdateActions();
}

// ---- Placement and settings --------------------------------------------------------------

void TContentsWindow::ApplySettings(const TContentsSettings &settings)
{
    FSettings = settings;
    resize(settings.Size.isValid() ? settings.Size : DesignedSize);
    spContents->setSizes(settings.Splitter.size() == 2 ? settings.Splitter : DesignedSplitter);
    const QList<int> &columns = settings.Columns.size() == DesignedColumns.size() ? settings.Columns : DesignedColumns;
    for (int column = 1; column < TContentsModel::colCount; ++column)
        tvContents->header()->resizeSection(column, qMax(columns[column - 1], 20));
    if (isVisible())
        FitIntoScreen();
}

TContentsSettings TContentsWindow::CurrentSettings() const
{
    TContentsSettings settings = FSettings;
    settings.Size = size();
    settings.Splitter = spContents->sizes();
    settings.Columns.clear();
    for (int column = 1; column < TContentsModel::colCount; ++column)
        settings.Columns << tvContents->header()->sectionSize(column);
    return settings;
}

void TContentsWindow::FitIntoScreen()
{
    // Before the frame is known the client area stands for it; the fit is
    // done again once the window is framed.
    const QRect frame = frameGeometry();
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect fitted = FitIntoWorkArea(frame, screen->availableGeometry());
    if (fitted == frame)
        return;
    const QSize frameSize = frame.size() - size();
    move(fitted.topLeft());
    resize(fitted.size() - frameSize);
}

void TContentsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (FFitted)
        return;
    FFitted = true;
    FitIntoScreen();
    // Once the window manager has framed it.
    QTimer::singleShot(0, this, &TContentsWindow::FitIntoScreen);
}

// ---- Listing ---------------------------------------------------------------------------

void TContentsWindow::SetMainWindowHandler(std::function<void()> handler)
{
    disconnect(bbMainWindow, &QPushButton::clicked, nullptr, nullptr);
    connect(bbMainWindow, &QPushButton::clicked, this, std::move(handler));
    bbMainWindow->show();
}

void TContentsWindow::Reload()
{
    if (IsRunning())
        return;
    StartListing(false);
}

void TContentsWindow::StartListing(bool checkOnly)
{
    auto *job = new TListJob(UnpProg, SetupFile, FPassword, !checkOnly);
    FJob.reset(job);
    connect(job, &TToolJob::Finished, this, [this, checkOnly] { ListingDone(checkOnly); });
    SetRunning(checkOnly ? TRun::Check : TRun::List,
               checkOnly ? _("Checking the password...") : _("Reading the installer..."));
    if (!job->Start()) {
        const QString error = job->StartError();
        RunEnded();
        ShowResult(TResultView::Failure, error);
    }
}

void TContentsWindow::ListingDone(bool checkOnly)
{
    auto *job = static_cast<TListJob *>(FJob.get());
    TContentsListing listing = job->TakeListing();
    // Freed once the tree is painted, not before.
    std::shared_ptr<const QJsonDocument> document = std::move(listing.Document);
    QTimer::singleShot(0, this, [document] {});
    const bool stopped = job->WasStopped();
    if (!checkOnly)
        FInformation = job->Information();
    RunEnded();
    const std::optional<TToolError> error = listing.Error;
    if (error && (error->Kind == QLatin1String("passwordNeeded") || error->Kind == QLatin1String("wrongPassword"))) {
        if (AskPassword(error->Kind == QLatin1String("wrongPassword"))) {
            StartListing(checkOnly);
            return;
        }
        if (checkOnly) {
            // What waited for the password does not run.
            FAfterCheck = nullptr;
            ShowResult(TResultView::Neutral, _("Cancelled"));
            return;
        }
        ShowResult(TResultView::Failure,
                   error->Message.isEmpty() ? _("This installer needs a password.") : error->Message);
        return;
    }
    if (checkOnly) {
        // The password is right: what waited for it runs now.
        std::function<void()> after = std::move(FAfterCheck);
        FAfterCheck = nullptr;
        if (listing.Problem.isEmpty() && !error && !stopped) {
            if (after)
                after();
        } else {
            ShowResult(TResultView::Failure, stopped ? _("Stopped.") : error ? error->Message : listing.Problem);
        }
        return;
    }
    if (stopped) {
        ShowResult(TResultView::Failure, _("Stopped; the listing is not complete."));
        return;
    }
    if (!listing.Problem.isEmpty() || error) {
        Model->Clear();
        QString text = listing.Problem;
        if (error && error->Kind == QLatin1String("notInstaller"))
            text = QString(_("%1 is not an Inno Setup installer.")).arg(ShownName(QFileInfo(SetupFile).fileName()));
        else if (error)
            text = QString(_("The unpack tool cannot read this installer (%1): %2")).arg(error->Kind, error->Message);
        ShowResult(TResultView::Failure, text);
        UpdateSetupDetails();
        UpdateStatus();
        UpdateActions();
        return;
    }
    ClearResult();
    const bool first = Model->Entries().empty();
    const std::vector<int> expanded = first ? std::vector<int>() : ExpandedFolders();
    Model->SetListing(std::move(listing));
    if (first) {
        // The destination folders open; the rest waits for the user.
        for (int row = 0; row < Proxy->rowCount(); ++row)
            tvContents->expand(Proxy->index(row, 0));
    } else {
        // The same installer again: the same folders open.
        for (const int node : expanded)
            if (size_t(node) < Model->Tree().Nodes.size() && Model->Tree().IsFolder(node))
                tvContents->expand(Proxy->mapFromSource(Model->IndexOfNode(node)));
    }
    if (!FInformation.Problem.isEmpty())
        ShowResult(TResultView::Failure, FInformation.Problem);
    if (!edFilter->text().isEmpty())
        ApplyFilter();
    // The keyboard works at once: on the first entry, nothing selected.
    if (!tvContents->currentIndex().isValid() && Proxy->rowCount() > 0)
        tvContents->selectionModel()->setCurrentIndex(Proxy->index(0, 0), QItemSelectionModel::NoUpdate);
    if (!edFilter->hasFocus())
        tvContents->setFocus();
    UpdateSetupDetails();
    UpdateEntryDetails();
    UpdateStatus();
    UpdateActions();
    tvContents->FitNameColumn();
    tabDetails->setCurrentWidget(tbSetup);
}

bool TContentsWindow::AskPassword(bool wrong)
{
    const std::optional<QString> password = AskContentsPassword(this, wrong);
    FPassword = password;
    return password.has_value();
}

bool TContentsWindow::NeedsPassword(const std::vector<int> &entries) const
{
    if (FPassword || !Model->Listing().Setup.PasswordNeeded)
        return false;
    for (const int index : entries)
        if (Model->Entries()[size_t(index)].Encrypted)
            return true;
    return false;
}

void TContentsWindow::WithPassword(const std::vector<int> &entries, std::function<void()> action)
{
    if (!NeedsPassword(entries)) {
        action();
        return;
    }
    if (!AskPassword(false)) {
        ShowResult(TResultView::Neutral, _("Cancelled"));
        return;
    }
    FAfterCheck = std::move(action);
    StartListing(true);
}

// ---- Extraction ------------------------------------------------------------------------

std::vector<int> TContentsWindow::SelectedNodes() const
{
    std::vector<int> nodes;
    for (const QModelIndex &index : tvContents->selectionModel()->selectedRows())
        nodes.push_back(Model->NodeOf(Proxy->mapToSource(index)));
    return nodes;
}

std::vector<int> TContentsWindow::SelectedEntries() const
{
    return EntriesOfNodes(Model->Tree(), SelectedNodes(), Proxy->Shown());
}

void TContentsWindow::ExtractSelectedClick()
{
    if (IsRunning())
        return;
    const std::vector<int> entries = SelectedEntries();
    if (entries.empty()) {
        ShowResult(TResultView::Failure, _("Nothing is selected."));
        FHint = true;
        return;
    }
    Extract(entries);
}

void TContentsWindow::ExtractAll()
{
    if (IsRunning() || Model->Entries().empty())
        return;
    std::vector<int> entries(Model->Entries().size());
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i] = int(i);
    Extract(entries);
}

bool TContentsWindow::ChooseDestination(QString &folder)
{
    QString start = FDestination;
    if (start.isEmpty() && !FSettings.LastFolder.isEmpty() && QFileInfo(FSettings.LastFolder).isDir())
        start = FSettings.LastFolder;
    if (start.isEmpty())
        start = DefaultDestination(SetupFile);
    if (!FDirDialog) {
        folder = start;
        return true;
    }
    // The dialog shows only folders that exist; one made for it alone goes
    // again when another is chosen.
    const bool made = !QFileInfo(start).isDir() && QDir().mkpath(start);
    QString chosen = start;
    const bool ok = AskDestination(FDirDialog, this, chosen);
    chosen = QDir::cleanPath(chosen);
    if (made && (!ok || chosen != QDir::cleanPath(start)))
        QDir().rmdir(start);
    // Back to this window, which the dialog covered.
    raise();
    activateWindow();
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
    FDestination = folder;
    FSettings.LastFolder = folder;
    const bool strip = cxStrip->isChecked();
    const bool overwrite = cxOverwrite->isChecked();
    WithPassword(entries, [this, entries, folder, strip, overwrite] {
        StartExtractRun(entries, folder, strip, overwrite);
    });
}

void TContentsWindow::StartExtractRun(const std::vector<int> &entries, const QString &folder, bool strip,
                                      bool overwrite)
{
    const TEntryList list = MakeEntryList(Model->Entries(), entries);
    if (list.Count == 0) {
        ShowResult(TResultView::Failure, list.External > 0 ? _("The chosen entries are not stored in the installer.")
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
    request.ListFolder = PrivateFolder(QString());
    FExtractRun = std::make_unique<TExtractRun>(request, Model->Entries(), FOverwriteQuery.get());
    TExtractRun *run = FExtractRun.get();
    connect(run, &TExtractRun::Progress, JobTracker, &TContentsJobTracker::ShowProgress);
    connect(run, &TExtractRun::Asking, this, [this] {
        laProgress->setText(_("Some files exist already..."));
        pbProgress->setRange(0, 0);
    });
    connect(run, &TExtractRun::Finished, this, [this, run, entries, folder] {
        const TExtractRunResult result = run->Result();
        RunEnded();
        ExtractionDone(entries, folder, result);
    });
    SetRunning(TRun::Extract, NGettext("Extracting %1 file to %2...", "Extracting %1 files to %2...", list.Count)
                                  .arg(list.Count)
                                  .arg(QDir::toNativeSeparators(folder)));
    if (!run->Start()) {
        const TExtractRunResult result = run->Result();
        RunEnded();
        ExtractionDone(entries, folder, result);
        return;
    }
    if (!list.Refused.isEmpty())
        JobTracker->AddNote(NGettext("(%1 name with a line break left out)", "(%1 names with line breaks left out)",
                                     list.Refused.size())
                                .arg(list.Refused.size()));
}

void TContentsWindow::StartExtraction(TRun kind, const std::vector<int> &entries, const QString &folder,
                                      TExtractDone done)
{
    const TEntryList list = MakeEntryList(Model->Entries(), entries);
    if (list.Count == 0) {
        ShowResult(TResultView::Failure, list.External > 0 ? _("The chosen entries are not stored in the installer.")
                                                           : _("Nothing to extract."));
        return;
    }
    TExtractRequest request;
    request.Tool = UnpProg;
    request.SetupFile = SetupFile;
    request.Destination = folder;
    // A preview takes the bare file; a drag keeps the paths.
    request.StripPaths = kind != TRun::Drag;
    request.Overwrite = true;
    request.EntryList = list.Bytes;
    request.Password = FPassword;
    request.ListFolder = PrivateFolder(QString());
    auto *job = new TExtractJob(request);
    FJob.reset(job);
    connect(job, &TExtractJob::Progress, JobTracker, &TContentsJobTracker::ShowProgress);
    connect(job, &TToolJob::Finished, this, [this, job, folder, done] {
        const TExtractResult result = job->Result();
        RunEnded();
        done(result, folder);
    });
    SetRunning(kind, kind == TRun::Drag ? _("Extracting for the drag...") : _("Extracting for the preview..."));
    if (!job->Start()) {
        const TExtractResult result = job->Result();
        RunEnded();
        done(result, folder);
    }
}

void TContentsWindow::ExtractionDone(const std::vector<int> &entries, const QString &folder,
                                     const TExtractRunResult &result)
{
    TExtractFacts facts;
    facts.Selected = entries;
    facts.Destination = folder;
    facts.Result = result;
    JobTracker->ShowResult(DescribeExtraction(facts, Model->Entries(), WrittenSize));
    FHint = false;
}

// ---- Preview and open with -----------------------------------------------------------

void TContentsWindow::PreviewIndex(const QModelIndex &proxyIndex)
{
    if (!proxyIndex.isValid() || IsRunning())
        return;
    const QModelIndex source = Proxy->mapToSource(proxyIndex);
    const int node = Model->NodeOf(source);
    if (Model->Tree().IsFolder(node)) {
        const QModelIndex first = proxyIndex.sibling(proxyIndex.row(), 0);
        tvContents->setExpanded(first, !tvContents->isExpanded(first));
        return;
    }
    const TContentsEntry *entry = Model->EntryOf(node);
    const bool openWith = PreviewKindOf(entry->Path) == TPreviewKind::Other || entry->Size > MaxPreviewBytes;
    const std::vector<int> entries{Model->Tree().Nodes[size_t(node)].Entry};
    WithPassword(entries, [this, entries, node, openWith] {
        const TRun kind = openWith ? TRun::OpenWith : TRun::Preview;
        StartExtraction(kind, entries, PrivateFolder(openWith ? QStringLiteral("open") : QStringLiteral("preview")),
                        [this, node, kind](const TExtractResult &result, const QString &dest) {
                            PreviewDone(result, dest, node, kind);
                        });
    });
}

void TContentsWindow::OpenWithCurrent()
{
    OpenCurrent(TRun::OpenWith);
}

void TContentsWindow::OpenWithChoiceCurrent()
{
    OpenCurrent(TRun::OpenWithChoice);
}

void TContentsWindow::OpenCurrent(TRun kind)
{
    const QModelIndex current = tvContents->currentIndex();
    if (!current.isValid() || IsRunning())
        return;
    const int node = Model->NodeOf(Proxy->mapToSource(current));
    if (Model->Tree().IsFolder(node))
        return;
    const std::vector<int> entries{Model->Tree().Nodes[size_t(node)].Entry};
    WithPassword(entries, [this, entries, node, kind] {
        StartExtraction(kind, entries, PrivateFolder(QStringLiteral("open")),
                        [this, node, kind](const TExtractResult &result, const QString &dest) {
                            PreviewDone(result, dest, node, kind);
                        });
    });
}

void TContentsWindow::PreviewDone(const TExtractResult &result, const QString &folder, int node, TRun kind)
{
    const QString file = SingleExtractedFile(folder);
    if (!result.Succeeded() || file.isEmpty()) {
        QDir(folder).removeRecursively();
        if (result.Stopped)
            ShowResult(TResultView::Failure, _("Stopped."));
        else
            ShowResult(TResultView::Failure,
                       QString(_("The entry could not be extracted: %1"))
                           .arg(result.StartError.isEmpty() ? result.Errors.join(QStringLiteral("; ")) : result.StartError));
        return;
    }
    const TContentsEntry *entry = Model->EntryOf(node);
    const QString name = Model->Tree().Nodes[size_t(node)].Name;
    if (kind == TRun::OpenWithChoice) {
        // The file stays in the private folder until the window closes.
        if (OpenWithChooser(file, this)) {
            ShowResult(TResultView::Neutral, QString(_("The desktop asks which program opens %1.")).arg(name));
            return;
        }
        const TDesktopOpen opened = OpenWithDefault(file);
        if (!opened.Opened)
            ShowResult(TResultView::Failure, QString(_("No application opens %1.")).arg(name));
        else
            ShowResult(TResultView::Neutral,
                       QString(_("The desktop offers no choice of program: opened %1 with %2.")).arg(name, opened.Application));
        return;
    }
    if (kind == TRun::OpenWith) {
        const TDesktopOpen opened = OpenWithDefault(file);
        if (!opened.Opened)
            ShowResult(TResultView::Failure, QString(_("No application opens %1.")).arg(name));
        else if (entry->Size > MaxPreviewBytes && PreviewKindOf(entry->Path) != TPreviewKind::Other)
            ShowResult(TResultView::Neutral,
                       QString(_("%1 is too large to preview: opened with %2.")).arg(name, opened.Application));
        else
            ShowResult(TResultView::Neutral, QString(_("Opened %1 with %2.")).arg(name, opened.Application));
        return;
    }
    const QString error = ShowContentsPreview(this, file, folder, name, Model->Listing().Setup.Unicode);
    if (!error.isEmpty())
        ShowResult(TResultView::Failure, error);
}

// ---- Drag ------------------------------------------------------------------------------

void TContentsWindow::DragSelection()
{
    if (IsRunning())
        return;
    const std::vector<int> nodes = TopMostNodes(Model->Tree(), SelectedNodes());
    const std::vector<int> entries = EntriesOfNodes(Model->Tree(), nodes, Proxy->Shown());
    if (entries.empty())
        return;
    const QStringList paths = DropPaths(Model->Tree(), Model->Entries(), nodes, Proxy->Shown());
    const QByteArray key = MakeEntryList(Model->Entries(), entries).Bytes;
    const QString ready = FDrag->ReadyFolder(key);
    if (!ready.isEmpty()) {
        TContentsDrag::Start(tvContents, ready, paths);
        return;
    }
    WithPassword(entries, [this, entries, paths, key] {
        StartExtraction(TRun::Drag, entries, PrivateFolder(QStringLiteral("drag")),
                        [this, entries, paths, key](const TExtractResult &result, const QString &dest) {
                            if (!result.Succeeded()) {
                                TExtractRunResult run;
                                run.Run = result;
                                run.Outcomes = result.Outcomes;
                                ExtractionDone(entries, dest, run);
                                return;
                            }
                            FDrag->Remember(key, dest);
                            // The button may be up by now: a drag would drop
                            // wherever the pointer is.
                            if (QGuiApplication::mouseButtons() & Qt::LeftButton)
                                TContentsDrag::Start(tvContents, dest, paths);
                            else
                                ShowResult(TResultView::Success, _("Ready: drag the entries again to drop them."));
                        });
    });
}

// ---- Run state ---------------------------------------------------------------------------

QString TContentsWindow::PrivateFolder(const QString &prefix)
{
    if (!FTemp) {
        FTemp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/crateview-contents-XXXXXX"));
        FTemp->setAutoRemove(true);
    }
    if (prefix.isEmpty())
        return FTemp->path();
    const QString folder = FTemp->path() + QStringLiteral("/%1-%2").arg(prefix).arg(++FCounter);
    QDir().mkpath(folder);
    return folder;
}

void TContentsWindow::SetRunning(TRun kind, const QString &what)
{
    FRun = kind;
    FHint = false;
    JobTracker->Start(what, kind == TRun::List || kind == TRun::Check);
    // This window only: the main window stays as it is.
    setCursor(Qt::BusyCursor);
    UpdateActions();
}

void TContentsWindow::RunEnded()
{
    if (FJob) {
        FJob->disconnect(this);
        // Not inside its own signal: deleted once the event loop is back.
        FJob.release()->deleteLater();
    }
    if (FExtractRun) {
        FExtractRun->disconnect(this);
        FExtractRun.release()->deleteLater();
    }
    FRun = TRun::None;
    JobTracker->Finish();
    unsetCursor();
    UpdateActions();
    Q_EMIT RunFinished();
}

void TContentsWindow::StopClick()
{
    if (FJob)
        FJob->Stop();
    if (FExtractRun)
        FExtractRun->Stop();
}

QString TContentsWindow::ResultFolder() const
{
    return JobTracker->ResultFolder();
}

bool TContentsWindow::ResultOk() const
{
    return JobTracker->ResultOk();
}

TResultView TContentsWindow::Result() const
{
    return JobTracker->Result();
}

void TContentsWindow::ShowResult(TResultView::TTone tone, const QString &text, const QString &folder)
{
    TResultView view;
    view.Tone = tone;
    view.Text = text;
    view.Folder = folder;
    JobTracker->ShowResult(view);
    FHint = false;
}

void TContentsWindow::ClearResult()
{
    JobTracker->ClearResult();
    FHint = false;
}

void TContentsWindow::OpenFolderClick()
{
    const QString folder = ResultFolder();
    if (folder.isEmpty())
        return;
    const TDesktopOpen opened = OpenWithDefault(folder);
    const QString where = QDir::toNativeSeparators(folder);
    if (opened.Opened)
        JobTracker->ShowNote(opened.Application.isEmpty() ? QString(_("Opened %1.")).arg(where)
                                                          : QString(_("Opened %1 with %2.")).arg(where, opened.Application));
    else if (opened.Application.isEmpty())
        JobTracker->ShowNote(_("No program to open folders is installed."));
    else
        JobTracker->ShowNote(QString(_("%1 did not start.")).arg(opened.Application));
}

void TContentsWindow::UpdateActions()
{
    const bool idle = !IsRunning();
    const bool any = !Model->Entries().empty();
    bbReload->setEnabled(idle);
    bbExtractAll->setEnabled(idle && any);
    bbExtractSelected->setEnabled(idle && any);
    actExtractSelected->setEnabled(idle && any);
    actExtractAll->setEnabled(idle && any);
    actPreview->setEnabled(idle && any);
    actOpenWith->setEnabled(idle && any);
    actOpenWithChoice->setEnabled(idle && any);
    actReload->setEnabled(idle);
    actStop->setEnabled(!idle);
    bbStop->setEnabled(!idle);
}

// ---- Filter, status and details ----------------------------------------------------------

void TContentsWindow::FilterChanged()
{
    FFilterTimer->start();
}

std::vector<int> TContentsWindow::ExpandedFolders() const
{
    std::vector<int> expanded;
    const TContentsTree &tree = Model->Tree();
    for (size_t node = 1; node < tree.Nodes.size(); ++node) {
        if (!tree.IsFolder(int(node)))
            continue;
        const QModelIndex index = Proxy->mapFromSource(Model->IndexOfNode(int(node)));
        if (index.isValid() && tvContents->isExpanded(index))
            expanded.push_back(int(node));
    }
    return expanded;
}

void TContentsWindow::ApplyFilter()
{
    FFilterTimer->stop();
    const QString text = edFilter->text().trimmed();
    const QString before = Proxy->FilterText();
    if (text == before)
        return;
    // What the user had opened comes back when the filter goes.
    if (before.isEmpty())
        FExpandedBeforeFilter = ExpandedFolders();
    Proxy->SetFilterText(text);
    if (text.isEmpty()) {
        tvContents->collapseAll();
        for (const int node : FExpandedBeforeFilter)
            tvContents->expand(Proxy->mapFromSource(Model->IndexOfNode(node)));
        FExpandedBeforeFilter.clear();
        if (tvContents->currentIndex().isValid())
            tvContents->scrollTo(tvContents->currentIndex());
    } else {
        tvContents->expandAll();
    }
    tvContents->SetEmptyText(!text.isEmpty() && Proxy->rowCount() == 0
                                 ? QString(_("No entry matches “%1”.")).arg(text)
                                 : QString());
    UpdateStatus();
}

void TContentsWindow::SelectionChanged()
{
    // A hint about the selection ("Nothing is selected.") is stale now.
    if (FHint)
        ClearResult();
    FStatusTimer->start();
}

void TContentsWindow::UpdateStatus()
{
    const TContentsNode &root = Model->Tree().Nodes[0];
    QString text = NGettext("%1 file, %2", "%1 files, %2", root.Files).arg(QLocale().toString(root.Files), SizeText(root.Size));
    if (!Proxy->FilterText().isEmpty())
        text += QStringLiteral(" · ")
            + QString(_("%1 shown (%2)")).arg(QLocale().toString(Proxy->ShownFiles()), SizeText(Proxy->ShownBytes()));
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
    pnInfo->ShowEntry(Model->Tree(), Model->Entries(), Model->NodeOf(Proxy->mapToSource(tvContents->currentIndex())));
}

void TContentsWindow::UpdateSetupDetails()
{
    pnInfo->ShowSetup(SetupFile, Model->Listing().Setup, FInformation);
}

// ---- Events ------------------------------------------------------------------------------

void TContentsWindow::closeEvent(QCloseEvent *event)
{
    // The tool is asked to end; the job waits for it when the window goes.
    if (FJob)
        FJob->Stop();
    if (FExtractRun)
        FExtractRun->Stop();
    Q_EMIT SettingsChanged(CurrentSettings());
    event->accept();
}

bool TContentsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edFilter && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ApplyFilter();
            tvContents->setFocus();
            if (!tvContents->currentIndex().isValid() && Proxy->rowCount() > 0)
                tvContents->setCurrentIndex(Proxy->index(0, 0));
            return true;
        }
        if (key->key() == Qt::Key_Escape && !IsRunning() && !edFilter->text().isEmpty()) {
            edFilter->clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
