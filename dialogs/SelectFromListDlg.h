// A list of strings to pick from and, by options, to edit: add, remove,
// change, reset to a default list, clear and reorder (e.g. the file filter).
#pragma once

#include "dialogs/MsgDialogs.h"
#include "util/StringUtils.h"

#include <QStringList>

#include <functional>
#include <initializer_list>

class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QWidget;

enum TSelectOption { soPrompt, soEdit, soOrder, soMulti, soDelAll, soNoConfirm };

// A set of TSelectOption (bit n for ordinal n).
struct TSelectOptions {
    unsigned bits = 0;
    TSelectOptions() = default;
    TSelectOptions(std::initializer_list<TSelectOption> options)
    {
        for (TSelectOption o : options)
            bits |= 1u << o;
    }
    bool contains(TSelectOption o) const { return bits & (1u << o); }
};

// Accepts (true) or rejects a new or changed entry.
using TCheckEntry = std::function<bool(const QString &AText)>;

// Result of the "Prompt" button.
inline constexpr int mrPrompt = mrYes;

class TSelectFromListDialog : public TModalForm {
    Q_OBJECT
public:
    explicit TSelectFromListDialog(QWidget *parent = nullptr);

    // Returns mrOk (also after a double-click choice), mrPrompt or mrCancel.
    // Unless cancelled: with soEdit SList takes the edited entries; AText the
    // chosen entry (with soMulti all chosen ones joined by "|"). Default is
    // the default list as delimited text; empty hides "Default".
    int Execute(QPoint APos, const QString &Titel, const QString &Desc, const QString &Hint,
                TSelectOptions Options, int ACols, TTextChange Convert, const QString &Default,
                QStringList &SList, QString &AText, bool ShowCancel = true,
                TCheckEntry CheckEntry = TCheckEntry());

    void reject() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void btnInsertClick();
    void btnDeleteClick();
    void btnEditClick();
    void btnDefaultClick();
    void btnDelAllClick();
    void UpBtnClick();
    void DownBtnClick();
    void lbxStringListDoubleClick();
    QPoint PosBelowButton(const QWidget *button) const;
    bool Confirmed(const QWidget *button, const QString &question) const;
    // Asks for an entry below `button`; false when cancelled or rejected.
    bool AskEntry(const QWidget *button, const char *caption, QString &text);
    void SwapEntries(int a, int b);
    void LayoutPanels();

    QWidget *paList;
    QLabel *lbDesc;
    QListWidget *lbxStringList;
    QWidget *paEdit;
    QGroupBox *gbxEdit;
    QPushButton *btnInsert;
    QPushButton *btnDelete;
    QPushButton *btnEdit;
    QPushButton *btnDefault;
    QPushButton *btnDelAll;
    QGroupBox *gbxMove;
    QPushButton *UpBtn;
    QPushButton *DownBtn;
    QLabel *lbHint;
    QPushButton *btnPrompt;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    bool FEdit = false;
    bool FNoConfirm = false;
    bool FMulti = false;
    int dist = 5;
    int hh = 0;
    int m_hintBottomGap = 0;
    int m_cols = 0;
    QString DefDelimitedText;
    TCheckEntry FCheckEntry;
};
