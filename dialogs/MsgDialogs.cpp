/*
 * Places, scales and runs the program's modal dialogs, and builds the classic message boxes on top
 * of that. Lengths are given for 96 ppi and scaled to the monitor; positions are fitted to the
 * work area of the nearest screen. The confirm, info and error functions go through
 * MessageDialogAt, which builds a form, places it and hands it to ExecModal. ExecModal first looks
 * at a file-wide queue of prepared answers, so a test has to queue its answers before the dialog
 * opens. The formatting helpers stand apart and report a bad pattern as text.
 */
#include "dialogs/MsgDialogs.h"

#include "i18n/Translate.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>
#include <optional>

// ---- Placement ------------------------------------------------------------

int MulDiv(int a, int b, int c)
{
    // The result is rounded to the nearest integer, halves away from zero: 11 * 144 / 96 = 16.5
    // gives 17. A zero divisor and a result too large for int both give -1, which a caller can't
    // tell from a real -1.
    if (c == 0)
        return -1;
    const qint64 product = qint64(a) * qint64(b);
    const bool negative = (product < 0) != (c < 0);
    const quint64 num = product < 0 ? quint64(-product) : quint64(product);
    // Widened before the sign is changed, as the negative of INT_MIN does not fit in an int.
    const quint64 den = c < 0 ? quint64(-qint64(c)) : quint64(c);
    // floor(num / den + 1/2) without floating point
    const quint64 q = (2 * num + den) / (2 * den);
    if (q > quint64(INT_MAX))
        return -1;
    return negative ? -int(q) : int(q);
}

int ScaleLength(int length, int ppi)
{
    return MulDiv(length, ppi, 96);
}

QPoint FitToWorkArea(const QRect &workArea, int ppi, QPoint pos, QSize size)
{
    // Right and bottom first: when the window is larger than the work area,
    // its left and top edges stay visible.
    const int right = workArea.left() + workArea.width();
    // Built from left and width, top and height, because QRect::right() and bottom() name the last
    // pixel inside, one less than the edge needed here.
    const int bottom = workArea.top() + workArea.height();
    int x = pos.x();
    int y = pos.y();
    // A window that just touches the edge stays. With a work area from 0 to 1920 at 96 ppi, x =
    // 1800 and width 300 end at 2100, so x becomes 1920 - 300 - 20 = 1600. With width 2000 this
    // step gives -100 and the next one sets x to 20.
    if (x + size.width() > right)
        x = right - size.width() - ScaleLength(20, ppi);
    if (x < workArea.left())
        x = workArea.left() + ScaleLength(20, ppi);
    if (y + size.height() > bottom)
        y = bottom - size.height() - ScaleLength(30, ppi);
    if (y < workArea.top())
        y = workArea.top() + ScaleLength(20, ppi);
    return {x, y};
}

