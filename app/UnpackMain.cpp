/*
 * Builds the main window, runs the unpack tool from it and shows the tool's output. The
 * constructor creates the widgets and then loads command line and settings; FormShow, queued by
 * the first show, finds the tool and starts the first run. Each button ends in Run, which takes a
 * snapshot of the controls, has a tool run built from it and passes it to RunUnpackTool. That
 * method serves events while the tool works, so FRunning, FStopRequested and FCloseRequested
 * decide what may happen meanwhile. FormClose writes the settings back once.
 */
#include "app/UnpackMain.h"

#include "app/CommandLine.h"
#include "app/ContentsWindow.h"
#include "app/Platform.h"
#include "dialogs/InputString.h"
#include "dialogs/MsgDialogs.h"
#include "dialogs/SelectFromListDlg.h"
#include "dialogs/ShellDirDlg.h"
#include "driver/OutputText.h"
#include "driver/SystemError.h"
#include "driver/UnpackRunner.h"
#include "settings/IniFileUtils.h"
#include "settings/ListUtils.h"
#include "i18n/Translate.h"
#include "versioninfo/VersionInfo.h"
#include "util/InitProg.h"
#include "util/PathUtils.h"
#include "util/RawNames.h"
#include "util/StringUtils.h"
#include "util/WinDevUtils.h"
#include "util/WinShell.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QBuffer>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QWheelEvent>

#ifndef CRATEVIEW_COPYRIGHT
#define CRATEVIEW_COPYRIGHT "Copyright (C) The Crateview developers"
#endif
#ifndef CRATEVIEW_CONTACT
#define CRATEVIEW_CONTACT ""
#endif

