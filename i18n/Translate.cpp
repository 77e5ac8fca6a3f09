/*
 * Finds the translation of a text in the catalog of its domain and falls back to the English text.
 * The public functions share one state: language, folders, search list and a cache of loaded
 * catalogs. A lookup goes through catalog(), which on the first use of a domain asks
 * CatalogFileName() for a path and loads that file. Changing the language or the folders empties
 * the cache, so the next lookup loads afresh.
 */
#include "i18n/Translate.h"

#include "i18n/MoFile.h"
#include "util/InitProg.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include <memory>

namespace {

struct TranslationState {
    QString language;
    QStringList folders;
    bool foldersSet = false;
    QStringList resourceDomains{QString::fromLatin1(DefaultDomain)};
    // Loaded on first use; a null entry remembers that a domain has no catalog.
    QHash<QString, std::shared_ptr<const MoFile>> catalogs;
};

// Built on the first call, so a lookup from another file's static initialiser already finds it
// ready. Nothing locks it: callers on several threads need a lock of their own.
TranslationState &state()
{
    static TranslationState s;
    return s;
}

// The shared pointer keeps a catalog alive for its caller even if the cache is emptied meanwhile.
std::shared_ptr<const MoFile> catalog(const QString &domain)
{
    TranslationState &s = state();
    if (s.language.isEmpty())
        return nullptr;
    auto found = s.catalogs.constFind(domain);
    if (found != s.catalogs.constEnd())
        return found.value();
    std::shared_ptr<MoFile> mo;
    // This is the first match in folder order; if it is damaged, later folders are not tried.
    const QString fileName = CatalogFileName(domain);
    if (!fileName.isEmpty()) {
        mo = std::make_shared<MoFile>();
        // A damaged catalog counts as a missing one: the texts stay English.
        if (!mo->load(fileName))
            mo.reset();
    }
    s.catalogs.insert(domain, mo);
    return mo;
}

QString translate(const QString &domain, const QByteArray &key, const QString &english)
{
    if (key.isEmpty())
        return english;
    const auto mo = catalog(domain);
    if (!mo)
        return english;
    const QString found = mo->lookup(key);
    return found.isNull() ? english : found;
}

} // namespace

QString _(const char *text)
{
    return DGettext(DefaultDomain, text);
}

QString DGettext(const char *domain, const char *text)
{
    const QByteArray key(text);
    return translate(QString::fromUtf8(domain), key, QString::fromUtf8(key));
}

QString NGettext(const char *singular, const char *plural, qint64 n)
{
    return DNGettext(DefaultDomain, singular, plural, n);
}

QString DNGettext(const char *domain, const char *singular, const char *plural, qint64 n)
{
    // Negated as unsigned, because the lowest qint64 has no positive counterpart: -1 gives 1 and
    // takes the singular, -2^63 gives 2^63.
    const unsigned long long count = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    if (const auto mo = catalog(QString::fromUtf8(domain))) {
        const QString found = mo->lookupPlural(QByteArray(singular), count);
        if (!found.isNull())
            return found;
    }
    return QString::fromUtf8(count == 1 ? singular : plural);
}

QString DGettext(const char *domain, const QString &text)
{
    return translate(QString::fromUtf8(domain), text.toUtf8(), text);
}

QString LoadResString(const char *text)
{
    const QByteArray key(text);
    const QString english = QString::fromUtf8(key);
    for (const QString &domain : std::as_const(state().resourceDomains)) {
        const QString found = translate(domain, key, english);
        // A translation equal to the English text cannot be told from a missing one, so the search
        // goes on.
        if (found != english)
            return found;
    }
    return english;
}

void AddDomainForResourceString(const QString &domain)
{
    QStringList &domains = state().resourceDomains;
    if (!domain.isEmpty() && !domains.contains(domain))
        domains.append(domain);
}

QStringList ResourceStringDomains()
{
    return state().resourceDomains;
}

void UseLanguage(const QString &code)
{
    TranslationState &s = state();
    // "de_DE" and "DE" both become "de". The cache is keyed by domain alone and would otherwise
    // keep serving the old language.
    s.language = code.left(2).toLower();
    s.catalogs.clear();
}

QString CurrentLanguage()
{
    return state().language;
}

void SetCatalogFolders(const QStringList &folders)
{
    TranslationState &s = state();
    s.folders = folders;
    s.foldersSet = true;
    s.catalogs.clear();
}

QStringList CatalogFolders()
{
    const TranslationState &s = state();
    // The flag tells an empty list set on purpose, which finds no catalogs, from one never set.
    return s.foldersSet ? s.folders : DefaultCatalogFolders();
}

QStringList DefaultCatalogFolders()
{
    QStringList folders;
    // Beside the program first: a build tree or a portable copy brings its own.
    if (!ProgramDir().isEmpty()) {
        // The name is appended directly, so ProgramDir() has to end in a slash.
        folders << ProgramDir() + QStringLiteral("locale");
        // An installed program under any prefix: <prefix>/bin beside <prefix>/share.
        folders << QDir::cleanPath(ProgramDir() + QStringLiteral("../share/locale"));
    }
#ifdef CRATEVIEW_INSTALL_DATADIR
    // For a program in /usr/bin/ the cleaned path above is already /usr/share/locale; the test
    // avoids searching it twice.
    const QString installed = QStringLiteral(CRATEVIEW_INSTALL_DATADIR "/locale");
    if (!folders.contains(installed))
        folders << installed;
#endif
    return folders;
}

QString CatalogFileName(const QString &domain)
{
    const QString language = state().language;
    // The code becomes part of a path: only plain letters are accepted.
    if (language.isEmpty() || domain.isEmpty()
        || std::any_of(language.begin(), language.end(), [](QChar c) { return !c.isLetter() || c.unicode() > 127; })
        || domain.contains(u'/') || domain.contains(u'\\') || domain.startsWith(u'.'))
        return QString();
    for (const QString &folder : CatalogFolders()) {
        const QString fileName = folder + u'/' + language + QStringLiteral("/LC_MESSAGES/") + domain
                                 + QStringLiteral(".mo");
        if (QFileInfo(fileName).isFile())
            return fileName;
    }
    return QString();
}

void ResetTranslation()
{
    state() = TranslationState();
}
