/*
 * Runs a modal window in which the user picks strings from a list and, when the options allow,
 * edits that list. The constructor builds the widgets once at their designed positions; Execute
 * shows, hides and shifts them for the given options, fills the list, runs the window through
 * ExecModal and reads the outcome back. The click handlers change the list widget alone, so
 * cancelling leaves the caller's SList and AText as they were. LayoutPanels reapplies the geometry
 * on each resize and again once Execute knows the column count.
 */
#include "dialogs/SelectFromListDlg.h"

#include "dialogs/InputString.h"
#include "i18n/Translate.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

namespace {

QIcon Glyph(const QWidget *w, const char *themeName, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(themeName), w->style()->standardIcon(fallback));
}

} // namespace

TSelectFromListDialog::TSelectFromListDialog(QWidget *parent)
    : TModalForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                             | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("SelectFromListDialog"));
    setWindowTitle(DGettext(DialogsDomain, N_("Select item from list")));
    setFont(DialogFont(this));
    setSizeGripEnabled(true);
    auto s = [this](int n) { return ScaleToMonitor(n, this); };
    auto tr = [](const char *text) { return DGettext(DialogsDomain, text); };

    paList = new QWidget(this);
    paList->setObjectName(QStringLiteral("paList"));
    lbDesc = new QLabel(paList);
    lbDesc->setObjectName(QStringLiteral("lbDesc"));
    lbDesc->setTextFormat(Qt::PlainText);
    lbDesc->move(s(5), s(7));
    lbxStringList = new QListWidget(paList);
    lbxStringList->setObjectName(QStringLiteral("lbxStringList"));
    lbxStringList->setGeometry(s(5), s(25), s(203), s(397));
    lbxStringList->setUniformItemSizes(true);
    connect(lbxStringList, &QListWidget::itemDoubleClicked, this,
            [this] { lbxStringListDoubleClick(); });

    paEdit = new QWidget(this);
    paEdit->setObjectName(QStringLiteral("paEdit"));
    gbxEdit = new QGroupBox(tr(N_("Edit items")), paEdit);
    gbxEdit->setObjectName(QStringLiteral("gbxEdit"));
    gbxEdit->setGeometry(s(3), s(5), s(131), s(201));
    auto editButton = [&](const char *name, const char *text, const char *hint, int top,
                          const char *icon, QStyle::StandardPixmap fallback) {
        auto *b = new QPushButton(Glyph(this, icon, fallback), tr(text), gbxEdit);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tr(hint));
        b->setGeometry(s(10), s(top), s(111), s(31));
        // Push buttons in a QDialog are auto-default and take Enter while focused; switching that
        // off leaves Enter to OKBtn, the default button.
        b->setAutoDefault(false);
        return b;
    };
    btnInsert = editButton("btnInsert", N_("Add"), N_("Add item"), 20, "list-add",
                           QStyle::SP_FileDialogNewFolder);
    btnDelete = editButton("btnDelete", N_("Remove"), N_("Remove selected items"), 55,
                           "list-remove", QStyle::SP_DialogDiscardButton);
    btnEdit = editButton("btnEdit", N_("Change"), N_("Edit item"), 90, "document-edit",
                         QStyle::SP_FileDialogContentsView);
    btnDefault = editButton("btnDefault", N_("Default"), N_("Reset to default values"), 125,
                            "edit-undo", QStyle::SP_DialogResetButton);
    btnDelAll = editButton("btnDelAll", N_("Remove all"), N_("Remove all items"), 160,
                           "edit-clear", QStyle::SP_TrashIcon);

    gbxMove = new QGroupBox(tr(N_("Move item")), paEdit);
    gbxMove->setObjectName(QStringLiteral("gbxMove"));
    gbxMove->setGeometry(s(3), s(210), s(131), s(61));
    UpBtn = new QPushButton(style()->standardIcon(QStyle::SP_ArrowUp), QString(), gbxMove);
    UpBtn->setObjectName(QStringLiteral("UpBtn"));
    UpBtn->setToolTip(tr(N_("Move item up")));
    UpBtn->setGeometry(s(30), s(20), s(31), s(31));
    UpBtn->setAutoDefault(false);
    DownBtn = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown), QString(), gbxMove);
    DownBtn->setObjectName(QStringLiteral("DownBtn"));
    DownBtn->setToolTip(tr(N_("Move item down")));
    DownBtn->setGeometry(s(70), s(20), s(31), s(31));
    DownBtn->setAutoDefault(false);

    lbHint = new QLabel(paEdit);
    lbHint->setObjectName(QStringLiteral("lbHint"));
    lbHint->setWordWrap(true);
    lbHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbHint->setGeometry(s(3), s(280), s(128), s(31));

    auto closeButton = [&](const char *name, const char *text, int top) {
        auto *b = new QPushButton(tr(text), paEdit);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(s(15), s(top), s(111), s(31));
        return b;
    };
    btnPrompt = closeButton("btnPrompt", N_("Prompt"), 320);
    btnPrompt->setAutoDefault(false);
    OKBtn = closeButton("OKBtn", N_("OK"), 355);
    OKBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    OKBtn->setDefault(true);
    CancelBtn = closeButton("CancelBtn", N_("Cancel"), 390);
    CancelBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    CancelBtn->setAutoDefault(false);

    connect(btnInsert, &QPushButton::clicked, this, [this] { btnInsertClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { btnEditClick(); });
    connect(btnDefault, &QPushButton::clicked, this, [this] { btnDefaultClick(); });
    connect(btnDelAll, &QPushButton::clicked, this, [this] { btnDelAllClick(); });
    connect(UpBtn, &QPushButton::clicked, this, [this] { UpBtnClick(); });
    connect(DownBtn, &QPushButton::clicked, this, [this] { DownBtnClick(); });
    connect(btnPrompt, &QPushButton::clicked, this, [this] { done(mrPrompt); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, &TSelectFromListDialog::reject);

    FCheckEntry = TCheckEntry();
    dist = 5;
    hh = lbHint->height();
    lbHint->resize(gbxEdit->width(), lbHint->height());
    // The space below the hint label, which LayoutPanels keeps fixed: 426 - 280 - 31 = 115 at 96
    // dpi. It must be set before the first LayoutPanels call.
    m_hintBottomGap = s(426) - lbHint->y() - hh;
    resize(s(356), s(426));
    // A hidden widget gets its resize event only when it is shown, so the layout is run directly
    // here and in Execute.
    LayoutPanels();
}

// The anchors of the designed form: the list follows every edge, the right
// column keeps its width, the closing buttons keep their distance to the
// bottom and the hint label stretches down.
void TSelectFromListDialog::LayoutPanels()
{
    auto s = [this](int n) { return ScaleToMonitor(n, this); };
    const int w = width();
    const int h = height();
    const int editWidth = s(141);
    paEdit->setGeometry(w - editWidth, 0, editWidth, h);
    paList->setGeometry(0, 0, qMax(0, w - editWidth), h);
    lbxStringList->resize(qMax(0, paList->width() - s(5) - s(7)), qMax(0, h - s(25) - s(4)));
    btnPrompt->move(btnPrompt->x(), h - s(426 - 320));
    OKBtn->move(OKBtn->x(), h - s(426 - 355));
    CancelBtn->move(CancelBtn->x(), h - s(426 - 390));
    lbHint->resize(lbHint->width(), qMax(0, h - m_hintBottomGap - lbHint->y()));
    // In column mode the cell width follows the viewport, so the column count survives resizing:
    // 300 pixels and 3 columns give cells of 100. The minimum of 1 keeps the size non-empty, since
    // an empty grid size turns the grid off.
    if (m_cols > 0)
        lbxStringList->setGridSize(
            QSize(qMax(1, lbxStringList->viewport()->width() / m_cols),
                  lbxStringList->fontMetrics().height() + 2));
}

void TSelectFromListDialog::resizeEvent(QResizeEvent *event)
{
    LayoutPanels();
    TModalForm::resizeEvent(event);
}

void TSelectFromListDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape only cancels while there is a Cancel button to press.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier
        && CancelBtn->isHidden()) {
        event->accept();
        return;
    }
    TModalForm::keyPressEvent(event);
}