namespace {

// Bounds the histories when they are loaded, extended and saved, and also the number of rows a
// drop-down list shows.
constexpr int HistoryMax = 20;

// Components carry their designed names, so tests and translations find them.
template <typename Widget>
Widget *Named(Widget *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
// The panel width for which the coordinates given to Place are meant; ApplyAnchors measures growth
// and shrinkage from it.
constexpr int DesignWidth = 671;


bool IsExistingFile(const QString &name)
{
    // A link counts by its target.
    return IsExistingFileName(name);
}

// A dropped file by its exact bytes, which the URL carries percent-encoded.
QString LocalFileOfUrl(const QUrl &url)
{
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing. Decoding then yields the
    // original bytes, for example %FF as the single byte 0xFF, which is not valid UTF-8 and would
    // be lost in an ordinary conversion.
    return NameFromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

// "Programs|*.exe|All files|*.*" in the form the Qt file dialog takes.
QStringList NameFilters(const QString &filter)
{
    // Descriptions and patterns alternate, so four parts give two filters, the first being
    // "Programs (*.exe)". A last description without a pattern is dropped.
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        // Qt separates patterns with spaces: "*.exe;*.dll" becomes "*.exe *.dll".
        patterns.replace(u';', u' ');
        // On Linux "*.*" would hide names without a dot, such as the tool.
        if (NativePathRules().delimiter == u'/')
            patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        filters << parts.at(i) + QStringLiteral(" (") + patterns + u')';
    }
    return filters;
}

// The glyphs are drawn for a light window: on a dark one their dark strokes
// are lightened (hue kept), so they stay visible.
QIcon ThemedIcon(const QString &name, const QPalette &palette)
{
    QFile file(QStringLiteral(":/icons/") + name + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    if (palette.color(QPalette::Window).lightnessF() < 0.5) {
        static const QRegularExpression colour(QStringLiteral("#[0-9a-fA-F]{6}"));
        QString text = QString::fromUtf8(svg);
        QString out;
        qsizetype at = 0;
        for (auto it = colour.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QColor c(m.captured());
            // Black (lightness 0) becomes 1.0 and a lightness of 0.4 becomes 0.76. A dark stroke
            // thus ends above 0.7, the darkest ones lightest, while colours from 0.5 up stay as
            // they are.
            if (c.lightnessF() < 0.5)
                c.setHslF(c.hslHueF(), c.hslSaturationF(), 1.0 - c.lightnessF() * 0.6);
            // Copies the text since the previous match and then the new colour. The variable at
            // marks how far the source is copied, and the rest after the last match is added
            // below.
            out += text.mid(at, m.capturedStart() - at) + c.name();
            at = m.capturedEnd();
        }
        svg = (out + text.mid(at)).toUtf8();
    }
    QIcon icon;
    // The drawing is rendered anew for each size instead of being scaled as a bitmap. 20 and 28
    // are the icon sizes the buttons use, 40 and 56 their doubles for a screen at twice the scale.
    for (const int size : {20, 28, 40, 56}) {
        QBuffer buffer(&svg);
        QImageReader reader(&buffer, "svg");
        reader.setScaledSize(QSize(size, size));
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace

// Shrinks the frame to the work area's size first, so that moving it can then bring it fully
// inside. On an area with columns 0 to 1919, a frame 700 wide at 1800 ends at 2499; moving its
// right edge to 1919 puts its left edge at 1220.
QRect FitIntoWorkArea(const QRect &frame, const QRect &workArea)
{
    QRect fitted(frame.topLeft(), frame.size().boundedTo(workArea.size()));
    if (fitted.right() > workArea.right())
        fitted.moveRight(workArea.right());
    if (fitted.bottom() > workArea.bottom())
        fitted.moveBottom(workArea.bottom());
    if (fitted.left() < workArea.left())
        fitted.moveLeft(workArea.left());
    if (fitted.top() < workArea.top())
        fitted.moveTop(workArea.top());
    return fitted;
}

// ---- History combo box ------------------------------------------------------

THistoryComboBox::THistoryComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    // Enter in the field adds no entry by itself; the list changes through SetItems, which
    // PushToTop uses as well.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(HistoryMax);
    // Typed names are taken as they stand, never completed from the history.
    setCompleter(nullptr);
}

// Returns the exact names, not the shown ones, so that saving the history or refilling the box
// from its own entries does not lose raw bytes.
QStringList THistoryComboBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << Exact(itemText(i));
    return items;
}

// Just the names with raw bytes need an entry, as the shown form of the others is already exact.
// It has to be recorded before the shown form goes into the box, or Items and ExactText could not
// find the way back.
void THistoryComboBox::Remember(const QString &name)
{
    if (HasRawBytes(name))
        FExact.insert(ShownName(name), name);
}

void THistoryComboBox::SetExactEditText(const QString &name)
{
    Remember(name);
    setEditText(ShownName(name));
}

void THistoryComboBox::SetItems(const QStringList &items)
{
    // Clearing and filling change the edited text, because an empty box selects the first entry it
    // receives. The text is therefore saved and restored, and the blocked signals keep the
    // listeners of editTextChanged from reacting to the steps between.
    const QString text = currentText();
    const QSignalBlocker blocker(this);
    clear();
    for (const QString &item : items) {
        Remember(item);
        addItem(ShownName(item));
    }
    setEditText(text);
    // Whoever fills the box, a second entry must make the list reachable.
    SetSimpleStyle(items.size() <= 1);
}

void THistoryComboBox::SetSimpleStyle(bool simple)
{
    FSimple = simple;
    update();
}

void THistoryComboBox::paintEvent(QPaintEvent *)
{
    // The simple style: the same frame and field, but no drop-down button.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (FSimple)
        option.subControls &= ~QStyle::SC_ComboBoxArrow;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void THistoryComboBox::showPopup()
{
    // With one entry or none there is no list to open, by mouse or by keyboard. FPopupShown stays
    // false then, so a later hidePopup does not report a close-up.
    if (FSimple)
        return;
    FPopupShown = true;
    QComboBox::showPopup();
}

void THistoryComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // QComboBox also calls this whenever the box is hidden, e.g. when the
    // window closes: that is no close-up, and running an action then would
    // start the tool on a closing window.
    if (!FPopupShown)
        return;
    FPopupShown = false;
    // After the choice has been taken and the list is gone.
    QMetaObject::invokeMethod(this, &THistoryComboBox::CloseUp, Qt::QueuedConnection);
}

// Works on the exact names and leaves the edited text as it was. A caller that wants the new entry
// shown calls SelectFirst or sets the text itself.
void THistoryComboBox::PushToTop(const QString &text, int maxCount)
{
    QStringList items = Items();
    AddToHistory(items, text, maxCount);
    SetItems(items);
}

void THistoryComboBox::SelectFirst()
{
    if (count() > 0) {
        setCurrentIndex(0);
        setEditText(itemText(0));
    }
}

// The field takes over whatever entry ends up on top, which at startup replaces the text the box
// had before.
void AddToHistory(THistoryComboBox *box, const QString &text)
{
    box->PushToTop(text, box->DropDownCount());
    box->SelectFirst();
}

namespace {

// With an edited text that is no entry, the box has no selected entry.
int SelectedIndex(const QComboBox *box)
{
    // Typing does not move the current index. If "a.exe" is selected and the user changes it to
    // "ab.exe", the index still points at the old entry, so the text has to be compared too.
    const int index = box->currentIndex();
    if (index < 0 || box->itemText(index) != box->currentText())
        return -1;
    return index;
}

// The setup file the box names: a typed relative name means a file in the
// current folder, not beside the program where the tool would look for it.
QString SetupFileOf(const THistoryComboBox *box)
{
    return AbsoluteSetupName(box->ExactText(), CurrentFolder());
}

// Runs queued, after the list has closed. The index is used on Items, which has the same order as
// the box but holds the exact names.
void CloseUpHistory(THistoryComboBox *box)
{
    const int index = SelectedIndex(box);
    box->PushToTop(index >= 0 ? box->Items().at(index) : QString(), HistoryMax);
    box->SelectFirst();
}

} // namespace

// ---- Creation -----------------------------------------------------------------

TMainForm::TMainForm(const QStringList &args, TShellDirDialog *dirDialog, TSelectFromListDialog *listDialog,
                     QWidget *parent)
    : QWidget(parent)
    , FArgs(args)
    , FDirDialog(dirDialog)
    , FListDialog(listDialog)
{
    setObjectName(QStringLiteral("MainForm"));
    // The glyphs live in the GUI library, which is linked statically.
    Q_INIT_RESOURCE(crateview);
    // The widgets have to exist before FormCreate fills them, and the icon resource is registered
    // before that because MakeButton already reads from it.
    CreateComponents();
    FormCreate(args);
}

TMainForm::~TMainForm() = default;

// The dialogs stay the caller's; nothing here deletes them. Either may be null, in which case the
// folder button or the filter button does nothing.
void TMainForm::SetDialogs(TShellDirDialog *dirDialog, TSelectFromListDialog *listDialog)
{
    FDirDialog = dirDialog;
    FListDialog = listDialog;
}

QPushButton *TMainForm::MakeButton(QWidget *parent, const char *objectName, const QString &icon,
                                   const QString &caption, const QString &hint)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setText(caption);
    button->setToolTip(hint);
    // UpdateIcons reads this name to draw the icon again when the palette changes. A button
    // without it keeps the icon it has.
    button->setProperty("iconName", icon);
    button->setIcon(ThemedIcon(icon, palette()));
    button->setIconSize(QSize(20, 20));
    button->setAutoDefault(false);
    return button;
}

void TMainForm::Place(QWidget *w, int left, int top, int width, int height, TAnchors anchors)
{
    w->setGeometry(left, top, width, height);
    // The designed rectangle is stored beside the current one, so ApplyAnchors starts from it on
    // each resize and rounding or clamping cannot add up.
    w->setProperty("designRect", QRect(left, top, width, height));
    w->setProperty("anchors", int(anchors));
}

void TMainForm::ApplyAnchors(QWidget *panel)
{
    // On a panel 771 wide grow is 100: bbFile moves from 630 to 730, and cbFile widens from 616 to
    // 716. A panel narrower than designed gives a negative value, which moves and narrows them
    // instead, down to width 0.
    const int grow = panel->width() - DesignWidth;
    for (QObject *child : panel->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        // Children that did not go through Place have no designed rectangle and are left alone.
        if (!w || !w->property("designRect").isValid())
            continue;
        QRect r = w->property("designRect").toRect();
        switch (TAnchors(w->property("anchors").toInt())) {
        case TAnchors::Right:
            r.moveLeft(r.left() + grow);
            break;
        case TAnchors::Stretch:
            r.setWidth(qMax(0, r.width() + grow));
            break;
        case TAnchors::None:
            break;
        }
        w->setGeometry(r);
    }
}

void TMainForm::CreateComponents()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    setWindowTitle(_("Inspect and unpack InnoSetup files"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/crateview.svg")));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnTop = Named(new QWidget(this), "pnTop");
    // The upper two panels have fixed heights because their children sit at fixed vertical
    // positions. The stretch factor below gives the remaining height to the output.
    pnTop->setFixedHeight(146);
    pnExtract = Named(new QWidget(this), "pnExtract");
    pnExtract->setFixedHeight(115);
    pnBottom = Named(new QWidget(this), "pnBottom");
    layout->addWidget(pnTop);
    layout->addWidget(pnExtract);
    layout->addWidget(pnBottom, 1);

    // Upper panel
    Label2 = Named(new QLabel(_("InnoSetup archive:"), pnTop), "Label2");
    Place(Label2, 10, 10, 200, 14, TAnchors::None);
    cbFile = Named(new THistoryComboBox(pnTop), "cbFile");
    Place(cbFile, 10, 25, 616, 21, TAnchors::Stretch);
    bbFile = MakeButton(pnTop, "bbFile", QStringLiteral("open-setup"), QString(), _("Select InnoSetup archive"));
    Place(bbFile, 630, 15, 36, 34, TAnchors::Right);
    bbList = MakeButton(pnTop, "bbList", QStringLiteral("file-list"), _("File list"),
                        _("Show list of all contained files"));
    Place(bbList, 340, 60, 121, 36, TAnchors::Right);
    bbLang = MakeButton(pnTop, "bbLang", QStringLiteral("languages"), _("Languages"),
                        _("Show list of all supported languages"));
    Place(bbLang, 465, 60, 121, 36, TAnchors::Right);
    bbVerify = MakeButton(pnTop, "bbVerify", QStringLiteral("verify"), _("Verify setup"), QString());
    Place(bbVerify, 300, 100, 141, 36, TAnchors::Right);
    bbExtract = MakeButton(pnTop, "bbExtract", QStringLiteral("extract"), _("Extract files"), QString());
    Place(bbExtract, 445, 100, 141, 36, TAnchors::Right);
    bbVersion = MakeButton(pnTop, "bbVersion", QStringLiteral("versions"), QString(),
                           _("Show list of all supported Inno Setup versions"));
    Place(bbVersion, 590, 60, 36, 36, TAnchors::Right);
    bbOptions = MakeButton(pnTop, "bbOptions", QStringLiteral("select-tool"), QString(), _("Select unpack tool"));
    Place(bbOptions, 590, 100, 36, 36, TAnchors::Right);
    bbInfo = MakeButton(pnTop, "bbInfo", QStringLiteral("about"), QString(), _("About the program"));
    Place(bbInfo, 630, 60, 36, 36, TAnchors::Right);
    bbExit = MakeButton(pnTop, "bbExit", QStringLiteral("quit"), QString(), _("Quit program"));
    Place(bbExit, 630, 100, 36, 36, TAnchors::Right);
    cxEmbedded = Named(new QCheckBox(_("Process embedded files"), pnTop), "cxEmbedded");
    Place(cxEmbedded, 10, 60, 281, 17, TAnchors::Stretch);
    cxEncrypted = Named(new QCheckBox(_("InnoSetup archive is encrypted"), pnTop), "cxEncrypted");
    Place(cxEncrypted, 10, 80, 281, 17, TAnchors::Stretch);
    laPassword = Named(new QLabel(_("Password:"), pnTop), "laPassword");
    // The label sits left of the field; a longer (translated) label narrows
    // the field from the left, which ends where designed, clear of the
    // Contents button.
    const int labelWidth = laPassword->sizeHint().width();
    Place(laPassword, 10, 118, labelWidth, 14, TAnchors::None);
    edPassword = Named(new QLineEdit(pnTop), "edPassword");
    edPassword->setEchoMode(QLineEdit::Password);
    laPassword->setBuddy(edPassword);
    // A label 50 wide puts the field at 64 with a width of 117, so it ends at 181. A label of 40
    // would give 54, but the field starts at 60 at the earliest and keeps a width of at least 60.
    const int passwordLeft = qMax(60, 10 + labelWidth + 4);
    Place(edPassword, passwordLeft, 115, qMax(60, 181 - passwordLeft), 21, TAnchors::None);
    bbSetupInfo = MakeButton(pnTop, "bbSetupInfo", QStringLiteral("setup-info"), QString(),
                             _("Show general information"));
    Place(bbSetupInfo, 300, 60, 36, 36, TAnchors::Right);
    bbContents = MakeButton(pnTop, "bbContents", QStringLiteral("contents"), _("Contents"),
                            _("Show the setup's contents as a tree: preview, select and extract"));
    Place(bbContents, 190, 100, 106, 36, TAnchors::Right);

    // Extraction panel
    Label1 = Named(new QLabel(_("Extract to directory:"), pnExtract), "Label1");
    Place(Label1, 10, 0, 200, 14, TAnchors::None);
    cbDir = Named(new THistoryComboBox(pnExtract), "cbDir");
    cbDir->setToolTip(_("Extract files to this directory"));
    Place(cbDir, 10, 15, 596, 21, TAnchors::Stretch);
    bbDir = MakeButton(pnExtract, "bbDir", QStringLiteral("select-dir"), QString(),
                       _("Select directory for extracted files"));
    Place(bbDir, 640, 10, 26, 26, TAnchors::Right);
    bbCopyPath = MakeButton(pnExtract, "bbCopyPath", QStringLiteral("copy-path"), QString(),
                            _("Use directory of setup archive"));
    Place(bbCopyPath, 610, 10, 26, 26, TAnchors::Right);
    bbStart = MakeButton(pnExtract, "bbStart", QStringLiteral("start"), _("Extract"), _("Start extraction"));
    bbStart->setIconSize(QSize(28, 28));
    Place(bbStart, 560, 55, 106, 51, TAnchors::Right);
    cxStrip = Named(new QCheckBox(_("Without paths"), pnExtract), "cxStrip");
    Place(cxStrip, 65, 90, 131, 17, TAnchors::None);
    cxDupl = Named(new QCheckBox(_("Process duplicate files"), pnExtract), "cxDupl");
    Place(cxDupl, 205, 90, 171, 17, TAnchors::None);
    cxOverwrite = Named(new QCheckBox(_("Overwrite files"), pnExtract), "cxOverwrite");
    Place(cxOverwrite, 385, 90, 161, 17, TAnchors::None);
    Label3 = Named(new QLabel(_("File filter:"), pnExtract), "Label3");
    Place(Label3, 10, 45, 200, 14, TAnchors::None);
    cbFilter = Named(new THistoryComboBox(pnExtract), "cbFilter");
    Place(cbFilter, 10, 60, 476, 21, TAnchors::Stretch);
    bbScript = MakeButton(pnExtract, "bbScript", QStringLiteral("script"), QString(), _("Filter for install script"));
    Place(bbScript, 490, 55, 31, 31, TAnchors::Right);
    bbFilter = MakeButton(pnExtract, "bbFilter", QStringLiteral("filter"), QString(), _("Edit file filter"));
    Place(bbFilter, 525, 55, 31, 31, TAnchors::Right);

    // Output pane
    auto *column = new QVBoxLayout(pnBottom);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    column->addLayout(bottom, 1);
    // The pane keeps a reference to ConsoleText, the same list the runner fills, so output is not
    // copied. The three pointers below are shortcuts to the pane's own children.
    paShowText = new TOutputPane(ConsoleText, pnBottom);
    pbShowText = paShowText->pbShowText;
    sbVert = paShowText->sbVert;
    sbHorz = paShowText->sbHorz;
    pnTools = Named(new QWidget(pnBottom), "pnTools");
    pnTools->setFixedWidth(36);
    bottom->addWidget(paShowText, 1);
    bottom->addWidget(pnTools);
    bbCopyResult = MakeButton(pnTools, "bbCopyResult", QStringLiteral("copy-output"), QString(),
                              _("Copy output to clipboard"));
    bbCopyResult->setGeometry(2, 0, 31, 31);
    bbUp = MakeButton(pnTools, "bbUp", QStringLiteral("scroll-top"), QString(), _("Scroll up"));
    bbUp->setGeometry(2, 35, 31, 31);
    bbDown = MakeButton(pnTools, "bbDown", QStringLiteral("scroll-end"), QString(), _("Scroll down"));
    bbDown->setGeometry(2, 70, 31, 31);

    // The run strip below the pane, shown while the tool runs.
    pnRun = Named(new QWidget(pnBottom), "pnRun");
    auto *strip = new QHBoxLayout(pnRun);
    strip->setContentsMargins(4, 3, 4, 3);
    pbProgress = Named(new QProgressBar(pnRun), "pbProgress");
    pbProgress->setTextVisible(true);
    bbStop = MakeButton(pnRun, "bbStop", QStringLiteral("stop"), _("Stop"), _("Stop the unpack tool (Esc)"));
    // Clickable while the rest of the window is busy.
    bbStop->setCursor(Qt::ArrowCursor);
    strip->addWidget(pbProgress, 1);
    strip->addWidget(bbStop);
    pnRun->hide();
    column->addWidget(pnRun);

    // Tab order as designed: upper panel, extraction panel, output buttons.
    const QList<QWidget *> order{cbFile,   bbFile,   bbList,      bbLang,      bbVerify,   bbExtract, bbVersion,
                                 bbOptions, bbInfo,  bbExit,      cxEmbedded,  cxEncrypted, edPassword, bbSetupInfo,
                                 cbDir,    bbDir,    bbCopyPath,  bbStart,     cxStrip,    cxDupl,    cxOverwrite,
                                 cbFilter, bbScript, bbFilter,    bbCopyResult, bbUp,      bbDown,
                                 paShowText};
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
    // The chain above leaves bbContents out. These two calls put it between bbList and bbLang, and
    // the order after bbLang stays as it was.
    setTabOrder(bbList, bbContents);
    setTabOrder(bbContents, bbLang);

    // The panels are watched for their resize, which is when ApplyAnchors runs. The folder box and
    // its line edit are both watched, since either can be the one that loses the focus.
    for (QWidget *panel : {pnTop, pnExtract})
        panel->installEventFilter(this);
    cbDir->installEventFilter(this);
    cbDir->lineEdit()->installEventFilter(this);

    connect(bbFile, &QPushButton::clicked, this, &TMainForm::bbFileClick);
    connect(bbList, &QPushButton::clicked, this, &TMainForm::bbListClick);
    connect(bbLang, &QPushButton::clicked, this, &TMainForm::bbLangClick);
    connect(bbVerify, &QPushButton::clicked, this, &TMainForm::bbVerifyClick);
    connect(bbExtract, &QPushButton::clicked, this, &TMainForm::bbExtractClick);
    connect(bbVersion, &QPushButton::clicked, this, &TMainForm::bbVersionClick);
    connect(bbOptions, &QPushButton::clicked, this, &TMainForm::bbOptionsClick);
    connect(bbInfo, &QPushButton::clicked, this, &TMainForm::bbInfoClick);
    connect(bbExit, &QPushButton::clicked, this, &TMainForm::bbExitClick);
    connect(bbSetupInfo, &QPushButton::clicked, this, &TMainForm::bbSetupInfoClick);
    // The clicked signal comes from the user, not from setChecked. Loading the state of the check
    // boxes in FormCreate therefore starts no run.
    connect(cxEmbedded, &QCheckBox::clicked, this, &TMainForm::bbListClick);
    connect(cxEncrypted, &QCheckBox::clicked, this, &TMainForm::cxEncryptedClick);
    connect(bbDir, &QPushButton::clicked, this, &TMainForm::bbDirClick);
    connect(bbCopyPath, &QPushButton::clicked, this, &TMainForm::bbCopyPathClick);
    connect(bbStart, &QPushButton::clicked, this, &TMainForm::bbStartClick);
    connect(bbScript, &QPushButton::clicked, this, &TMainForm::bbScriptClick);
    connect(bbFilter, &QPushButton::clicked, this, &TMainForm::bbFilterClick);
    connect(bbCopyResult, &QPushButton::clicked, this, &TMainForm::bbCopyResultClick);
    connect(bbUp, &QPushButton::clicked, this, &TMainForm::bbUpClick);
    connect(bbDown, &QPushButton::clicked, this, &TMainForm::bbDownClick);
    connect(bbStop, &QPushButton::clicked, this, &TMainForm::bbStopClick);
    // Enter runs the general information for the typed name, as a choice from the list does.
    connect(cbFile->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        // The typed name is made absolute first. Just an existing file enters the history, but the
        // field gets the full name and the run starts in both cases, so the user can see which
        // path was meant.
        const QString name = SetupFileOf(cbFile);
        if (IsExistingFile(name))
            cbFile->PushToTop(name, HistoryMax);
        cbFile->SetExactEditText(name);
        bbSetupInfoClick();
    });
    // The suggested destination depends on the setup file, so it follows each change of the name.
    connect(cbFile, &QComboBox::editTextChanged, this, &TMainForm::UpdateDestinationHints);
    connect(cbFile, &THistoryComboBox::CloseUp, this, &TMainForm::cbFileCloseUp);
    connect(cbDir, &THistoryComboBox::CloseUp, this, &TMainForm::cbDirCloseUp);
    connect(cbFilter, &THistoryComboBox::CloseUp, this, &TMainForm::cbFilterCloseUp);
    connect(paShowText, &TOutputPane::CopyRequested, this, &TMainForm::bbCopyResultClick);
    connect(bbContents, &QPushButton::clicked, this, &TMainForm::bbContentsClick);
}

CommandLineState TMainForm::ControlState() const
{
    // The file, folder and filter are left unset, so after a pass over the arguments a value there
    // means that the command line named one. The switches start from the controls and keep their
    // state unless an argument changes them.
    CommandLineState state;
    state.embedded = cxEmbedded->isChecked();
    state.strip = cxStrip->isChecked();
    state.dupl = cxDupl->isChecked();
    state.overwrite = cxOverwrite->isChecked();
    state.encrypted = cxEncrypted->isChecked();
    state.password = edPassword->text();
    return state;
}

// Leaves file, folder and filter aside; FormCreate puts them into their boxes itself. It also does
// not show or hide the password field, for which cxEncryptedClick has to be called.
void TMainForm::SetControlState(const CommandLineState &state)
{
    cxEmbedded->setChecked(state.embedded);
    cxStrip->setChecked(state.strip);
    cxDupl->setChecked(state.dupl);
    cxOverwrite->setChecked(state.overwrite);
    edPassword->setText(state.password);
    cxEncrypted->setChecked(state.encrypted);
}

void TMainForm::FormCreate(const QStringList &args)
{
    setAcceptDrops(true);
    InitUserFolders(AppPath, UserPath, ProgPath, true);
    const TProgramInfo info = InitProgramInfo(QStringLiteral("Crateview"), QStringLiteral(" 2.0.0"),
                                              QStringLiteral(CRATEVIEW_COPYRIGHT), 3);
    ProgVersName = info.Title;
    ProgVersDate = info.Date;

    // First pass: options, and what goes to the top of the histories.
    CommandLineState first = ControlState();
    ApplyFirstPass(args, first, SlashStartsPaths(), IsExistingFile);
    if (first.setupFile)
        first.setupFile = AbsoluteSetupName(*first.setupFile, CurrentFolder());
    SetControlState(first);

    // This is why the arguments are read once before the settings: the portable switch helps to
    // decide which settings file is used.
    IniName = SettingsFileName(first.portable, AppPath, IsUsbDrive(ProgramDir()), ProgramDir(),
                               ProgramBaseName(), ProgramFileName());
    // Read once: the window's values and the three histories come from the
    // same content, which is written back once at close.
    FSettings = std::make_unique<TUnicodeIniFile>(IniName, iaRead);
    if (FSettings->Damaged())
        SetDamagedSettingsAside();
    const TUnicodeIniFile &ini = *FSettings;
    const QString config = QStringLiteral("Config");
    // The present position and the designed size serve as defaults when the file has no value.
    move(ini.ReadInteger(config, QStringLiteral("Left"), x()), ini.ReadInteger(config, QStringLiteral("Top"), y()));
    resize(ini.ReadInteger(config, QStringLiteral("Width"), DesignedClientSize.width()),
           ini.ReadInteger(config, QStringLiteral("Height"), DesignedClientSize.height()));
    // A placement saved on another screen, or at another scale, must not
    // put the buttons out of reach.
    FitPlacement();
    UnpProg = ini.ReadString(config, QStringLiteral("Unpacker"), QString());
    FContentsSettings = ReadContentsSettings(ini);

    QStringList filters;
    LoadHistory(ini, QStringLiteral("Filter"), QString(), filters, HistoryMax, false);
    if (filters.isEmpty())
        filters << QStringLiteral("*.*");
    cbFilter->SetItems(filters);
    AddToHistory(cbFilter, first.filter.value_or(QString()));

    QStringList files;
    LoadHistory(ini, QStringLiteral("Files"), QStringLiteral("Name"), files, HistoryMax, false);
    // Runs from the end so that a removal does not shift entries still to be checked. Taking out
    // entry 2 of 4 moves just entry 3, which has been seen already.
    for (qsizetype i = files.size() - 1; i >= 0; --i)
        if (!IsExistingFile(files.at(i)))
            files.removeAt(i);
    cbFile->SetItems(files);
    AddToHistory(cbFile, first.setupFile.value_or(QString()));

    QStringList dirs;
    LoadHistory(ini, QStringLiteral("Directories"), QStringLiteral("Name"), dirs, HistoryMax, false);
    cbDir->SetItems(dirs);
    AddToHistory(cbDir, first.dir.value_or(QString()));

    // The extraction panel starts hidden; bbExtractClick toggles it.
    pnExtract->hide();
    // A provisional value; FormShow sets it from the version of the tool it settles on.
    NewUnp = true;
    setWindowTitle(ProgVersName + QStringLiteral(" - ") + _("Inspect and unpack InnoSetup files"));

    // Second pass: what the command line says wins over the stored values.
    CommandLineState second = ControlState();
    ApplySecondPass(args, second, SlashStartsPaths(), IsExistingFile);
    SetControlState(second);
    // setChecked sends no clicked signal, so the password field has to be shown or hidden by hand
    // here.
    cxEncryptedClick();
    // Now just the edited text is set; the first pass has already put these names into the
    // histories.
    if (second.setupFile)
        cbFile->SetExactEditText(AbsoluteSetupName(*second.setupFile, CurrentFolder()));
    if (second.dir)
        cbDir->setEditText(*second.dir);
    if (second.filter)
        cbFilter->setEditText(*second.filter);
    FOpenContents = second.contents;

    ConsoleText.clear();
}

// ---- Show and close -------------------------------------------------------------

void TMainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window that is hidden and shown again gets another show event, but the startup steps must
    // not run twice.
    if (!FShown) {
        FShown = true;
        // After the window has been painted once.
        QTimer::singleShot(0, this, &TMainForm::FormShow);
    }
}

void TMainForm::SetDamagedSettingsAside()
{
    // Kept byte for byte beside the fresh one, so nothing of it is lost.
    const QString backup = IniName + QStringLiteral(".bak");
    // QFile::rename and QFile::copy do not replace an existing file, so an older backup has to go
    // first.
    QFile::remove(backup);
    if (QFile::rename(IniName, backup) || QFile::copy(IniName, backup)) {
        FSettingsNote = QString(_("The settings file \"%1\" could not be read. It was kept as \"%2\"; "
                                  "Crateview starts with its default settings."))
                            .arg(IniName, backup);
    } else {
        // With no backup made, the file on disk is the sole copy. The flag makes FormClose return
        // before it writes anything.
        FKeepSettingsFile = true;
        FSettingsNote = QString(_("The settings file \"%1\" could not be read, nor kept as \"%2\"; "
                                  "Crateview starts with its default settings and leaves the file alone."))
                            .arg(IniName, backup);
    }
    // A fresh object drops the content that could not be read. It gets the real name afterwards,
    // so that closing the window writes to the usual file.
    FSettings = std::make_unique<TUnicodeIniFile>(QString(), iaRead);
    FSettings->SetFileName(IniName);
}

void TMainForm::FitPlacement()
{
    // Before the first show the frame is not known yet: the client area
    // stands for it, and the fit is done again once the window is framed.
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QScreen *screen = NearestScreen(frame.center());
    if (!screen)
        return;
    // A placement that already fits is left untouched below, so a normal start causes no extra
    // move or resize.
    const QRect fitted = FitIntoWorkArea(frame, screen->availableGeometry());
    if (fitted == frame)
        return;
    // move places the frame, but resize sets the client area, so the decoration has to be taken
    // off. With borders of 16 by 39, a frame fitted to 1920 by 1040 needs a client area of 1904 by
    // 1001.
    const QSize frameSize = frame.size() - client.size();
    move(fitted.topLeft());
    resize(fitted.size() - frameSize);
}

void TMainForm::FormShow()
{
    FitPlacement();
    if (!FSettingsNote.isEmpty())
        ErrorDialog(CenterPos, FSettingsNote);
    // The tool is looked for in three steps: the stored name, then the usual name in the program's
    // folder, then the user's choice. If the user cancels, the window closes, since there is
    // nothing to run.
    if (!IsExistingFile(UnpProg))
        UnpProg = ProgramDir() + UnpackToolName();
    if (!IsExistingFile(UnpProg) && !SelectUnpacker()) {
        close();
        return;
    }
    // Version and abilities belong to the tool just found and must be known before the first run,
    // as ActionInput and the runner's configuration pass them on.
    NewUnp = IsNewUnpacker();
    UnpAbilities = ReadToolAbilities(UnpProg);
    UpdateDestinationHints();
    if (IsExistingFile(cbFile->ExactText()))
        bbSetupInfoClick();
    else
        bbFileClick();
    // The run above has ended by now, because Run returns when the tool is done.
    if (FOpenContents)
        bbContentsClick();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Destroying the window now would take away the widgets and callbacks the runner still uses.
    // The event is refused, and the scope guard in RunUnpackTool closes the window afterwards.
    if (FRunning) {
        // Stopped as Stop does; the window closes once the tool has ended.
        FCloseRequested = true;
        FStopRequested = true;
        event->ignore();
        return;
    }
    // Has to come before the Contents windows are closed, because it takes the settings from those
    // still visible. Its result is not looked at: a failed write shows its message and the window
    // closes anyway.
    FormClose();
    event->accept();
    // Its Contents windows go with it, even when a window opened from the
    // desktop keeps the program running.
    for (TContentsWindow *open : findChildren<TContentsWindow *>(QString(), Qt::FindDirectChildrenOnly))
        open->close();
}

void TMainForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        UpdateIcons();
}

