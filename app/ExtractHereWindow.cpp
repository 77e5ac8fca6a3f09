/*
 * Extracts a list of setup files one after another, each into its own new folder, and sums up the
 * results in the window. Start leads to NextSetup, which lists the current installer, asks for a
 * password where needed, extracts and comes back for the next file, until the list ends or Stop
 * was pressed. Every setup that was begun ends in exactly one outcome, through ExtractionDone or
 * Failed. FJob holds the one running job, and FFolder names the folder being filled, which is
 * removed unless its extraction succeeds.
 */
#include "app/ExtractHereWindow.h"

#include "contents/EntryList.h"
#include "dialogs/InputString.h"
#include "dialogs/MsgDialogs.h"
#include "i18n/Translate.h"
#include "util/NumberUtils.h"
#include "util/PathUtils.h"
#include "util/RawNames.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// Milliseconds, read when ShowResults starts the timer; a change after that has no effect on a
// window already counting down.
int TExtractHereWindow::CloseDelayMs = 2500;

namespace {

constexpr int MaxFolderNumber = 9999;

QString SizeText(qint64 bytes)
{
    return FormatSize(false, false, QChar(), bytes);
}

// For labels and messages only; file operations and the tool get the path as it is.
QString FileNameOf(const QString &path)
{
    return ShownName(QFileInfo(path).fileName());
}

} // namespace