// mrCancel is 2, while QDialog's own reject gives 0, which Execute would take for acceptance and
// write back. Escape, the title bar's close button and CancelBtn all end here.
void TSelectFromListDialog::reject()
{
    done(mrCancel);
}

// SList and AText go both ways. AText names the entry to preselect and returns the selected ones
// joined with '|'; SList is rewritten only with soEdit. Any result but mrCancel, mrPrompt
// included, writes back.
int TSelectFromListDialog::Execute(QPoint APos, const QString &Titel, const QString &Desc,
                                   const QString &Hint, TSelectOptions Options, int ACols,
                                   TTextChange Convert, const QString &Default,
                                   QStringList &SList, QString &AText, bool ShowCancel,
                                   TCheckEntry CheckEntry)
{
    // Placed with the height of the last run: the new one is set below.
    PlaceForm(this, APos);
    setWindowTitle(Titel);
    CancelBtn->setVisible(ShowCancel);
    FCheckEntry = std::move(CheckEntry);
    lbDesc->setText(Desc);
    lbDesc->adjustSize();
    lbHint->setText(Hint);
    lbHint->setFocusPolicy(Hint.isEmpty() ? Qt::NoFocus : Qt::TabFocus);

    FEdit = Options.contains(soEdit);
    FMulti = Options.contains(soMulti);
    btnPrompt->setVisible(Options.contains(soPrompt));
    FNoConfirm = Options.contains(soNoConfirm);
    gbxEdit->setVisible(FEdit);
    gbxMove->setVisible(Options.contains(soOrder));

    // Y is the running bottom of the edit box. At 96 dpi it is 126 without btnDefault and 161 with
    // it; btnDelAll then sits at Y and adds 41, so it moves up into the free place when btnDefault
    // is hidden.
    int Y;
    if (!Default.isEmpty()) {
        btnDefault->show();
        Y = btnDefault->y() + btnDefault->height() + dist;
    } else {
        btnDefault->hide();
        Y = btnEdit->y() + btnEdit->height() + dist;
    }
    if (Options.contains(soDelAll)) {
        btnDelAll->move(btnDelAll->x(), Y);
        btnDelAll->show();
        Y += btnDelAll->height() + 2 * dist;
    } else {
        btnDelAll->hide();
    }
    gbxEdit->resize(gbxEdit->width(), Y);
    gbxMove->move(gbxMove->x(), gbxEdit->y() + Y + dist);
    // isHidden tells what was set above; isVisible would be false here in either case, as the
    // dialog itself is not shown yet.
    const bool moveShown = !gbxMove->isHidden();
    lbHint->move(lbHint->x(),
                 moveShown ? gbxMove->y() + gbxMove->height() + 2 * dist : gbxMove->y());
    // The sum runs from top to bottom: edit box, move box, hint, prompt button, then OK and
    // Cancel. With Y = 126 and neither move box nor prompt button, 96 dpi gives 5 + 126 + 10 + 31
    // + 62 + 10 = 244. The edit box counts even when hidden.
    const int clientHeight = gbxEdit->y() + Y + 2 * dist
                           + (moveShown ? gbxMove->height() + 2 * dist : 0) + hh
                           + (!btnPrompt->isHidden() ? btnPrompt->height() + 2 * dist : 0)
                           + 2 * OKBtn->height() + 2 * dist;
    // The hint label keeps its designed height at this size and grows with the form.
    m_hintBottomGap = clientHeight - lbHint->y() - hh;
    // Only the hint label can give way, so the window may shrink by hh: from 244 to 213, where the
    // label's height reaches 0.
    setMinimumHeight(clientHeight - hh);
    resize(width(), clientHeight);
    LayoutPanels();

    DefDelimitedText = Default;
    lbxStringList->clear();
    lbxStringList->addItems(SList);
    m_cols = qMax(0, ACols);
    if (m_cols > 0) {
        lbxStringList->setFlow(QListView::TopToBottom);
        lbxStringList->setWrapping(true);
    } else {
        lbxStringList->setFlow(QListView::TopToBottom);
        lbxStringList->setWrapping(false);
        // Removes the grid that an earlier run with columns may have left.
        lbxStringList->setGridSize(QSize());
    }
    // A second pass, because the grid cell depends on m_cols, which was set only after the first
    // one.
    LayoutPanels();
    lbxStringList->setSelectionMode(FMulti ? QAbstractItemView::ExtendedSelection
                                           : QAbstractItemView::SingleSelection);

    lbxStringList->setCurrentRow(-1);
    lbxStringList->clearSelection();
    // The first entry equal to AText, ignoring case, becomes current and selected. AText is
    // compared whole and not split at '|'; without a match nothing is selected.
    for (int i = 0; i < lbxStringList->count(); ++i) {
        if (lbxStringList->item(i)->text().compare(AText, Qt::CaseInsensitive) == 0) {
            lbxStringList->setCurrentRow(i);
            break;
        }
    }
    lbxStringList->setFocus();

    const int result = ExecModal(this);
    if (result == mrCancel)
        return result;

    // Done before the copies below, so SList and AText get the same converted text. Without soEdit
    // the conversion reaches only AText.
    if (Convert != tcNone)
        for (int i = 0; i < lbxStringList->count(); ++i)
            lbxStringList->item(i)->setText(ChangeCase(lbxStringList->item(i)->text(), Convert));
    if (FEdit) {
        SList.clear();
        for (int i = 0; i < lbxStringList->count(); ++i)
            SList.append(lbxStringList->item(i)->text());
    }
    // Collected from top to bottom, so the order is that of the list and not of the clicks:
    // selecting C and then A returns "A|C". With nothing selected AText becomes empty.
    QStringList chosen;
    for (int i = 0; i < lbxStringList->count(); ++i)
        if (lbxStringList->item(i)->isSelected())
            chosen.append(lbxStringList->item(i)->text());
    if (!FMulti && chosen.size() > 1)
        chosen = chosen.mid(0, 1);
    AText = chosen.join(u'|');
    return result;
}