// Returns the index of the rectangle closest to the point, or -1 for an empty list. A point inside
// a rectangle has distance 0, and on a tie the earlier rectangle wins.
int NearestRect(const QList<QRect> &rects, QPoint point)
{
    int best = -1;
    qint64 bestDistance = 0;
    for (int i = 0; i < rects.size(); ++i) {
        const QRect &r = rects.at(i);
        // The gap is 0 between the left and right edges, else the distance to the nearer one: for
        // a rectangle over 0 to 1919, x = 2000 gives 81. Squares are enough for comparing, so no
        // root is taken.
        const qint64 dx = qMax(qMax(qint64(r.left()) - point.x(), qint64(0)),
                               qint64(point.x()) - r.right());
        const qint64 dy = qMax(qMax(qint64(r.top()) - point.y(), qint64(0)),
                               qint64(point.y()) - r.bottom());
        const qint64 distance = dx * dx + dy * dy;
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// An area smaller than the size gives a start outside it: width 1200 in an area of 1000 from 0
// starts at -100. Callers that need the window on the screen fit it afterwards.
QPoint CenterIn(const QRect &area, QSize size)
{
    return {area.left() + (area.width() - size.width()) / 2,
            area.top() + (area.height() - size.height()) / 2};
}

int ScreenPpi(const QScreen *screen)
{
    if (!screen)
        return 96;
    const int ppi = qRound(screen->logicalDotsPerInch());
    return ppi > 0 ? ppi : 96;
}

QScreen *NearestScreen(QPoint point)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QList<QRect> rects;
    // The full geometry, not the work area, so a point over a taskbar still belongs to its own
    // screen. The rectangles keep the order of the screens, which lets the index serve for both
    // lists.
    for (const QScreen *s : screens)
        rects.append(s->geometry());
    const int i = NearestRect(rects, point);
    return i >= 0 ? screens.at(i) : QGuiApplication::primaryScreen();
}

int ScaleToMonitor(int length, const QScreen *monitor)
{
    // Without any screen ScreenPpi gets null and falls back to 96, so the length comes back
    // unscaled.
    return ScaleLength(length, ScreenPpi(monitor ? monitor : QGuiApplication::primaryScreen()));
}

int ScaleToMonitor(int length, const QWidget *form)
{
    const QScreen *screen = form ? form->screen() : nullptr;
    return ScaleToMonitor(length, screen);
}

void FitToWorkArea(int &X, int &Y, int Width, int Height)
{
    // The top left corner alone picks the screen, not the larger part of the window. Without a
    // screen X and Y stay as they are.
    const QScreen *screen = NearestScreen({X, Y});
    if (!screen)
        return;
    const QPoint p = FitToWorkArea(screen->availableGeometry(), ScreenPpi(screen), {X, Y},
                                   {Width, Height});
    X = p.x();
    Y = p.y();
}

static QSize OuterSize(const QWidget *form)
{
    // The window frame is known only once the form is shown; before that the plain size has to do.
    return form->isVisible() ? form->frameGeometry().size() : form->size();
}

void FitFormToWorkArea(QWidget *form)
{
    int x = form->x();
    int y = form->y();
    const QSize size = OuterSize(form);
    FitToWorkArea(x, y, size.width(), size.height());
    form->move(x, y);
}

// The window a centred dialog opens over: its owner, else the active window.
static QWidget *MainWindowFor(const QWidget *form)
{
    if (form->parentWidget())
        return form->parentWidget()->window();
    QWidget *active = QApplication::activeWindow();
    // A form that is itself the active window must not be centred over itself.
    return active != form ? active : nullptr;
}

void PlaceForm(QWidget *form, QPoint pos)
{
    const QSize size = OuterSize(form);
    int x;
    int y;
    // Only two negative coordinates ask for centring. A single negative one keeps the form's
    // present coordinate on that axis: (-1, 200) changes y alone.
    if (pos.x() < 0 && pos.y() < 0) {
        const QWidget *main = MainWindowFor(form);
        QRect area;
        if (main && main->isVisible())
            area = main->frameGeometry();
        else if (const QScreen *s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
        const QPoint p = CenterIn(area, size);
        x = p.x();
        y = p.y();
    } else {
        x = pos.x() < 0 ? form->x() : pos.x();
        y = pos.y() < 0 ? form->y() : pos.y();
    }
    // Also a centred form is kept on the monitor: its main window may hang
    // partly off the screen.
    FitToWorkArea(x, y, size.width(), size.height());
    form->move(x, y);
}

QPoint CursorPos(QPoint offset)
{
    return QCursor::pos() + offset;
}

static QPoint CornerOnScreen(const QWidget *control, QPoint corner)
{
    // The geometry of a child is in its parent's coordinates, so the parent does the mapping; a
    // top-level control is in screen coordinates already.
    if (const QWidget *parent = control->parentWidget())
        return parent->mapToGlobal(corner);
    return corner;
}

QPoint BelowLeftPos(const QWidget *control, QPoint offset)
{
    const QRect g = control->geometry();
    return CornerOnScreen(control, {g.x(), g.y() + g.height()}) + offset;
}

QPoint BelowRightPos(const QWidget *control, QPoint offset)
{
    const QRect g = control->geometry();
    return CornerOnScreen(control, {g.x() + g.width(), g.y() + g.height()}) + offset;
}

QPoint BelowRightPos(const QWidget *control, int dx, int dy)
{
    return BelowRightPos(control, QPoint(dx, dy));
}

// ---- Text helpers ---------------------------------------------------------

namespace {

// Leaves the formatting helpers on the first mismatch between pattern and arguments; TryFormat
// catches it, so it doesn't reach callers.
struct FormatError {};

// The formatting is strict about types: a numeric string or a bool is not taken for an integer but
// ends in a format error.
bool IsIntegerArg(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool IsFloatArg(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool IsTextArg(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray
        || v.typeId() == QMetaType::QChar;
}

// Reads a run of digits or "*" (taken from the arguments); -1 when absent.
int ReadNumber(const QString &p, qsizetype &i, const QVariantList &args, int &argIndex)
{
    // A "*" uses up an argument, so the value to print is the one after it: "%*d" with 5 and 42
    // gives 42 padded to five characters.
    if (i < p.size() && p.at(i) == u'*') {
        ++i;
        if (argIndex >= args.size() || !IsIntegerArg(args.at(argIndex)))
            throw FormatError();
        return args.at(argIndex++).toInt();
    }
    // -1 keeps a missing number apart from a written 0.
    int n = -1;
    while (i < p.size() && p.at(i).isDigit()) {
        n = (n < 0 ? 0 : n * 10) + p.at(i).digitValue();
        // Stops long before n could overflow and keeps a pattern from asking for huge padding.
        if (n > 100000)
            throw FormatError();
        ++i;
    }
    return n;
}

QString FormatOne(QChar type, const QVariant &arg, int prec)
{
    switch (type.toLower().unicode()) {
    case u'd': {
        if (!IsIntegerArg(arg))
            throw FormatError();
        const qint64 v = arg.toLongLong();
        // Adding 1 before the sign change and again after it lets the smallest 64-bit value
        // through without overflow: -5 becomes 4, then 5.
        QString digits = QString::number(v < 0 ? -(v + 1) + quint64(1) : quint64(v));
        // The precision is a least number of digits and the sign comes on top: "%.3d" with -7
        // gives "-007".
        if (prec > digits.size())
            digits = QString(prec - digits.size(), u'0') + digits;
        return v < 0 ? u'-' + digits : digits;
    }
    case u'u':
    case u'x': {
        if (!IsIntegerArg(arg))
            throw FormatError();
        // Reading a negative int as 64 bits extends its sign, so -1 in hex would show sixteen F
        // digits; the step below cuts it to FFFFFFFF.
        quint64 v = arg.toULongLong();
        // 32-bit values print as their unsigned 32-bit pattern
        if (arg.typeId() == QMetaType::Int || arg.typeId() == QMetaType::Short)
            v = quint32(arg.toInt());
        QString digits = type.toLower() == u'x' ? QString::number(v, 16).toUpper()
                                                 : QString::number(v);
        if (prec > digits.size())
            digits = QString(prec - digits.size(), u'0') + digits;
        return digits;
    }
    case u'e':
    case u'f':
    case u'g':
    case u'n':
    case u'm': {
        if (!IsFloatArg(arg))
            throw FormatError();
        const double v = arg.toDouble();
        const char t = type.toLower().unicode() == u'e' ? 'e'
                     : type.toLower().unicode() == u'g' ? 'g' : 'f';
        // Types n and m print like f, without thousands separators or a currency sign. With no
        // precision given, g takes 15 digits and the others 2 decimals, so "%f" with 2.5 gives
        // "2.50".
        return QString::number(v, t, prec < 0 ? (t == 'g' ? 15 : 2) : prec);
    }
    case u's': {
        if (!IsTextArg(arg))
            throw FormatError();
        const QString s = arg.toString();
        // For text the precision is a greatest length: "%.3s" with "Setup" gives "Set".
        return prec >= 0 ? s.left(prec) : s;
    }
    default:
        throw FormatError();
    }
}

QString FormatOrThrow(const QString &p, const QVariantList &args)
{
    QString out;
    int argIndex = 0;
    qsizetype i = 0;
    while (i < p.size()) {
        const QChar c = p.at(i++);
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i >= p.size())
            throw FormatError();
        if (p.at(i) == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // optional "index:"
        qsizetype j = i;
        // Digits after the percent sign may be an index or a width, and only a colon after them
        // tells. So j looks ahead while i stays, and without a colon ReadNumber reads the same
        // digits again as the width.
        while (j < p.size() && p.at(j).isDigit())
            ++j;
        if (j < p.size() && j > i && p.at(j) == u':') {
            // The index also sets where the following fields go on: "%1:s %0:s %s" prints the
            // second argument, the first and the second again.
            argIndex = p.mid(i, j - i).toInt();
            i = j + 1;
        }
        bool left = false;
        if (i < p.size() && p.at(i) == u'-') {
            left = true;
            ++i;
        }
        const int width = ReadNumber(p, i, args, argIndex);
        int prec = -1;
        if (i < p.size() && p.at(i) == u'.') {
            ++i;
            // A point without digits counts as precision 0, and a negative value from "*" is
            // raised to 0.
            prec = qMax(0, ReadNumber(p, i, args, argIndex));
        }
        // Checked only now because a "*" may have used up the last argument. Arguments left over
        // at the end are no error.
        if (i >= p.size() || argIndex >= args.size())
            throw FormatError();
        QString field = FormatOne(p.at(i++), args.at(argIndex++), prec);
        // The width only pads; a longer field is kept whole.
        if (width > field.size())
            field = left ? field.leftJustified(width) : field.rightJustified(width);
        out += field;
    }
    return out;
}

} // namespace

QString TryFormat(const QString &pattern, const QVariantList &args)
{
    try {
        return FormatOrThrow(pattern, args);
    } catch (const FormatError &) {
        // The caller gets the whole pattern back behind a note, and the part formatted so far is
        // dropped.
        return QStringLiteral("Format error: ") + pattern;
    }
}

int TextWidthInFont(const QString &text, const QFont &font)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

int MaxLineWidth(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    // Only "\r\n" ends a line here and in LineCount; a lone "\n" does not.
    for (const QString &line : text.split(QStringLiteral("\r\n")))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

int LineCount(const QString &text)
{
    // Empty text counts as one line, and a line break at the end adds one more: "a\r\n" gives 2.
    return 1 + int(text.count(QStringLiteral("\r\n")));
}

QFont DialogFont(const QWidget *form)
{
    QFont font = QApplication::font();
    // Set in pixels because the size is already scaled to the monitor; a point size would be
    // scaled by the resolution again.
    font.setPixelSize(ScaleToMonitor(11, form));
    return font;
}

// ---- Message boxes --------------------------------------------------------

namespace {

// Ties a button to its object name and to the untranslated caption, which is looked up only when a
// form is built, so it follows the language then in use.
struct ButtonText {
    TMsgDlgBtn button;
    const char *name; // objectName, as the classic message form names them
    const char *text;
};

// The standard order of the buttons on a message form.
const ButtonText StandardButtons[] = {
    {mbYes, "Yes", N_BUILTIN("&Yes")},
    {mbNo, "No", N_BUILTIN("&No")},
    {mbOK, "OK", N_BUILTIN("OK")},
    {mbCancel, "Cancel", N_BUILTIN("Cancel")},
    {mbAbort, "Abort", N_BUILTIN("&Abort")},
    {mbRetry, "Retry", N_BUILTIN("&Retry")},
    {mbIgnore, "Ignore", N_BUILTIN("&Ignore")},
    {mbAll, "All", N_BUILTIN("&All")},
    {mbNoToAll, "NoToAll", N_BUILTIN("N&o to All")},
    {mbYesToAll, "YesToAll", N_BUILTIN("Yes to &All")},
    {mbHelp, "Help", N_BUILTIN("&Help")},
    {mbClose, "Close", N_BUILTIN("&Close")},
};

QString CaptionOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return LoadResString("Warning");
    case mtError:
        return LoadResString("Error");
    case mtInformation:
        return LoadResString("Information");
    case mtConfirmation:
        return LoadResString("Confirm");
    case mtCustom:
        break;
    }
    // A custom box has no caption of its own and shows the program's name.
    return QApplication::applicationDisplayName();
}

QStyle::StandardPixmap IconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QStyle::SP_MessageBoxWarning;
    case mtError:
        return QStyle::SP_MessageBoxCritical;
    case mtInformation:
        return QStyle::SP_MessageBoxInformation;
    default:
        return QStyle::SP_MessageBoxQuestion;
    }
}

// A message box built entirely in its constructor. Each button closes it with its own modal
// result, and that number is what exec() returns; Escape and the close button of the title bar go
// through reject(), which picks a result to suit the buttons present.
class TMessageForm : public TModalForm {
public:
    TMessageForm(const QString &msg, TMsgDlgType type, const TMsgDlgButtons &buttons,
                 TMsgDlgBtn defaultButton)
        : TModalForm(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                  | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
    {
        setObjectName(QStringLiteral("MessageForm"));
        setWindowTitle(CaptionOf(type));
        setFont(DialogFont(this));

        auto *top = new QHBoxLayout;
        top->setSpacing(ScaleToMonitor(12, this));
        if (type != mtCustom) {
            auto *image = new QLabel(this);
            image->setObjectName(QStringLiteral("Image"));
            const int size = ScaleToMonitor(32, this);
            image->setPixmap(MessageIcon(type, size));
            image->setAlignment(Qt::AlignTop);
            top->addWidget(image);
        }
        auto *message = new QLabel(QString(msg).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
        message->setObjectName(QStringLiteral("Message"));
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Keeps angle brackets in a message, such as those in a file name pattern, from being read
        // as markup.
        message->setTextFormat(Qt::PlainText);
        top->addWidget(message, 1);

        auto *row = new QHBoxLayout;
        row->addStretch();
        // Walking the table rather than the caller's set fixes the order of the buttons, whatever
        // order they were passed in.
        for (const ButtonText &b : StandardButtons) {
            if (!buttons.contains(b.button))
                continue;
            auto *btn = new QPushButton(LoadResString(b.text), this);
            btn->setObjectName(QString::fromLatin1(b.name));
            btn->setMinimumWidth(ScaleToMonitor(75, this));
            const int result = ModalResultOf(b.button);
            connect(btn, &QPushButton::clicked, this, [this, result] { done(result); });
            // When defaultButton is not among the buttons, m_default stays null and no button is
            // given the focus below.
            if (b.button == defaultButton) {
                btn->setDefault(true);
                m_default = btn;
            }
            row->addWidget(btn);
        }
        row->addStretch();

        // The mildest answer present is chosen: a Yes/No box gives mrNo on Escape, an OK box mrOk.
        // With none of the three the initial mrCancel stays, even though no button has that
        // result.
        if (buttons.contains(mbCancel))
            m_escapeResult = mrCancel;
        else if (buttons.contains(mbNo))
            m_escapeResult = mrNo;
        else if (buttons.contains(mbOK))
            m_escapeResult = mrOk;

        auto *outer = new QVBoxLayout(this);
        const int margin = ScaleToMonitor(12, this);
        outer->setContentsMargins(margin, margin, margin, margin);
        outer->setSpacing(ScaleToMonitor(16, this));
        outer->addLayout(top);
        outer->addLayout(row);
        // Ties the window to the size the layout asks for, so the user can't resize it.
        outer->setSizeConstraint(QLayout::SetFixedSize);
        if (m_default)
            m_default->setFocus();
    }

    void reject() override { done(m_escapeResult); }

private:
    QPushButton *m_default = nullptr;
    int m_escapeResult = mrCancel;
};

QScreen *MonitorFor(TDefaultMonitor choice)
{
    // Both choices look at the active window; without one, or for the other choices, the primary
    // screen is used.
    if (choice == dmActiveForm || choice == dmMainForm) {
        if (QWidget *active = QApplication::activeWindow())
            if (QScreen *s = active->screen())
                return s;
    }
    return QGuiApplication::primaryScreen();
}

} // namespace

QPixmap MessageIcon(TMsgDlgType type, int size)
{
    if (type == mtCustom)
        return QPixmap();
    return QApplication::style()->standardIcon(IconOf(type)).pixmap(size, size);
}

int ModalResultOf(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrHelp;
    case mbClose: return mrClose;
    }
    // Reached only by a value outside the cases above.
    return mrNone;
}

int MessageDialogAt(const QString &msg, TMsgDlgType dlgType, const TMsgDlgButtons &buttons,
                    TMsgDlgBtn defaultButton, QPoint pos, TDefaultMonitor defaultMonitor,
                    const TDialogOpened &opened)
{
    // On the stack: freed on every way out, exceptions included.
    TMessageForm form(msg, dlgType, buttons, defaultButton);
    // The form has not been shown yet, so the layout has to settle its size before it can be
    // centred or fitted.
    form.adjustSize();
    const QSize size = form.size();
    // Here centring is on a monitor, not over a window as in PlaceForm, and a single negative
    // coordinate is taken as a real position and fitted.
    if (pos.x() < 0 && pos.y() < 0) {
        if (const QScreen *screen = MonitorFor(defaultMonitor))
            form.move(CenterIn(screen->availableGeometry(), size));
    } else {
        int x = pos.x();
        int y = pos.y();
        FitToWorkArea(x, y, size.width(), size.height());
        form.move(x, y);
    }
    // Called before the form is shown. The form is destroyed when this function returns, so the
    // callback must not keep the pointer beyond that.
    if (opened)
        opened(&form);
    return ExecModal(&form);
}

static TMsgDlgBtn DefaultFor(const TMsgDlgButtons &buttons)
{
    if (buttons.contains(mbOK))
        return mbOK;
    if (buttons.contains(mbYes))
        return mbYes;
    return mbRetry;
}

bool ConfirmDialog(QPoint pos, const QString &msg, TMsgDlgBtn defaultButton,
                   TDefaultMonitor defaultMonitor, const TDialogOpened &opened)
{
    // Only Yes counts as consent. Escape, closing the window and the rejection in test mode give
    // mrNo and thus false.
    return MessageDialogAt(msg, mtConfirmation, {mbYes, mbNo}, defaultButton, pos, defaultMonitor, opened)
        == mrYes;
}

bool ConfirmDialog(const QString &msg, TMsgDlgBtn defaultButton, TDefaultMonitor defaultMonitor)
{
    return ConfirmDialog(CenterPos, msg, defaultButton, defaultMonitor);
}

int InfoDialog(QPoint pos, const QString &msg, TDefaultMonitor defaultMonitor)
{
    // With OK as the single button, Escape gives mrOk as well, so the user has no way to decline;
    // the same holds for ErrorDialog.
    const TMsgDlgButtons buttons{mbOK};
    return MessageDialogAt(msg, mtInformation, buttons, DefaultFor(buttons), pos, defaultMonitor);
}

int InfoDialog(const QString &msg, TDefaultMonitor defaultMonitor)
{
    return InfoDialog(CenterPos, msg, defaultMonitor);
}

int ErrorDialog(QPoint pos, const QString &msg, TDefaultMonitor defaultMonitor)
{
    const TMsgDlgButtons buttons{mbOK};
    return MessageDialogAt(msg, mtError, buttons, DefaultFor(buttons), pos, defaultMonitor);
}

int ErrorDialog(const QString &msg, TDefaultMonitor defaultMonitor)
{
    return ErrorDialog(CenterPos, msg, defaultMonitor);
}

// ---- Test hook ------------------------------------------------------------

namespace {
// One prepared reaction to a dialog: either a handler to run or a plain result, told apart by
// isHandler.
struct Answer {
    bool isHandler;
    int value;
    MsgDialogs::Handler handler;
};
// First in, first out: each dialog run through ExecModal takes one entry.
QList<Answer> g_answers;
// Empty until setTestMode is called; so long testMode() goes by the platform. Once set, the value
// holds and there is no way back to the automatic choice.
std::optional<bool> g_testMode;
int g_unanswered = 0;
} // namespace

namespace MsgDialogs {

void setNextAnswer(int answer)
{
    g_answers.append({false, answer, {}});
}

void setNextHandler(Handler handler)
{
    g_answers.append({true, 0, std::move(handler)});
}

void clearAnswers()
{
    // Drops the queue only; the test mode and the count of unanswered dialogs stay.
    g_answers.clear();
}

int pendingAnswers()
{
    // A number above 0 after a test shows that fewer dialogs opened than were prepared for.
    return int(g_answers.size());
}

void setTestMode(bool on)
{
    g_testMode = on;
}

bool testMode()
{
    if (!g_testMode) {
        const QString platform = QGuiApplication::platformName();
        // These platforms show nothing on a screen, so no user could close a dialog and exec()
        // would wait forever.
        return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    }
    return *g_testMode;
}

int unansweredCount()
{
    return g_unanswered;
}

void resetUnansweredCount()
{
    g_unanswered = 0;
}

} // namespace MsgDialogs

int ExecModal(QDialog *dialog)
{
    // A handler may destroy the dialog, so it is checked again before each later use.
    QPointer<QDialog> guard(dialog);
    if (!g_answers.isEmpty()) {
        // Taken out before the dialog runs, so that a second dialog opened from a handler gets the
        // next answer and not this one again.
        const Answer answer = g_answers.takeFirst();
        // exec() blocks, so the answer has to wait in the event queue until the dialog's own loop
        // runs. With the dialog as context the call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, dialog, [guard, answer] {
            if (!guard)
                return;
            if (answer.isHandler) {
                answer.handler(guard);
            } else if (auto *form = qobject_cast<TModalForm *>(guard.data())) {
                form->applyAnswer(answer.value);
            } else {
                guard->done(answer.value);
            }
            // A handler or answer that leaves the dialog open must not hang the run, so it is
            // rejected here.
            if (guard && guard->isVisible())
                guard->reject();
        });
    } else if (MsgDialogs::testMode()) {
        // Prepared answers come first, whatever the mode; only a dialog without one is counted
        // here.
        ++g_unanswered;
        qWarning("Unanswered modal dialog \"%s\" closed by the test mode",
                 qPrintable(dialog->windowTitle()));
        QTimer::singleShot(0, dialog, [guard] {
            if (guard && guard->isVisible())
                guard->reject();
        });
    }
    // Without an answer and outside the test mode nothing was queued, and this waits for the user.
    return dialog->exec();
}
