/*
 * Checks that TranslateComponent replaces the texts of a whole widget tree by those of a catalog
 * and leaves alone what must stay. Each test selects a language, builds widgets with English
 * texts, translates them and compares the results. Language and catalog folders are global state,
 * so init and cleanup reset them around every test. The catalogs must have been built beforehand,
 * as the German texts are read from them.
 */
#include "dialogs/TranslateComponent.h"
#include "i18n/Translate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// A small dialog translated from the German catalog built with the program.
class TestTranslateComponent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void germanDialog();
    void englishWithoutCatalog();
    void domainsAreSeparate();

private:
    // The dialog is held by value and owns the widgets through their parents, so the pointers are
    // valid only as long as the Form. build has to fill them before use.
    struct Form {
        QDialog dialog;
        QLabel *label;
        QPushButton *ok;
        QPushButton *cancel;
        QCheckBox *check;
        QGroupBox *group;
        QComboBox *choice;
        QComboBox *history;
        QLineEdit *edit;
        QLabel *fileName;
        QMenu *menu;
        QAction *create;
    };
    static void build(Form &form);
};

void TestTranslateComponent::build(Form &f)
{
    f.dialog.setWindowTitle(QStringLiteral("Select directory"));
    auto *layout = new QVBoxLayout(&f.dialog);
    f.label = new QLabel(QStringLiteral("Directory:"), &f.dialog);
    f.ok = new QPushButton(QStringLiteral("OK"), &f.dialog);
    f.cancel = new QPushButton(QStringLiteral("Cancel"), &f.dialog);
    f.cancel->setToolTip(QStringLiteral("Edit item"));
    f.group = new QGroupBox(QStringLiteral("Edit items"), &f.dialog);
    f.check = new QCheckBox(QStringLiteral("Show files"), f.group);
    // A text without a catalog entry must come through unchanged, even on a widget whose other
    // texts are translated.
    f.check->setToolTip(QStringLiteral("not in any catalog"));
    f.choice = new QComboBox(&f.dialog);
    // The items of a combo box that isn't editable are fixed choices and do get translated, in
    // contrast to those of the next one.
    f.choice->addItems({QStringLiteral("Definitely"), QStringLiteral("To recycle bin")});
    // Editable combo boxes hold what the user typed before: never translated.
    f.history = new QComboBox(&f.dialog);
    f.history->setEditable(true);
    f.history->addItems({QStringLiteral("Network"), QStringLiteral("Documents")});
    // The content of a line edit belongs to the user and stays, while its placeholder is part of
    // the interface and is translated.
    f.edit = new QLineEdit(QStringLiteral("Remove"), &f.dialog);
    f.edit->setPlaceholderText(QStringLiteral("Directory"));
    f.fileName = new QLabel(QStringLiteral("Update"), &f.dialog);
    // This property exempts a widget from translation, for labels that show data such as a file
    // name that could happen to match a catalog entry.
    f.fileName->setProperty("crateviewNoTranslate", true);
    // The menu is a child of the dialog but not in its layout, so translation has to reach it and
    // its actions through the object tree.
    f.menu = new QMenu(QStringLiteral("Edit items"), &f.dialog);
    f.create = f.menu->addAction(QStringLiteral("Create folder"));
    f.create->setToolTip(QStringLiteral("Create new folder"));
    // The casts give the list a single element type, without which it can't be deduced. The check
    // box is left out because it sits inside the group box.
    for (QWidget *w : {static_cast<QWidget *>(f.label), static_cast<QWidget *>(f.ok), static_cast<QWidget *>(f.cancel),
                       static_cast<QWidget *>(f.group), static_cast<QWidget *>(f.choice),
                       static_cast<QWidget *>(f.history), static_cast<QWidget *>(f.edit),
                       static_cast<QWidget *>(f.fileName)})
        layout->addWidget(w);
}