QPoint TSelectFromListDialog::PosBelowButton(const QWidget *button) const
{
    return BelowLeftPos(button, QPoint(-100, 10));
}

// With soNoConfirm the answer is yes and no question opens, so a test must not queue an answer for
// it.
bool TSelectFromListDialog::Confirmed(const QWidget *button, const QString &question) const
{
    return FNoConfirm || ConfirmDialog(PosBelowButton(button), question, mbYes);
}

// Returns true only for input that was confirmed and passed FCheckEntry, if one was given. On
// false, text may already hold the refused input, so callers must drop it. The caption comes in
// untranslated, marked with N_, and is translated here.
bool TSelectFromListDialog::AskEntry(const QWidget *button, const char *caption, QString &text)
{
    if (!ShowInputStringDialog(PosBelowButton(button), DGettext(DialogsDomain, caption), lbDesc->text(), text))
        return false;
    if (FCheckEntry && !FCheckEntry(text)) {
        ErrorDialog(CursorPos(),
                    TryFormat(DGettext(DialogsDomain, N_("Invalid entry: \"%s\"")), {text}));
        return false;
    }
    return true;
}

void TSelectFromListDialog::btnInsertClick()
{
    QString text;
    if (!AskEntry(btnInsert, N_("Add item"), text))
        return;
    lbxStringList->addItem(text);
    lbxStringList->clearSelection();
    lbxStringList->setCurrentRow(lbxStringList->count() - 1);
}

