/*
 * Settles which two-letter interface language to use and which settings file holds it, then
 * switches the translation catalogs over. InitTranslation builds a default file path, and
 * GetLanguageCode asks ReadLanguageOptions, which may move that path before reading a code from
 * it. The user's own language is the fallback when neither the arguments nor the file give a code.
 * Path, code and environment live in one shared state, so a replacement environment has to be set
 * before InitTranslation runs.
 */
#include "i18n/LangUtils.h"

#include "settings/IniFileUtils.h"
#include "i18n/Translate.h"
#include "util/InitProg.h"
#include "util/StringUtils.h"
#include "util/WinShell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

struct LanguageState {
    // Empty until SetLanguageEnvironment fills it or LanguageEnvironment is first asked, which
    // then keeps the defaults.
    std::optional<TLanguageEnvironment> environment;
    QString langFile;
    QString langCode;
};

LanguageState &state()
{
    // Built on the first call, so it is ready even for callers that run during static
    // initialization.
    static LanguageState s;
    return s;
}

QString fileNamePart(const QString &path, const PathRules &rules)
{
    // Relies on ExtractFilePath returning a leading part of the path, so cutting off its length
    // leaves the name.
    return path.mid(ExtractFilePath(path, rules).size());
}

// The arguments as the system passed them; the language start-up runs
// before the application object exists.
QStringList processArguments()
{
    if (QCoreApplication::instance())
        return QCoreApplication::arguments().mid(1);
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    QStringList args;
    if (cmdline.open(QIODevice::ReadOnly)) {
        // Each argument ends in a NUL, so the split leaves an empty last piece. The loop starts at
        // 1 to skip the program and drops only that last piece; an empty argument in the middle is
        // kept.
        const QList<QByteArray> parts = cmdline.readAll().split('\0');
        for (qsizetype i = 1; i < parts.size(); ++i)
            if (i + 1 < parts.size() || !parts[i].isEmpty())
                args << QString::fromLocal8Bit(parts[i]);
    }
    return args;
}


} // namespace

TLanguageEnvironment DefaultLanguageEnvironment()
{
    // The language start-up may run before the application object exists.
    if (ProgramDir().isEmpty() && !QCoreApplication::instance())
        InitProgramValues(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    TLanguageEnvironment env;
    env.programDir = ProgramDir();
    env.programBaseName = ProgramBaseName();
    env.appDataFolder = AppDataFolder();
    env.arguments = processArguments();
    return env;
}

void SetLanguageEnvironment(const TLanguageEnvironment &environment)
{
    state().environment = environment;
}

const TLanguageEnvironment &LanguageEnvironment()
{
    // The reference points into the shared state, so a later SetLanguageEnvironment changes what
    // its holder sees.
    LanguageState &s = state();
    if (!s.environment)
        s.environment = DefaultLanguageEnvironment();
    return *s.environment;
}

QString LangFile()
{
    return state().langFile;
}

QString LangCode()
{
    return state().langCode;
}

void InitTranslation(const QStringList &resourceDomains, const QString &subDir, const QString &langFileName)
{
    const PathRules &rules = NativePathRules();
    const TLanguageEnvironment &env = LanguageEnvironment();
    LanguageState &s = state();

    s.langFile = langFileName.isEmpty() ? env.programBaseName + QStringLiteral(".cfg") : langFileName;
    QString base;
    if (!IsAbsolutePath(subDir, rules)) {
        // With application data in "/home/u/.config" and subDir "Crateview", the base is
        // "/home/u/.config/Crateview". An unknown data folder puts subDir directly under the root.
        base = env.appDataFolder.isEmpty() ? QString(rules.delimiter) : DirWithDelimiter(env.appDataFolder, rules);
        base += subDir;
        SetProgramSubDir(subDir);
    } else {
        base = subDir;
    }
    // Has to be complete before GetLanguageCode, because ReadLanguageOptions takes the default
    // name and folder from this path.
    s.langFile = DirWithDelimiter(base, rules) + s.langFile;

    for (const QString &domain : resourceDomains)
        AddDomainForResourceString(domain);
    UseLanguage(GetLanguageCode());
}

QString GetLanguageCode()
{
    QString code = ReadLanguageOptions();
    if (code.isEmpty())
        code = UserLanguageCode();
    state().langCode = code;
    return code;
}

QString ReadLanguageOptions(const PathRules &rules)
{
    const TLanguageEnvironment &env = LanguageEnvironment();
    LanguageState &s = state();

    QString code;
    QString path;
    bool portable = false;
    for (const QString &argument : env.arguments) {
        if (!argument.startsWith(u'/') && !argument.startsWith(u'-'))
            continue;
        QString option = argument.mid(1);
        if (TakeOptionValue(option, QStringLiteral("lang"))) {
            // A later "lang" overrides an earlier one, and "de_DE" is cut to "de".
            code = option.left(2);
        } else if (TakeOptionValue(option, QStringLiteral("ini"))) {
            path = ExpandEnvVars(option);
        } else if (MatchesOption(option, QStringLiteral("portable"))) {
            portable = true;
            // Only fills a gap: an "ini" path wins whichever of the two comes first, while the
            // portable flag still affects how that path is used.
            if (path.isEmpty())
                path = env.programDir;
        }
    }

    if (!path.isEmpty()) {
        if (path.endsWith(rules.delimiter)) {
            s.langFile = path + fileNamePart(s.langFile, rules);
        } else {
            // Without "portable" only the folder of the "ini" path counts: "/x/my.ini" gives
            // "/x/Crateview.cfg". With it the name counts too, giving "/x/my.cfg".
            const QString name = portable ? DelExt(fileNamePart(path, rules), rules) + QStringLiteral(".cfg")
                                          : fileNamePart(s.langFile, rules);
            const bool hasFolder = path.contains(rules.delimiter);
            QString folder;
            // A relative path starts from the program folder when portable, otherwise from the
            // current directory. A bare name without "portable" leaves the file where it was.
            if (IsAbsolutePath(path, rules))
                folder = ExtractFilePath(path, rules);
            else if (portable)
                folder = hasFolder ? ExtractFilePath(env.programDir + path, rules) : env.programDir;
            else if (hasFolder)
                folder = ExtractFilePath(QDir::current().absoluteFilePath(path), rules);
            else
                folder = ExtractFilePath(s.langFile, rules);
            s.langFile = DirWithDelimiter(folder, rules) + name;
        }
    }

    // Returns only after the move above, so LangFile is right even when the command line names the
    // language.
    if (!code.isEmpty())
        return code;
    return ReadLanguageFileCode(s.langFile).left(2);
}

QString ExpandEnvVars(const QString &text)
{
    QString result;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'%', pos);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'%', open + 1);
        // An unclosed "%" ends the expansion; the rest stays as it is.
        if (close < 0) {
            result += text.mid(pos);
            break;
        }
        // Values are not expanded again, since the scan resumes after the closing "%". "%%" yields
        // nothing, and "%A%b%" becomes the value of A followed by "b%".
        result += text.mid(pos, open - pos);
        const QString name = text.mid(open + 1, close - open - 1);
        result += name.isEmpty() ? QString() : qEnvironmentVariable(name.toLocal8Bit().constData());
        pos = close + 1;
    }
    return result;
}

