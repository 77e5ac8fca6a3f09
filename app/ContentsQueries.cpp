/*
 * Asks the user the questions that come up around an extraction: the destination, the password and
 * whether to replace an existing file. The destination question borrows a dialog that belongs to
 * another owner and gives it back as it was, while the other two build their dialog on the stack
 * for one question. In the replace dialog the buttons and applyAnswer both end in Choose, which
 * stores the answer and closes the dialog; TOverwriteDialogQuery::Ask reads it once the modal loop
 * has returned.
 */
#include "app/ContentsQueries.h"

#include "dialogs/InputString.h"
#include "dialogs/ShellDirDlg.h"
#include "i18n/Translate.h"
#include "util/NumberUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Describes one side of the comparison as size and time. A negative size means unknown, and a size
// that is not exact gets a tilde before both the short figure and the byte count. An invalid time
// is named as unknown, otherwise it is shown in local time.
QString SideText(qint64 size, bool exact, const QDateTime &time)
{
    QString size_;
    if (size < 0)
        size_ = _("size unknown");
    else
        size_ = QString(exact ? QStringLiteral("%1 (%2)") : QStringLiteral("~%1 (~%2)"))
                    .arg(FormatSize(false, false, QChar(), size),
                         NGettext("%1 byte", "%1 bytes", size).arg(QLocale().toString(size)));
    const QString when = time.isValid() ? QLocale().toString(time.toLocalTime(), QLocale::ShortFormat)
                                        : QString(_("time unknown"));
    return size_ + QStringLiteral(", ") + when;
}

} // namespace

// Parent, flags, position and the moved mark are saved first, because reparenting and placing the
// dialog change them. The flags are passed to setParent each time, since the overload without them
// would turn the dialog into a plain child widget inside the window.
bool AskDestination(TShellDirDialog *dialog, QWidget *window, QString &folder)
{
    QWidget *owner = dialog->parentWidget();
    const Qt::WindowFlags flags = dialog->windowFlags();
    const bool moved = dialog->testAttribute(Qt::WA_Moved);
    const QPoint pos = dialog->pos();
    dialog->setParent(window, flags);
    PlaceForm(dialog, CenterPos);
    const bool ok = dialog->Execute(_("Extract to directory"), true, true, false, QDir::homePath(), folder);
    // Where its owner had it, placed as before.
    dialog->setParent(owner, flags);
    dialog->move(pos);
    // Restored after move, which sets this attribute itself. Done the other way round, a dialog
    // that had never been moved would count as moved.
    dialog->setAttribute(Qt::WA_Moved, moved);
    return ok;
}

// An empty password that was confirmed comes back as an empty string. Only a cancelled dialog
// gives nullopt, so callers must test the optional and not the text.
std::optional<QString> AskContentsPassword(QWidget *window, bool wrong)
{
    QString text;
    const QString prompt = wrong ? _("The password is wrong. Password of this installer:")
                                 : _("This installer needs a password. Password:");
    TInputStringDialog dialog(window);
    if (!dialog.Execute(CenterPos, window->windowTitle(), prompt, text, true))
        return std::nullopt;
    return text;
}