void TMainForm::UpdateIcons()
{
    // Buttons without a stored icon name are passed over, so the search over all descendants does
    // no harm to buttons made elsewhere.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        const QString name = button->property("iconName").toString();
        if (!name.isEmpty())
            button->setIcon(ThemedIcon(name, palette()));
    }
}

bool TMainForm::FormClose()
{
    // Set before the first write, so another close neither writes again nor repeats the error box,
    // even if the first attempt failed.
    if (FCloseWritten)
        return true;
    FCloseWritten = true;
    // One error box is enough: every later write goes to the same file.
    try {
        if (FKeepSettingsFile)
            return true;
        TUnicodeIniFile &ini = *FSettings;
        ini.PrepareForWrite();
        const QString config = QStringLiteral("Config");
        ini.WriteInteger(config, QStringLiteral("Left"), x());
        ini.WriteInteger(config, QStringLiteral("Top"), y());
        ini.WriteInteger(config, QStringLiteral("Width"), width());
        ini.WriteInteger(config, QStringLiteral("Height"), height());
        ini.WriteString(config, QStringLiteral("Unpacker"), UnpProg);
        SaveHistory(ini, QStringLiteral("Filter"), QString(), true, cbFilter->Items(), HistoryMax, false);
        SaveHistory(ini, QStringLiteral("Files"), QStringLiteral("Name"), true, cbFile->Items(), HistoryMax, false);
        SaveHistory(ini, QStringLiteral("Directories"), QStringLiteral("Name"), true, cbDir->Items(), HistoryMax,
                    false);
        // A Contents window still open leaves its state as one that closed.
        for (TContentsWindow *open : findChildren<TContentsWindow *>(QString(), Qt::FindDirectChildrenOnly))
            if (open->isVisible())
                FContentsSettings = open->CurrentSettings();
        // If no such window is visible, the values last reported through SettingsChanged, or those
        // read at startup, are written back.
        WriteContentsSettings(ini, FContentsSettings);
        ini.Commit();
    } catch (const EIniFileError &error) {
        ErrorDialog(CenterPos, error.Message());
        return false;
    }
    return true;
}