void TSelectFromListDialog::btnDeleteClick()
{
    if (FMulti) {
        const QList<QListWidgetItem *> selected = lbxStringList->selectedItems();
        if (selected.isEmpty())
            return;
        if (!Confirmed(btnDelete, DGettext(DialogsDomain, N_("Remove all selected items?"))))
            return;
        // Counts down because takeItem moves later rows up: counting up, removing row 1 would turn
        // row 2 into row 1 and skip it. takeItem also hands over ownership, so the item is deleted
        // here.
        for (int i = lbxStringList->count() - 1; i >= 0; --i)
            if (lbxStringList->item(i)->isSelected())
                delete lbxStringList->takeItem(i);
        return;
    }
    const int index = lbxStringList->currentRow();
    // A row can be current without being selected, so both are checked.
    if (index < 0 || !lbxStringList->item(index)->isSelected())
        return;
    const QString entry = lbxStringList->item(index)->text();
    if (!Confirmed(btnDelete,
                   TryFormat(DGettext(DialogsDomain, N_("Remove item: \"%s\"?")), {entry})))
        return;
    delete lbxStringList->takeItem(index);
    const int count = lbxStringList->count();
    // The entry that followed becomes current: removing row 1 of 5 leaves row 1 current, removing
    // row 4 goes to row 3, and an emptied list gets -1.
    lbxStringList->setCurrentRow(count == 0 ? -1 : qMin(index, count - 1));
}