QString LanguageIdToCode(quint16 languageId)
{
    struct Entry {
        quint16 primary;
        char code[3];
    };
    static constexpr Entry table[] = {
        {1, "ar"},   {2, "bg"},   {3, "ca"},   {4, "zh"},   {5, "cs"},   {6, "da"},   {7, "de"},
        {8, "el"},   {9, "en"},   {10, "es"},  {11, "fi"},  {12, "fr"},  {14, "hu"},  {15, "is"},
        {16, "it"},  {17, "ja"},  {18, "ko"},  {19, "nl"},  {20, "no"},  {21, "pl"},  {22, "pt"},
        {23, "rm"},  {24, "ro"},  {25, "ru"},  {26, "hr"},  {27, "sk"},  {28, "sq"},  {29, "sv"},
        {30, "th"},  {31, "tr"},  {32, "ur"},  {33, "id"},  {34, "uk"},  {35, "be"},  {36, "sl"},
        {37, "et"},  {38, "lv"},  {39, "lt"},  {41, "fa"},  {42, "vi"},  {43, "hy"},  {47, "mk"},
        {48, "st"},  {51, "ve"},  {52, "xh"},  {53, "zu"},  {54, "af"},  {55, "ka"},  {56, "fo"},
        {57, "hi"},  {58, "mt"},  {59, "se"},  {60, "ga"},  {63, "kk"},  {64, "ky"},  {65, "sw"},
        {66, "tk"},  {67, "uz"},  {68, "tt"},  {70, "pa"},  {72, "or"},  {73, "ta"},  {79, "sa"},
        {80, "mn"},  {81, "bo"},  {82, "cy"},  {84, "lo"},  {86, "gl"},  {97, "ne"},  {98, "fy"},
        {99, "ps"},  {106, "yo"}, {110, "lb"}, {114, "om"}, {119, "so"}, {120, "ii"}, {128, "ug"},
        {129, "mi"}, {131, "co"}, {136, "wo"}, {145, "gd"}, {146, "ku"},
    };
    // The low ten bits hold the primary language and the rest the regional variant, so 0x0407
    // gives 7, "de", and both 0x0404 and 0x0804 give "zh". A primary language not in the table,
    // such as 13, falls back to "en".
    const quint16 primary = languageId & 0x3ff;
    for (const Entry &entry : table)
        if (entry.primary == primary)
            return QString::fromLatin1(entry.code);
    return QStringLiteral("en");
}

QString ReadLanguageFileCode(const QString &fileName)
{
    return TMemIniFile(fileName).ReadString(QStringLiteral("Language"), QStringLiteral("LangID"), QString());
}
