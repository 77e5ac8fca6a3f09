/*
 * Walks a widget tree depth first and replaces its designed texts by their translations in one
 * gettext domain. TranslateComponent makes a Translator whose widget() treats a widget's own
 * texts, then its actions, then its children; action() goes back through widget() for submenus.
 * Both ask claim() first, which marks objects so that none is translated twice, within one walk or
 * in a later call.
 */
#include "dialogs/TranslateComponent.h"

#include "i18n/Translate.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTabWidget>
#include <QWidget>

namespace {

constexpr char TranslatedProperty[] = "crateviewTranslated";
constexpr char NoTranslateProperty[] = "crateviewNoTranslate";

struct Translator {
    const char *domain;
    QSet<QObject *> seen;

    // gettext keeps the catalogue's header under the empty message id, so an empty text must not
    // be looked up.
    QString tr(const QString &text) const
    {
        // Blank texts and pure markup (rich-text labels) stay as they are.
        if (text.trimmed().isEmpty())
            return text;
        return DGettext(domain, text);
    }

    // True the first time an object comes by. The set covers this walk; the property stays on the
    // object and covers later calls.
    bool claim(QObject *object)
    {
        if (!object || seen.contains(object) || object->property(TranslatedProperty).toBool())
            return false;
        seen.insert(object);
        object->setProperty(TranslatedProperty, true);
        return true;
    }

    void action(QAction *item)
    {
        if (!claim(item))
            return;
        // The text goes first: a QAction without its own icon text or tool tip derives them from
        // the text, so the lines below then read the translated one.
        item->setText(tr(item->text()));
        item->setIconText(tr(item->iconText()));
        item->setToolTip(tr(item->toolTip()));
        item->setStatusTip(tr(item->statusTip()));
        item->setWhatsThis(tr(item->whatsThis()));
        if (QMenu *menu = item->menu())
            widget(menu);
    }

    void widget(QWidget *w)
    {
        if (w->property(NoTranslateProperty).toBool())
            return;
        // Just the widget's own texts hang on the claim. Actions and children are walked even
        // below a widget done before, so parts added since an earlier call are still reached.
        if (claim(w)) {
            w->setWindowTitle(tr(w->windowTitle()));
            w->setToolTip(tr(w->toolTip()));
            w->setStatusTip(tr(w->statusTip()));
            w->setWhatsThis(tr(w->whatsThis()));
            if (auto *label = qobject_cast<QLabel *>(w)) {
                label->setText(tr(label->text()));
            } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
                button->setText(tr(button->text()));
            } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
                group->setTitle(tr(group->title()));
            } else if (auto *menu = qobject_cast<QMenu *>(w)) {
                menu->setTitle(tr(menu->title()));
            } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
                edit->setPlaceholderText(tr(edit->placeholderText()));
            } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
                combo->setPlaceholderText(tr(combo->placeholderText()));
                if (!combo->isEditable())
                    for (int i = 0; i < combo->count(); ++i)
                        combo->setItemText(i, tr(combo->itemText(i)));
            } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
                for (int i = 0; i < tabs->count(); ++i) {
                    tabs->setTabText(i, tr(tabs->tabText(i)));
                    tabs->setTabToolTip(i, tr(tabs->tabToolTip(i)));
                }
            }
        }
        const QList<QAction *> actions = w->actions();
        for (QAction *item : actions)
            action(item);
        // A copy, so the loop stays valid if translating a child adds objects under this widget.
        const QObjectList children = w->children();
        for (QObject *child : children) {
            if (child->property(NoTranslateProperty).toBool())
                continue;
            if (auto *childWidget = qobject_cast<QWidget *>(child))
                widget(childWidget);
            else if (auto *item = qobject_cast<QAction *>(child))
                action(item);
        }
    }
};

} // namespace

void TranslateComponent(QWidget *form, const char *domain)
{
    if (!form || !domain)
        return;
    Translator translator{domain, {}};
    translator.widget(form);
}