TOverwriteDialog::TOverwriteDialog(const TOverwriteQuestion &question, QWidget *parent)
    : TModalForm(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("OverwriteDialog"));
    setWindowTitle(_("Replace file?"));
    const QFileInfo file(question.File);
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48));
    laQuestion = new QLabel(QString(_("A file named “%1” already exists in %2. Replace it?"))
                                .arg(file.fileName(), QDir::toNativeSeparators(file.path())),
                            this);
    laQuestion->setObjectName(QStringLiteral("laQuestion"));
    laQuestion->setWordWrap(true);
    // File names are shown as they are: with automatic detection, a name holding tags could be
    // rendered as rich text. The entry label below does the same for its path.
    laQuestion->setTextFormat(Qt::PlainText);
    QFont bold = laQuestion->font();
    bold.setBold(true);
    laQuestion->setFont(bold);
    auto *laEntry = new QLabel(QString(_("Entry: %1")).arg(question.Path), this);
    laEntry->setTextFormat(Qt::PlainText);
    laEntry->setWordWrap(true);
    laExisting = new QLabel(SideText(question.ExistingSize, true, question.ExistingTime), this);
    laExisting->setObjectName(QStringLiteral("laExisting"));
    laNew = new QLabel(SideText(question.NewSize, question.NewSizeExact, question.NewTime), this);
    laNew->setObjectName(QStringLiteral("laNew"));
    auto *sides = new QGridLayout;
    sides->addWidget(new QLabel(_("Existing file:"), this), 0, 0);
    sides->addWidget(laExisting, 0, 1);
    sides->addWidget(new QLabel(_("From the installer:"), this), 1, 0);
    sides->addWidget(laNew, 1, 1);
    sides->setColumnStretch(1, 1);

    auto button = [this](const char *name, const QString &text, TOverwriteAnswer answer) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Without auto-default, moving the focus to another button does not make that button the
        // default, so bbSkip keeps the role it is given below.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, answer] { Choose(answer); });
        return b;
    };
    bbReplace = button("bbReplace", _("&Replace"), TOverwriteAnswer::Replace);
    bbSkip = button("bbSkip", _("&Skip"), TOverwriteAnswer::Skip);
    bbReplaceAll = button("bbReplaceAll", _("Replace &all"), TOverwriteAnswer::ReplaceAll);
    bbSkipAll = button("bbSkipAll", _("S&kip all"), TOverwriteAnswer::SkipAll);
    // The dialogs' own word, from their catalog (not a text of this domain).
    static const char cancel[] = "Cancel";
    bbCancel = button("bbCancel", DGettext(DialogsDomain, cancel), TOverwriteAnswer::Cancel);
    bbSkip->setDefault(true);
    // The two buttons for all files make sense only if further existing files follow. With
    // Remaining at 0 they are hidden, and with 3 their tips speak of 3 other files.
    const bool more = question.Remaining > 0;
    bbReplaceAll->setVisible(more);
    bbSkipAll->setVisible(more);
    if (more) {
        bbReplaceAll->setToolTip(NGettext("Also replace the %1 other existing file",
                                          "Also replace the %1 other existing files", question.Remaining)
                                     .arg(question.Remaining));
        bbSkipAll->setToolTip(NGettext("Also keep the %1 other existing file", "Also keep the %1 other existing files",
                                       question.Remaining)
                                  .arg(question.Remaining));
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {bbReplaceAll, bbSkipAll, bbReplace, bbSkip, bbCancel})
        buttons->addWidget(b);

    auto *text = new QVBoxLayout;
    text->addWidget(laQuestion);
    text->addWidget(laEntry);
    text->addLayout(sides);
    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(ScaleToMonitor(460, this));
    bbSkip->setFocus();
}

// The answer is stored before done ends the modal loop, as Ask reads it right after. Closing the
// dialog by its frame never comes here and leaves FAnswer at its initial Cancel.
void TOverwriteDialog::Choose(TOverwriteAnswer answer)
{
    FAnswer = answer;
    done(answer == TOverwriteAnswer::Cancel ? mrCancel : mrOk);
}

// Translates a message box result into the matching button. A code without a case of its own,
// mrCancel among them, counts as Cancel, so an unexpected value replaces nothing.
void TOverwriteDialog::applyAnswer(int answer)
{
    switch (answer) {
    case mrYes: Choose(TOverwriteAnswer::Replace); break;
    case mrNo: Choose(TOverwriteAnswer::Skip); break;
    case mrYesToAll: Choose(TOverwriteAnswer::ReplaceAll); break;
    case mrNoToAll: Choose(TOverwriteAnswer::SkipAll); break;
    default: Choose(TOverwriteAnswer::Cancel); break;
    }
}

TOverwriteAnswer TOverwriteDialogQuery::Ask(const TOverwriteQuestion &question)
{
    TOverwriteDialog dialog(question, FWindow);
    // The final size has to be known before PlaceForm centres the dialog.
    dialog.adjustSize();
    PlaceForm(&dialog, CenterPos);
    ExecModal(&dialog);
    return dialog.Answer();
}