// Only builds the window. The work begins with Start, after ChooseSetupFiles if the list is empty.
TExtractHereWindow::TExtractHereWindow(const QStringList &setupFiles, const QString &tool, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , FSetupFiles(setupFiles)
    , FTool(tool)
{
    setObjectName(QStringLiteral("ExtractHereWindow"));
    setWindowTitle(_("Extract here – Crateview"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/crateview.svg")));
    CreateComponents();
    FCloseTimer = new QTimer(this);
    FCloseTimer->setSingleShot(true);
    connect(FCloseTimer, &QTimer::timeout, this, &QWidget::close);
}

TExtractHereWindow::~TExtractHereWindow()
{
    // The tool ends with the job; what it had begun is not kept.
    if (FJob) {
        // The job goes first, so that the tool no longer writes into the folder while it is being
        // removed. The check for an empty FFolder matters: QDir takes an empty path as the working
        // directory.
        FJob.reset();
        if (!FFolder.isEmpty())
            QDir(FFolder).removeRecursively();
    }
}

void TExtractHereWindow::CreateComponents()
{
    auto makeButton = [this](const char *name, const QString &icon, const QString &text) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(QIcon(QStringLiteral(":/icons/") + icon + QStringLiteral(".svg")));
        button->setAutoDefault(false);
        return button;
    };
    laSetup = new QLabel(this);
    laSetup->setObjectName(QStringLiteral("laSetup"));
    laSetup->setWordWrap(true);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    // An empty range shows a busy bar, as no total is known while the installer is being read.
    pbProgress->setRange(0, 0);
    laProgress = new QLabel(this);
    laProgress->setObjectName(QStringLiteral("laProgress"));
    laResult = new QLabel(this);
    laResult->setObjectName(QStringLiteral("laResult"));
    laResult->setWordWrap(true);
    laResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    laResult->hide();
    bbStop = makeButton("bbStop", QStringLiteral("quit"), _("Stop"));
    bbStop->setToolTip(_("Stop; what was begun is removed (Esc)"));
    bbStop->setShortcut(QKeySequence(Qt::Key_Escape));
    bbOpenFolder = makeButton("bbOpenFolder", QStringLiteral("select-dir"), _("Open folder"));
    bbOpenFolder->hide();
    bbClose = makeButton("bbClose", QStringLiteral("quit"), _("Close"));
    bbClose->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bbOpenFolder);
    buttons->addWidget(bbStop);
    buttons->addWidget(bbClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(laSetup);
    layout->addWidget(pbProgress);
    layout->addWidget(laProgress);
    layout->addWidget(laResult, 1);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    connect(bbStop, &QPushButton::clicked, this, &TExtractHereWindow::StopClick);
    connect(bbOpenFolder, &QPushButton::clicked, this, &TExtractHereWindow::OpenFolderClick);
    connect(bbClose, &QPushButton::clicked, this, &QWidget::close);
}

bool TExtractHereWindow::ChooseSetupFiles()
{
    const QStringList files = QFileDialog::getOpenFileNames(
        this, _("Setup files to extract here"), QDir::homePath(),
        _("Setup files (*.exe);;All files (*)"));
    // A cancelled dialog leaves the list as it was.
    if (files.isEmpty())
        return false;
    FSetupFiles = files;
    return true;
}

void TExtractHereWindow::Start()
{
    // NextSetup counts up before it uses the index, so -1 makes the first file number 0. With an
    // empty list it goes straight to ShowResults.
    FCurrent = -1;
    FOutcomes.clear();
    FFinished = false;
    FStopRequested = false;
    NextSetup();
}

// Tries the plain name, then numbers from 2 up to MaxFolderNumber: for "setup.exe" these are
// "setup", "setup (2)", "setup (3)". A setup file without an extension takes the plain name
// itself, so its folder starts at "(2)".
QString TExtractHereWindow::MakeTargetFolder(const QString &setupFile, QString *error)
{
    const QFileInfo setup(setupFile);
    const QString dir = setup.absolutePath();
    QString base = DelExt(setup.fileName());
    if (base.isEmpty())
        base = setup.fileName();
    for (int number = 1; number <= MaxFolderNumber; ++number) {
        const QString name = number == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(number);
        const QString candidate = dir + u'/' + name;
        const QFileInfo info(candidate);
        // exists() follows links and is false for a link whose target is gone; such a name is
        // taken all the same.
        if (info.exists() || info.isSymLink())
            continue;
        // mkdir makes the folder or fails when the name exists: another
        // process cannot slip its folder under ours.
        if (QDir().mkdir(candidate))
            return candidate;
        // The name appeared between the check and mkdir, so the next number is tried. If it still
        // does not exist, the directory itself refuses new folders, and other numbers would fail
        // too.
        if (QFileInfo::exists(candidate))
            continue;
        if (error)
            *error = QString(_("The folder \"%1\" cannot be created.")).arg(ShownName(candidate));
        return QString();
    }
    if (error)
        *error = QString(_("There is no free folder name for \"%1\" in \"%2\".")).arg(base, ShownName(dir));
    return QString();
}

// Password and folder belong to one setup and are dropped before the next. After a Stop the index
// is not advanced. At the end of the list it equals the list's size, so CurrentFile() must not be
// called from then on.
void TExtractHereWindow::NextSetup()
{
    FPassword.reset();
    FFolder.clear();
    if (FStopRequested || ++FCurrent >= FSetupFiles.size()) {
        ShowResults();
        return;
    }
    laSetup->setText(FSetupFiles.size() > 1 ? QString(_("%1 (%2 of %3)"))
                                                  .arg(FileNameOf(CurrentFile()))
                                                  .arg(FCurrent + 1)
                                                  .arg(FSetupFiles.size())
                                            : FileNameOf(CurrentFile()));
    // Back to the busy bar, since the previous extraction left the range at 0 to 1000.
    pbProgress->setRange(0, 0);
    laProgress->setText(_("Reading the installer..."));
    StartListing();
}

void TExtractHereWindow::StartListing()
{
    auto *job = new TListJob(FTool, CurrentFile(), FPassword, false);
    FJob.reset(job);
    // Connected before Start, so that the end of even a very short run is not missed.
    connect(job, &TToolJob::Finished, this, &TExtractHereWindow::ListingDone);
    if (!job->Start()) {
        // The text is copied before the job that holds it is deleted. FJob must be reset before
        // Failed and not after, because Failed may already put the next setup's job there.
        const QString error = job->StartError();
        FJob.reset();
        Failed(error);
    }
}

bool TExtractHereWindow::AskPassword(bool wrong)
{
    QString text;
    const QString prompt = (wrong ? QString(_("The password is wrong. Password of %1:"))
                                  : QString(_("%1 needs a password. Password:")))
                               .arg(FileNameOf(CurrentFile()));
    // Cancelling leaves FPassword unchanged; the callers then give up on this setup.
    if (!ShowInputStringDialog(CenterPos, windowTitle(), prompt, text, true))
        return false;
    FPassword = text;
    return true;
}

void TExtractHereWindow::ListingDone()
{
    // The cast holds because only StartListing connects this handler, right after it has put a
    // TListJob into FJob.
    auto *job = static_cast<TListJob *>(FJob.get());
    const bool stopped = job->WasStopped();
    const TContentsListing listing = job->TakeListing();
    // Deleted once its signal has returned.
    FJob.release()->deleteLater();
    // Stop wins over whatever the listing brought, even a complete one.
    if (stopped || FStopRequested) {
        Failed(_("Stopped."));
        return;
    }
    if (listing.Error) {
        const QString &kind = listing.Error->Kind;
        if (kind == QLatin1String("passwordNeeded") || kind == QLatin1String("wrongPassword")) {
            // A new listing tries the answer and comes back here, so the question repeats until
            // the password is right or the user cancels.
            if (AskPassword(kind == QLatin1String("wrongPassword")))
                StartListing();
            else
                Failed(_("No password was given."));
            return;
        }
        if (kind == QLatin1String("notInstaller"))
            Failed(QString(_("%1 is not an Inno Setup installer.")).arg(FileNameOf(CurrentFile())));
        else
            Failed(listing.Error->Message);
        return;
    }
    if (!listing.Problem.isEmpty()) {
        Failed(listing.Problem);
        return;
    }
    // Encrypted files but open headers: the listing ran without a password,
    // so ask now; the listing again checks the answer.
    if (!FPassword && listing.Setup.PasswordNeeded) {
        for (const TContentsEntry &entry : listing.Entries) {
            // One encrypted file stored in the installer is enough to ask. If only embedded or
            // external entries are encrypted, extraction goes on without a password.
            if (entry.Encrypted && entry.Embedded.isEmpty() && !entry.External) {
                if (AskPassword(false))
                    StartListing();
                else
                    Failed(_("No password was given."));
                return;
            }
        }
    }
    StartExtraction(listing);
}

void TExtractHereWindow::StartExtraction(const TContentsListing &listing)
{
    // What the installer installs; the files the tool makes from its
    // headers (the script, embedded texts) stay out of the folder.
    std::vector<int> chosen;
    // Collects indexes into listing.Entries, which is why MakeEntryList gets the same vector along
    // with them.
    for (size_t i = 0; i < listing.Entries.size(); ++i)
        if (listing.Entries[i].Embedded.isEmpty())
            chosen.push_back(int(i));
    const TEntryList list = MakeEntryList(listing.Entries, chosen);
    // Checked before the folder is made, so an installer without files leaves no empty folder
    // behind.
    if (list.Count == 0) {
        Failed(_("The installer holds no files."));
        return;
    }
    QString error;
    // Kept in the member before the tool starts: from here on Failed and the destructor know what
    // to remove.
    FFolder = MakeTargetFolder(CurrentFile(), &error);
    if (FFolder.isEmpty()) {
        Failed(error);
        return;
    }
    laSetup->setText(laSetup->text() + QStringLiteral("\n")
                     + QString(_("into %1")).arg(QDir::toNativeSeparators(ShownName(FFolder))));
    TExtractRequest request;
    request.Tool = FTool;
    request.SetupFile = CurrentFile();
    request.Destination = FFolder;
    request.EntryList = list.Bytes;
    request.Password = FPassword;
    auto *job = new TExtractJob(request);
    FJob.reset(job);
    connect(job, &TExtractJob::Progress, this, &TExtractHereWindow::ShowProgress);
    connect(job, &TToolJob::Finished, this, &TExtractHereWindow::ExtractionDone);
    laProgress->setText(QString(_("Extracting %1 files...")).arg(list.Count));
    if (!job->Start()) {
        // Same order as in StartListing: copy the text, drop the job, then report. Failed also
        // removes the folder just made.
        const QString startError = job->Result().StartError;
        FJob.reset();
        Failed(startError);
    }
}

void TExtractHereWindow::ShowProgress(const TToolProgress &progress, qint64 elapsedMs)
{
    // Set on each report because the bar is still in its busy state at the first one. The value
    // counts thousandths, so 250 fills a quarter of the bar.
    pbProgress->setRange(0, 1000);
    pbProgress->setValue(ProgressPerMille(progress));
    QString text = QString(_("%1 of %2 files, %3 of %4"))
                       .arg(progress.DoneFiles)
                       .arg(progress.TotalFiles)
                       .arg(SizeText(progress.DoneBytes), SizeText(progress.TotalBytes));
    const qint64 left = SecondsLeft(progress, elapsedMs);
    // A negative value stands for no estimate, and the text then ends after the sizes.
    if (left >= 0)
        text += QStringLiteral(" – ") + QString(_("%1 left")).arg(DurationText(left));
    laProgress->setText(text);
}

void TExtractHereWindow::ExtractionDone()
{
    auto *job = static_cast<TExtractJob *>(FJob.get());
    const TExtractResult result = job->Result();
    FJob.release()->deleteLater();
    // Success is looked at before Stop: an extraction that was complete when Stop came is kept,
    // and NextSetup then ends the run.
    if (!result.Succeeded()) {
        QString problem;
        // Tested before the crash, so a run the user ended is reported as stopped even if the
        // tool's end also counts as a crash.
        if (result.Stopped || FStopRequested) {
            problem = _("Stopped.");
        } else if (result.Crashed) {
            problem = _("The unpack tool crashed.");
        } else {
            QStringList reasons = result.Errors;
            // Without error messages the last three lines of output must do: of 10 lines, mid(7)
            // gives the last 3. With 2 lines the start would be -1, and qMax makes it 0, so both
            // are shown.
            if (reasons.isEmpty())
                reasons = result.LastLines.mid(qMax<qsizetype>(0, result.LastLines.size() - 3));
            problem = QString(_("Extraction failed (exit code %1).")).arg(result.ExitCode);
            if (!reasons.isEmpty())
                problem += u' ' + reasons.mid(0, 5).join(QStringLiteral("; "));
        }
        Failed(problem);
        return;
    }
    TOutcome outcome;
    outcome.SetupFile = CurrentFile();
    outcome.Folder = FFolder;
    outcome.Ok = true;
    outcome.Files = result.Last.DoneFiles;
    outcome.Bytes = result.Last.DoneBytes;
    FOutcomes.push_back(outcome);
    // The folder is now a result; with FFolder empty neither Failed nor the destructor will remove
    // it.
    FFolder.clear();
    NextSetup();
}

void TExtractHereWindow::Failed(const QString &problem)
{
    // Nothing half-done stays: the folder was made for this run and holds
    // only what the tool wrote into it.
    if (!FFolder.isEmpty())
        QDir(FFolder).removeRecursively();
    // The outcome gets no folder, so the summary and OpenFolderClick never point to one that was
    // removed.
    FFolder.clear();
    TOutcome outcome;
    outcome.SetupFile = CurrentFile();
    outcome.Problem = problem;
    FOutcomes.push_back(outcome);
    NextSetup();
}

void TExtractHereWindow::ShowResults()
{
    FFinished = true;
    pbProgress->hide();
    laProgress->hide();
    bbStop->hide();
    QStringList lines;
    // A run without any outcome is no success, so the window does not close by itself then.
    bool allOk = !FOutcomes.empty();
    int kept = 0;
    for (const TOutcome &outcome : FOutcomes) {
        // The summary is rich text, so names, paths and problems are escaped; a "<" or "&" in them
        // would otherwise be read as markup.
        const QString name = FileNameOf(outcome.SetupFile).toHtmlEscaped();
        if (outcome.Ok) {
            ++kept;
            lines << QString(_("%1: %2 files (%3) extracted to %4."))
                         .arg(name)
                         .arg(outcome.Files)
                         .arg(SizeText(outcome.Bytes), QDir::toNativeSeparators(ShownName(outcome.Folder)).toHtmlEscaped());
        } else {
            allOk = false;
            // A lighter red on dark window colours and a darker one on light ones, to stay
            // readable on both.
            lines << QStringLiteral("<span style=\"color:%1\">%2</span>")
                         .arg(palette().color(QPalette::Window).lightness() < 128 ? QStringLiteral("#ff7b72")
                                                                                 : QStringLiteral("#c01c28"),
                              QString(_("%1: not extracted. %2")).arg(name, outcome.Problem.toHtmlEscaped()));
        }
    }
    // Outcomes are in list order, one for each setup begun, so their count is the index of the
    // first file never reached. Stopped during the second of 3 files, there are 2 outcomes, and
    // index 2 is listed as not started.
    for (qsizetype i = qsizetype(FOutcomes.size()); i < FSetupFiles.size(); ++i) {
        allOk = false;
        lines << QString(_("%1: not started.")).arg(FileNameOf(FSetupFiles.at(i)).toHtmlEscaped());
    }
    laSetup->setText(allOk ? _("Done.") : kept > 0 ? _("Partly done.") : _("Nothing was extracted."));
    laResult->setTextFormat(Qt::RichText);
    laResult->setText(lines.join(QStringLiteral("<br>")));
    laResult->show();
    bbOpenFolder->setVisible(kept > 0);
    bbClose->show();
    bbClose->setFocus();
    adjustSize();
    Q_EMIT AllDone();
    // Only a full success closes the window by itself; with any failure it stays until the user
    // has read why.
    if (allOk)
        FCloseTimer->start(CloseDelayMs);
}

// Only asks for the end: the job's Finished handler records the stopped setup and leads on to
// ShowResults. Without a running job the flag alone does it, as the handlers and NextSetup check
// it.
void TExtractHereWindow::StopClick()
{
    FStopRequested = true;
    if (FJob)
        FJob->Stop();
}

void TExtractHereWindow::OpenFolderClick()
{
    // One result: its folder; several: the folder they sit in.
    QString folder;
    int kept = 0;
    for (const TOutcome &outcome : FOutcomes) {
        if (!outcome.Ok)
            continue;
        // With "/d/one" and "/d/two" kept, the first pass gives "/d/one" and the second replaces
        // it with "/d".
        if (++kept == 1)
            folder = outcome.Folder;
        else
            folder = QFileInfo(outcome.Folder).absolutePath();
    }
    if (!folder.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    // Whoever opens the folder is still using the window, so it no longer closes by itself.
    FCloseTimer->stop();
}

void TExtractHereWindow::closeEvent(QCloseEvent *event)
{
    if (FJob) {
        // Stopped first; the window closes once the tool has ended and its
        // folder is gone.
        StopClick();
        // Queued, so that close() runs after ShowResults and the job's handler have returned. FJob
        // is empty by then, and the second close event is accepted.
        connect(this, &TExtractHereWindow::AllDone, this, &QWidget::close, Qt::QueuedConnection);
        event->ignore();
        return;
    }
    event->accept();
}