void TSelectFromListDialog::btnEditClick()
{
    QListWidgetItem *item = lbxStringList->currentItem();
    if (!item || !item->isSelected())
        return;
    QString text = item->text();
    if (!AskEntry(btnEdit, N_("Edit item"), text))
        return;
    item->setText(text);
}

void TSelectFromListDialog::btnDefaultClick()
{
    // The question mark is added after translation, so the button's tooltip and this question
    // share one translated string.
    if (!Confirmed(btnDefault, DGettext(DialogsDomain, N_("Reset to default values")) + u'?'))
        return;
    lbxStringList->clear();
    lbxStringList->addItems(ReadDelimitedText(DefDelimitedText, u',', false));
}

void TSelectFromListDialog::btnDelAllClick()
{
    if (!Confirmed(btnDelAll, DGettext(DialogsDomain, N_("Clear whole list")) + u'?'))
        return;
    lbxStringList->clear();
}

// Swaps the texts and leaves the items in place, then makes b current so that repeated clicks keep
// moving the same entry. Both rows must exist, as item() gives null outside the list; the callers
// check this.
void TSelectFromListDialog::SwapEntries(int a, int b)
{
    QListWidgetItem *first = lbxStringList->item(a);
    QListWidgetItem *second = lbxStringList->item(b);
    const QString text = first->text();
    first->setText(second->text());
    second->setText(text);
    lbxStringList->clearSelection();
    lbxStringList->setCurrentRow(b);
}

void TSelectFromListDialog::UpBtnClick()
{
    const int index = lbxStringList->currentRow();
    // Row 0 has nowhere to go, and -1 means there is no current row.
    if (lbxStringList->count() > 0 && index > 0)
        SwapEntries(index, index - 1);
}

void TSelectFromListDialog::DownBtnClick()
{
    const int index = lbxStringList->currentRow();
    if (index >= 0 && index < lbxStringList->count() - 1)
        SwapEntries(index, index + 1);
}

// Without soEdit a double-click accepts the dialog like OKBtn; with it, the entry is edited
// instead, in an input box placed relative to the cursor.
void TSelectFromListDialog::lbxStringListDoubleClick()
{
    if (!FEdit) {
        done(mrOk);
        return;
    }
    QListWidgetItem *item = lbxStringList->currentItem();
    if (!item)
        return;
    QString text = item->text();
    if (ShowInputStringDialog(CursorPos(QPoint(-20, 20)), DGettext(DialogsDomain, N_("Edit item")),
                              lbDesc->text(), text))
        item->setText(text);
}
