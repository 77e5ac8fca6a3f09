/*
 * Turns one node of the contents tree, or the summary of a setup, into an HTML table for display.
 * Both public functions fill a THtmlTable row by row and return its text; the small helpers before
 * them turn numbers, flags, lists and JSON values into words. Optional facts get a row when they
 * are known, so the tables vary in length. Nothing is kept between calls except a constant table
 * of names.
 */
#include "contents/ContentsDetails.h"

#include "i18n/Translate.h"
#include "util/RawNames.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QLocale>

namespace {

// The exact count, grouped as the user's locale does it: 1234567 reads "1,234,567 bytes" in US
// English.
QString Bytes(qint64 bytes)
{
    return QString(_("%1 bytes")).arg(QLocale().toString(bytes));
}

QString YesNo(bool value)
{
    return value ? _("yes") : _("no");
}

// A table of label and value rows.
class THtmlTable {
public:
    void Row(const QString &label, const QString &value, bool fixed = false)
    {
        // Escaped before the code tags go around it: a "<" in a file name then shows as text,
        // while the tags still work as markup.
        QString shown = value.toHtmlEscaped();
        if (fixed)
            shown = QStringLiteral("<code>") + shown + QStringLiteral("</code>");
        // The label keeps its words whole; the value takes what is left.
        FHtml += QStringLiteral("<tr><td style=\"padding-right:12px; white-space:nowrap\"><b>%1</b></td>"
                                "<td>%2</td></tr>")
                     .arg(label.toHtmlEscaped(), shown);
    }
    // Spans both columns, so a long heading does not widen the label column.
    void Heading(const QString &text)
    {
        FHtml += QStringLiteral("<tr><td colspan=\"2\" style=\"padding-top:8px; white-space:nowrap\"><b><u>%1</u></b></td></tr>")
                     .arg(text.toHtmlEscaped());
    }
    // The table tags are added here and not stored, so rows can still be added after a call.
    QString Html() const { return QStringLiteral("<table cellspacing=\"2\">") + FHtml + QStringLiteral("</table>"); }

private:
    // Finished rows only; text must be escaped before it is appended.
    QString FHtml;
};

// Numbers use the C locale, so they come out without group separators. Arrays are resolved item by
// item through this same function: [1, true] gives "1, yes". Null and objects end as an empty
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

// N_ only marks the texts for translation; _ translates at lookup, so the static table does not
// fix the language of the first call. A kind missing from the table is shown under its own name.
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

QString EntryDetailsHtml(const TContentsTree &tree, const std::vector<TContentsEntry> &entries, int node)
{
    // Node 0 is the root. Numbers outside the tree are caught here too, before they are used as an
    // index.
    if (node <= 0 || size_t(node) >= tree.Nodes.size())
        return QString();
    THtmlTable table;
    const TContentsNode &item = tree.Nodes[size_t(node)];
    // A folder's totals come from the tree. It must return here, since the code below uses
    // item.Entry as an index.
    if (tree.IsFolder(node)) {
        table.Row(_("Folder"), tree.PathOf(node));
        table.Row(_("Files below"), QLocale().toString(item.Files));
        table.Row(_("Size"), Bytes(item.Size));
        return table.Html();
    }
    // Not range-checked: entries must be the same list the tree was built from.
    const TContentsEntry &e = entries[size_t(item.Entry)];
    table.Row(_("Path"), e.Path);
    // The raw bytes of the name in hex, such as "4d fc", for names whose shown path does not tell
    // what is stored.
    if (!e.PathBytes.isEmpty())
        table.Row(_("Stored name"), QString::fromLatin1(e.PathBytes.toHex(' ')), true);
    table.Row(_("Size"), Bytes(e.Size));
    table.Row(_("Modified"), e.HasTime() ? e.Time().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                         : _("unknown"));
    // Entries made from the headers get a line on their origin in place of the conditions.
    if (!e.Embedded.isEmpty()) {
        table.Row(_("Made from the headers"), EmbeddedKindText(e.Embedded));
    } else {
        table.Heading(_("Conditions"));
        table.Row(_("Components"), ConditionText(e.Components));
        table.Row(_("Tasks"), ConditionText(e.Tasks));
        table.Row(_("Languages"), ConditionText(e.Languages));
        // Fixed-width type is for a real expression; the word "none" stays in normal type.
        table.Row(_("Check"), e.Check.isEmpty() ? _("none") : e.Check, !e.Check.isEmpty());
        // Three states: an unset optional gives no row, which differs from a "no".
        if (e.InstalledByDefault)
            table.Row(_("Installed by default"), YesNo(*e.InstalledByDefault));
    }
    table.Heading(_("Data"));
    if (!e.ChecksumAlgorithm.isEmpty())
        table.Row(_("Checksum"), e.ChecksumAlgorithm + QStringLiteral(": ") + e.ChecksumValue, true);
    // A negative number stands for no location; 0 is a valid one and is shown.
    if (e.Location >= 0)
        table.Row(_("Location"), QString::number(e.Location));
    // The number is an index into entries; one beyond the list is left out instead of pointing
    // nowhere.
    if (e.DuplicateOf >= 0 && size_t(e.DuplicateOf) < entries.size())
        table.Row(_("Duplicate of"), QStringLiteral("#%1").arg(e.DuplicateOf));
    table.Row(_("Encrypted"), YesNo(e.Encrypted));
    if (e.External)
        table.Row(_("External"), _("not stored in the installer"));
    if (!e.Flags.isEmpty())
        table.Row(_("Flags"), e.Flags.join(QStringLiteral(", ")));
    return table.Html();
}

QString SetupDetailsHtml(const QString &setupFile, const TSetupSummary &setup, const TSetupInformation &information)
{
    THtmlTable table;
    table.Heading(_("Installer"));
    table.Row(_("File"), ShownName(setupFile));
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
    table.Row(_("Encryption"),
              setup.Cipher.isEmpty() ? encryption : encryption + QStringLiteral(" (") + setup.Cipher + u')');
    table.Row(_("Password needed"), YesNo(setup.PasswordNeeded));
    // The heading appears only when at least one row will follow it.
    if (!information.Items.empty() || !information.Languages.empty()) {
        table.Heading(_("Setup information"));
        for (const auto &[key, value] : information.Items)
            table.Row(key, InfoValueText(value));
        for (const TSetupLanguage &language : information.Languages) {
            // Built from up to three parts: "en", "English" and 1033 give "en – English (1033)".
            // An empty name or a negative id is skipped.
            QString text = language.Name;
            if (!language.LanguageName.isEmpty())
                text += QStringLiteral(" – ") + language.LanguageName;
            if (language.LanguageId >= 0)
                text += QStringLiteral(" (%1)").arg(language.LanguageId);
            table.Row(_("Language"), text);
        }
    }
    return table.Html();
}