// ---- Tool and setup file ----------------------------------------------------------

QStringList TMainForm::ChooseFiles(const QString &title, const QString &startDir, const QString &fileName,
                                   const QString &filter, int filterIndex)
{
    QFileDialog dialog(this, title, startDir);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (MsgDialogs::testMode())
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList filters = NameFilters(filter);
    dialog.setNameFilters(filters);
    // The index counts from 0. One outside the list leaves the dialog on its own choice of filter.
    if (filterIndex >= 0 && filterIndex < filters.size())
        dialog.selectNameFilter(filters.at(filterIndex));
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    // Cancel gives an empty list, which the callers take as "change nothing".
    if (ExecModal(&dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

bool TMainForm::SelectUnpacker()
{
    const QString startDir = UnpProg.isEmpty() ? ProgPath : ExtractFilePath(UnpProg);
    // Cuts off as many characters as the folder part has; what remains is the file name, which the
    // dialog selects in advance.
    const QString name = UnpProg.mid(ExtractFilePath(UnpProg).size());
    const QStringList chosen = ChooseFiles(UnpackToolSearchTitle(), startDir, name,
                                           _("Programs|*.exe|All files|*.*"), UnpackToolFilterIndex());
    if (chosen.isEmpty())
        return false;
    // NewUnp and UnpAbilities describe the tool in UnpProg, so the three have to change together.
    // A cancelled dialog has returned before this and leaves the old set intact.
    UnpProg = chosen.first();
    NewUnp = IsNewUnpacker();
    UnpAbilities = ReadToolAbilities(UnpProg);
    return true;
}

bool TMainForm::IsNewUnpacker()
{
    TVersionNumbers numbers;
    // A tool whose version cannot be read counts as not new.
    if (!ReadVersionNumbers(UnpProg, numbers))
        return false;
    return IsNewUnpackerVersion(numbers.Major, numbers.Minor);
}

void TMainForm::bbOptionsClick()
{
    SelectUnpacker();
}

void TMainForm::bbExitClick()
{
    close();
}

void TMainForm::bbFileClick()
{
    const QString current = cbFile->ExactText();
    const QString startDir = current.isEmpty() ? UserPath : ExtractFilePath(current);
    const QStringList chosen = ChooseFiles(_("Select InnoSetup archive"), startDir, QString(),
                                           _("Programs|*.exe|All files|*.*"), 0);
    if (chosen.isEmpty())
        return;
    // PushToTop keeps the old text in the field, so the chosen name has to be set as well before
    // the run reads it.
    cbFile->PushToTop(chosen.first(), HistoryMax);
    cbFile->SetExactEditText(chosen.first());
    bbSetupInfoClick();
}

// The history is put in order first, because the run takes its file name from the text that
// SelectFirst leaves in the box.
void TMainForm::cbFileCloseUp()
{
    CloseUpHistory(cbFile);
    bbSetupInfoClick();
}

void TMainForm::cbFilterCloseUp()
{
    CloseUpHistory(cbFilter);
}

void TMainForm::cbDirCloseUp()
{
    CloseUpHistory(cbDir);
}

// Called by eventFilter when the focus moves on to another control of the window, which is when a
// typed folder counts as finished.
void TMainForm::cbDirExit()
{
    cbDir->PushToTop(cbDir->currentText(), HistoryMax);
    cbDir->SelectFirst();
}

void TMainForm::bbCopyPathClick()
{
    // For a setup file /data/setup.exe this gives /data/setup, a folder beside the file. A
    // relative name has been made absolute before that.
    AddToHistory(cbDir, DelExt(SetupFileOf(cbFile)));
}

void TMainForm::UpdateDestinationHints()
{
    // Uses the same snapshot as a run, so the folder in the hint is worked out from the values an
    // extraction would get. The placeholder shows while the field is empty.
    const TActionInput in = ActionInput();
    cbDir->lineEdit()->setPlaceholderText(QString(_("%1 (the setup file's folder)")).arg(EmptyDestinationFolder(in)));
    QString tip = _("Use directory of setup archive");
    const QString named = DelExt(in.File);
    if (!named.isEmpty())
        tip += u'\n' + QString(_("Fills in a folder named after the setup file, beside it: %1")).arg(named);
    bbCopyPath->setToolTip(tip);
}

void TMainForm::bbDirClick()
{
    if (!FDirDialog)
        return;
    // The variable goes both ways: it carries the starting folder into the dialog and the chosen
    // one out. An empty field starts at the setup file's folder.
    QString dir = cbDir->currentText();
    if (dir.isEmpty())
        dir = ExtractFilePath(cbFile->ExactText());
    if (!FDirDialog->Execute(_("Select directory for extracted files"), true, true, false, UserPath, dir))
        return;
    cbDir->PushToTop(dir, HistoryMax);
    cbDir->setEditText(dir);
}

void TMainForm::bbFilterClick()
{
    if (!FListDialog)
        return;
    // The filter is taken apart at the semicolons, edited as a list and joined again:
    // "*.exe;*.dll" becomes two rows and comes back as one text. After a cancel the field keeps
    // its text.
    QStringList list = ReadDelimitedText(cbFilter->currentText(), u';', false);
    QString text;
    const int result = FListDialog->Execute(BelowRightPos(bbFilter, 5, 5), ProgVersName, _("Extract files matching:"),
                                            QString(), TSelectOptions{soEdit, soOrder}, 0, tcLower,
                                            QStringLiteral("*.*"), list, text, true, TCheckEntry());
    if (result != mrOk)
        return;
    const QString joined = WriteDelimitedText(list, u';', false);
    cbFilter->setEditText(joined);
    cbFilter->PushToTop(joined, HistoryMax);
}

QString TMainForm::AboutText() const
{
    const QString crlf = QStringLiteral("\r\n");
    return ProgVersName + QStringLiteral(" - ") + ProgVersDate + crlf + _("Inspect and unpack InnoSetup files") + crlf
        + ProgramVersionInfo.Copyright + crlf + QStringLiteral("E-Mail: ") + QStringLiteral(CRATEVIEW_CONTACT) + crlf
        + crlf + CommandLineHelpText();
}

void TMainForm::bbInfoClick()
{
    InfoDialog(CenterPos, AboutText());
}

// ---- Drops ---------------------------------------------------------------------------

namespace {

QStringList DroppedFiles(const QMimeData *mime)
{
    QStringList names;
    // Links to the web and other URLs without a local file are passed over.
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            names << LocalFileOfUrl(url);
    return names;
}

bool IsExeName(const QString &name)
{
    return GetExt(name).compare(QLatin1String("exe"), Qt::CaseInsensitive) == 0;
}

} // namespace

void TMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    // The cursor promises a drop only when there is something to take.
    const QStringList names = DroppedFiles(event->mimeData());
    // One program among the files is enough; DropFiles uses the same test to pick it.
    if (std::any_of(names.begin(), names.end(), IsExeName))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TMainForm::dropEvent(QDropEvent *event)
{
    // The names are copied out now because the MIME data belongs to the event, which is gone when
    // the queued call runs.
    const QStringList names = DroppedFiles(event->mimeData());
    event->acceptProposedAction();
    // Not inside the drop: the handler may run the tool and open dialogs.
    QTimer::singleShot(0, this, [this, names] { DropFiles(names); });
}

void TMainForm::DropFiles(const QStringList &fileNames)
{
    if (fileNames.isEmpty())
        return;
    // A README dropped along with the setup does not spoil the drop.
    const auto exe = std::find_if(fileNames.begin(), fileNames.end(), IsExeName);
    // The first match in the order of the drop is taken, and further programs are ignored.
    if (exe == fileNames.end()) {
        ErrorDialog(CenterPos, _("This application only allows dropping of exe files!"));
        return;
    }
    const QString name = *exe;
    cbFile->PushToTop(name, HistoryMax);
    cbFile->SetExactEditText(name);
    raise();
    activateWindow();
    bbSetupInfoClick();
}

// ---- Actions ---------------------------------------------------------------------------

TActionInput TMainForm::ActionInput() const
{
    // Collects the controls, the tool and its abilities in one value, so that a run is built from
    // a single moment. Later changes in the window do not reach it; Run takes a new snapshot after
    // asking for the password.
    TActionInput in;
    in.File = SetupFileOf(cbFile);
    in.Dir = cbDir->currentText();
    in.Filter = cbFilter->currentText();
    in.Embedded = cxEmbedded->isChecked();
    in.Encrypted = cxEncrypted->isChecked();
    in.Password = edPassword->text();
    in.Strip = cxStrip->isChecked();
    in.Overwrite = cxOverwrite->isChecked();
    in.Dupl = cxDupl->isChecked();
    in.UnpProg = UnpProg;
    in.PasswordOnInput = UnpAbilities.PasswordOnInput;
    in.LacksEmbedded = UnpAbilities.LacksEmbedded;
    in.Progress = UnpAbilities.Progress;
    in.OurTool = UnpAbilities.OurTool;
    in.ProgramDir = ProgramDir();
    return in;
}

void TMainForm::Run(TUnpackAction action)
{
    const TActionInput in = ActionInput();
    const TRunResult result = RunUnpackTool(BuildToolRun(action, in));
    // During the run the user may have closed or hidden the window; then no password box may open.
    if (!result.PasswordNeeded || FCloseRequested || !isVisible())
        return;
    // The general information and the languages do not send the password,
    // but an installer whose headers are encrypted needs it for them too.
    const bool sentPassword = action != TUnpackAction::SetupInfo && action != TUnpackAction::Languages;
    const bool given = in.Encrypted && !in.Password.isEmpty();
    // The tool had the password and still asks for one, so the same run again would end the same
    // way. Its output stays in the pane.
    if (sentPassword && given)
        return;
    // The tool says it needs a password that was not given: ask, then run
    // again with it (one given in the window is simply sent this time).
    if (!given) {
        QString password;
        if (!AskPassword(password))
            return;
        edPassword->setText(password);
        // The password is kept in the window, so the next action sends it without asking. The
        // check box has to be set too, since a password counts as given just together with it.
        cxEncrypted->setChecked(true);
        cxEncryptedClick();
    }
    // The first snapshot still has the old password, so a second one is needed. For SetupInfo and
    // Languages the option is added by hand, as the run built for them does not contain it.
    const TActionInput again = ActionInput();
    TToolRun run = BuildToolRun(action, again);
    if (!sentPassword)
        AddPasswordOption(run, again);
    RunUnpackTool(run);
}

bool TMainForm::AskPassword(QString &password)
{
    return ShowInputStringDialog(CenterPos, ProgVersName, _("This installer needs a password:"), password, true);
}

void TMainForm::bbListClick()
{
    // This is also the slot of cxEmbedded. RunUnpackTool refuses to run in a hidden window, but
    // the extraction panel would already have been changed by then.
    if (!isVisible())
        return;
    pnExtract->hide();
    Run(TUnpackAction::List);
}

void TMainForm::bbVerifyClick()
{
    pnExtract->hide();
    Run(TUnpackAction::Verify);
}

void TMainForm::bbSetupInfoClick()
{
    Run(TUnpackAction::SetupInfo);
}

void TMainForm::bbLangClick()
{
    Run(TUnpackAction::Languages);
}

void TMainForm::bbVersionClick()
{
    Run(TUnpackAction::Versions);
}

void TMainForm::bbStartClick()
{
    Run(TUnpackAction::Extract);
}

void TMainForm::bbExtractClick()
{
    pnExtract->setVisible(!pnExtract->isVisible());
}

void TMainForm::bbScriptClick()
{
    cbFilter->setEditText(QStringLiteral("install_script.iss"));
}

void TMainForm::cxEncryptedClick()
{
    // Hiding the field does not clear it: the typed password is still there when the box is
    // checked again.
    edPassword->setVisible(cxEncrypted->isChecked());
    laPassword->setVisible(cxEncrypted->isChecked());
}

void TMainForm::bbContentsClick()
{
    const QString setupFile = SetupFileOf(cbFile);
    // Checked here because the Contents window is made for one fixed file; the message has the
    // form of a system error, with the name in front.
    if (!IsExistingFile(setupFile)) {
        ErrorDialog(CenterPos, setupFile + QStringLiteral(": ") + SystemErrorText(FileNotFoundCode()));
        return;
    }
    // One window per setup file, also one opened from the desktop; another
    // click brings it up again.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *open = qobject_cast<TContentsWindow *>(top);
        if (open && open->SetupFile == setupFile && open->isVisible()) {
            open->raise();
            open->activateWindow();
            return;
        }
    }
    auto *window = new TContentsWindow(setupFile, UnpProg, FDirDialog, this);
    // Frees the window when the user closes it; as a child it would otherwise stay until the main
    // window goes.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->ApplySettings(FContentsSettings);
    // Carries changed settings back, so that the next Contents window starts with them and
    // FormClose can save them.
    connect(window, &TContentsWindow::SettingsChanged, this,
            [this](const TContentsSettings &settings) { FContentsSettings = settings; });
    window->show();
}

int TMainForm::WaitStepMs = 10000;

namespace {

// While the tool runs the window paints and answers the window manager, but
// what the user does to it is dropped, as if the window were busy: no second
// run can start and nothing changes under the running one. Dialogs the run
// opens are windows of their own and stay usable. Stop, and Esc anywhere in
// the window, get through; a close reaches the window, which stops the tool
// first.
class TInputBlocker : public QObject {
public:
    TInputBlocker(QWidget *window, QWidget *stop, std::function<void()> onEscape)
        : m_window(window)
        , m_stop(stop)
        , m_onEscape(std::move(onEscape))
    {
        // Installed on the application, the filter sees an event before its target does, whichever
        // widget that is. The destructor takes it off again, so input is blocked exactly as long
        // as the object lives.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TInputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widget's top-level window decides. A question box has a window of its own and
        // passes, though it was opened from this one.
        if (!watched->isWidgetType() || static_cast<QWidget *>(watched)->window() != m_window)
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        // Children of the button pass too, since a click may be delivered to one of them.
        if (m_stop && (widget == m_stop || m_stop->isAncestorOf(widget)))
            return false;
        // Tested before the list below, which would drop the key press without calling anything.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            m_onEscape();
            return true;
        }
        // Just input is held back. Painting, timers, resizing and the close event fall through to
        // the default and are delivered.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }

private:
    QWidget *m_window;
    QWidget *m_stop;
    std::function<void()> m_onEscape;
};

} // namespace

TRunResult TMainForm::RunUnpackTool(const TToolRun &run)
{
    // Events are served during a run; whatever slips through must not start
    // another, and a window that is hidden or closing runs nothing.
    if (FRunning || !isVisible() || FCloseRequested)
        return {};
    // Set before anything that serves events, because the test above relies on it to refuse a
    // second run.
    FRunning = true;
    FStopRequested = false;
    // Runs however the method is left, also by an exception, so the window cannot stay locked in
    // its running state.
    const auto done = qScopeGuard([this] {
        FRunning = false;
        pnRun->hide();
        if (FCloseRequested) {
            // Asked for during the run; the tool has ended now.
            QTimer::singleShot(0, this, [this] {
                // Reset right before the close. Until then the flag stays set, so Run asks for no
                // password and no new tool starts while the calls unwind.
                FCloseRequested = false;
                close();
            });
        }
    });
    // Created after the scope guard and therefore destroyed before it: input is free again when
    // the run state is cleared.
    const TInputBlocker blocker(this, bbStop, [this] { bbStopClick(); });
    pbProgress->setRange(0, 0); // busy until the tool tells how far it is
    pbProgress->setFormat(QString());
    bbStop->setEnabled(true);
    // A short run shows no strip; a long one shows it while it runs.
    QTimer showStrip;
    showStrip.setSingleShot(true);
    connect(&showStrip, &QTimer::timeout, pnRun, &QWidget::show);
    // Runs shorter than a quarter of a second end without the strip. The timer is destroyed before
    // the scope guard hides the strip, so it cannot show it again afterwards.
    showStrip.start(250);
    // The runner knows no widgets and reaches the window through these functions. They may capture
    // this because the call below returns after the run is over.
    TRunnerServices services;
    services.RefreshOutputPane = [this](bool scrollToEnd) { RefreshOutputPane(scrollToEnd); };
    services.OutputAppended = [this](bool scrollToEnd) { paShowText->Appended(scrollToEnd); };
    services.ErrorBox = [](const QString &text) { ErrorDialog(CenterPos, text); };
    services.Confirm = [this](const QString &question) {
        // The box is noted in FQuestion while the call waits for the answer, so that
        // DismissQuestion can close it from outside as a refusal.
        return ConfirmDialog(CenterPos, question, mbYes, dmActiveForm, [this](QDialog *box) { FQuestion = box; });
    };
    services.DismissQuestion = [this] {
        if (FQuestion)
            FQuestion->reject();
    };
    // Stopping is a request: the buttons and the close event just set the flag, and the runner
    // asks for it.
    services.StopRequested = [this] { return FStopRequested; };
    services.Progress = [this](const TToolProgress &progress) { ShowProgress(progress); };
    // Busy, but Stop still takes a click: the arrow with the busy sign.
    services.SetWaitCursor = [] { QApplication::setOverrideCursor(Qt::BusyCursor); };
    services.RestoreCursor = [] { QApplication::restoreOverrideCursor(); };
    // This call lets the window paint and lets Stop, Esc and a close get through during the run.
    // It is also why FRunning and the input blocker are needed.
    services.ProcessEvents = [] { QCoreApplication::processEvents(); };
    TRunnerConfig config;
    config.NewUnp = NewUnp;
    config.ProgramDir = ProgramDir();
    config.WaitStepMs = WaitStepMs;
    // The leading colons choose the free function; without them the method would name itself.
    return ::RunUnpackTool(ConsoleText, run, config, services);
}

// The first request counts. The disabled button and the new text show that it was taken while the
// tool is still ending.
void TMainForm::bbStopClick()
{
    if (!FRunning || FStopRequested)
        return;
    FStopRequested = true;
    bbStop->setEnabled(false);
    pbProgress->setFormat(_("Stopping ..."));
}

// With 3 of 12 million bytes done the bar stands at 250 and the text says 25 %. Without a byte
// total the files count, 3 of 8 giving 375 and 37 %; with neither total it stays at 0, which
// avoids a division by zero. After a stop request nothing is updated, so the "Stopping ..." text
// stays.
void TMainForm::ShowProgress(const TToolProgress &progress)
{
    if (FStopRequested)
        return;
    // Bytes give the bar (in thousandths, whatever the size); files the words.
    const int permille = progress.TotalBytes > 0 ? int(qMin<qint64>(1000, progress.DoneBytes * 1000 / progress.TotalBytes))
                                                 : (progress.TotalFiles > 0 ? int(progress.DoneFiles * 1000 / progress.TotalFiles) : 0);
    // Leaves the busy display that the range 0 to 0 had switched on at the start of the run.
    pbProgress->setRange(0, 1000);
    pbProgress->setValue(permille);
    pbProgress->setFormat(QString(_("%1 of %2 files, %3 %")).arg(progress.DoneFiles).arg(progress.TotalFiles).arg(permille / 10));
}

// ---- Output pane -------------------------------------------------------------------------

QString TMainForm::StripMarkers(const QString &text) const
{
    return ::StripMarkers(text);
}

void TMainForm::RefreshOutputPane(bool scrollToEnd)
{
    paShowText->Refresh(scrollToEnd);
}

void TMainForm::FormResize()
{
    paShowText->AdaptToSize();
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

bool TMainForm::FormMouseWheel(int delta, QPoint globalPos)
{
    return paShowText->Wheel(delta, globalPos);
}

void TMainForm::bbUpClick()
{
    paShowText->ScrollToTop();
}

void TMainForm::bbDownClick()
{
    paShowText->ScrollToEnd();
}

QString TMainForm::OutputClipboardText() const
{
    const QString lineEnd = ClipboardLineEnd();
    QString all;
    for (const QString &entry : ConsoleText)
        all += entry + lineEnd;
    // The markers are removed in one go from the joined text, so the clipboard gets what the pane
    // shows, without the colours. The setup file's name goes first, followed by an empty line.
    return _("Filename: ") + cbFile->currentText() + lineEnd + lineEnd + StripMarkers(all);
}

void TMainForm::bbCopyResultClick()
{
    QGuiApplication::clipboard()->setText(OutputClipboardText());
}

// ---- Events ----------------------------------------------------------------------------

void TMainForm::wheelEvent(QWheelEvent *event)
{
    // Receives the turns that the child under the mouse did not take. The pane checks the position
    // itself and refuses those outside its text.
    if (FormMouseWheel(event->angleDelta().y(), event->globalPosition().toPoint()))
        event->accept();
    else
        event->ignore();
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // A panel's children are placed anew as soon as it gets a new size, also at its first layout.
    if (event->type() == QEvent::Resize) {
        if (watched == pnTop || watched == pnExtract)
            ApplyAnchors(static_cast<QWidget *>(watched));
    } else if (event->type() == QEvent::FocusOut && (watched == cbDir || watched == cbDir->lineEdit())) {
        // Only when the focus goes to another control of this window: not
        // when the box's own list opens (a window of its own), and not when
        // the whole window loses activation, which would take a half-typed
        // folder into the history or refill a box the user just emptied.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // The new owner of the focus is known by now; it is null when no widget of the program has
        // it, and the typed folder is then left alone.
        const QWidget *next = QApplication::focusWidget();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && next
            && next->window() == this && next != cbDir && !cbDir->isAncestorOf(next))
            cbDirExit();
    }
    // The filter just watches: resize and focus events go on to their target as usual.
    return QWidget::eventFilter(watched, event);
}