void TestTranslateComponent::init()
{
    // Reset first, so that no language chosen by an earlier test remains, then point the lookup at
    // the built catalogs.
    ResetTranslation();
    SetCatalogFolders({QStringLiteral(CRATEVIEW_BUILT_LOCALE)});
}

void TestTranslateComponent::cleanup()
{
    ResetTranslation();
}

void TestTranslateComponent::germanDialog()
{
    UseLanguage(QStringLiteral("de"));
    // Checked first, so that a missing catalog is reported as such and not as a wrong window
    // title.
    QVERIFY2(!CatalogFileName(QString::fromLatin1(DialogsDomain)).isEmpty(), "German dialogs catalog not built");
    Form f;
    build(f);
    TranslateComponent(&f.dialog, DialogsDomain);
    // A second pass must not translate translated texts again.
    TranslateComponent(&f.dialog, DialogsDomain);

    QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Ordner auswählen"));
    QCOMPARE(f.label->text(), QStringLiteral("Ordner:"));
    QCOMPARE(f.ok->text(), QStringLiteral("OK"));
    QCOMPARE(f.cancel->text(), QStringLiteral("Abbrechen"));
    QCOMPARE(f.cancel->toolTip(), QStringLiteral("Eintrag bearbeiten"));
    QCOMPARE(f.group->title(), QStringLiteral("Einträge bearbeiten"));
    QCOMPARE(f.check->text(), QStringLiteral("Dateien anzeigen"));
    QCOMPARE(f.check->toolTip(), QStringLiteral("not in any catalog"));
    QCOMPARE(f.choice->itemText(0), QStringLiteral("Endgültig"));
    QCOMPARE(f.choice->itemText(1), QStringLiteral("In den Papierkorb"));
    QCOMPARE(f.history->itemText(0), QStringLiteral("Network"));
    QCOMPARE(f.edit->text(), QStringLiteral("Remove"));
    QCOMPARE(f.edit->placeholderText(), QStringLiteral("Ordner"));
    QCOMPARE(f.fileName->text(), QStringLiteral("Update"));
    QCOMPARE(f.menu->title(), QStringLiteral("Einträge bearbeiten"));
    QCOMPARE(f.create->text(), QStringLiteral("Ordner erstellen"));
    QCOMPARE(f.create->toolTip(), QStringLiteral("Neuen Ordner erstellen"));
}

void TestTranslateComponent::englishWithoutCatalog()
{
    // Relies on there being no French dialogs catalog in the folder, in which case the English
    // source texts stay. Adding one with these entries would make this test fail.
    UseLanguage(QStringLiteral("fr"));
    Form f;
    build(f);
    TranslateComponent(&f.dialog, DialogsDomain);
    QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Select directory"));
    QCOMPARE(f.cancel->text(), QStringLiteral("Cancel"));
    QCOMPARE(f.create->text(), QStringLiteral("Create folder"));
}

void TestTranslateComponent::domainsAreSeparate()
{
    UseLanguage(QStringLiteral("de"));
    QDialog window;
    window.setWindowTitle(QStringLiteral("Inspect and unpack InnoSetup files"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), &window);
    auto *extract = new QPushButton(QStringLiteral("Extract files"), &window);
    extract->setToolTip(QStringLiteral("Start extraction"));
    // Only the program's own domain is passed. German is active and has "Abbrechen" for "Cancel"
    // in the dialogs domain, as germanDialog shows, yet that entry must not be used here.
    TranslateComponent(&window, DefaultDomain);
    QCOMPARE(window.windowTitle(), QStringLiteral("InnoSetup-Dateien untersuchen und entpacken"));
    QCOMPARE(extract->text(), QStringLiteral("Dateien entpacken"));
    QCOMPARE(extract->toolTip(), QStringLiteral("Entpacken starten"));
    // "Cancel" lives in the dialogs domain only.
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
}

QTEST_MAIN(TestTranslateComponent)
#include "tst_translatecomponent.moc"
