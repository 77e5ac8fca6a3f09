#include "contents/ContentsListing.h"

#include "i18n/Translate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <limits>

namespace {

// Reading stops at the first field that breaks the contract; the message
// names it, so a tool that drifts from the contract is found at once.
struct TReadError {
    QString Message;
};

[[noreturn]] void Fail(const QString &message)
{
    throw TReadError{message};
}

QString FieldName(const QString &where, const char *key)
{
    return where.isEmpty() ? QString::fromLatin1(key) : where + u'.' + QString::fromLatin1(key);
}

[[noreturn]] void WrongType(const QString &where, const char *key, const char *expected)
{
    Fail(QString(_("\"%1\" is not %2")).arg(FieldName(where, key), _(expected)));
}

// An exact non-negative integer. QJsonValue keeps integers up to 2^63 - 1
// exactly; a fraction or a number beyond that is refused.
std::optional<qint64> Integer(const QJsonObject &object, const char *key, const QString &where)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return std::nullopt;
    constexpr qint64 none = std::numeric_limits<qint64>::min();
    const qint64 number = value.toInteger(none);
    if (!value.isDouble() || number == none || number < 0)
        WrongType(where, key, N_("a non-negative integer"));
    return number;
}

std::optional<QString> String(const QJsonObject &object, const char *key, const QString &where)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        WrongType(where, key, N_("a string"));
    return value.toString();
}

std::optional<bool> Bool(const QJsonObject &object, const char *key, const QString &where)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isBool())
        WrongType(where, key, N_("true or false"));
    return value.toBool();
}

QStringList Strings(const QJsonObject &object, const char *key, const QString &where)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return {};
    if (!value.isArray())
        WrongType(where, key, N_("an array of strings"));
    QStringList list;
    const QJsonArray array = value.toArray();
    list.reserve(array.size());
    for (const QJsonValue &item : array) {
        if (!item.isString())
            WrongType(where, key, N_("an array of strings"));
        list.append(item.toString());
    }
    return list;
}

QJsonObject ReadDocument(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        Fail(QString(_("The tool's output is no JSON document (%1 at byte %2)"))
                 .arg(error.errorString())
                 .arg(error.offset));
    if (!document.isObject())
        Fail(_("The tool's output is no JSON object"));
    const QJsonObject top = document.object();
    const QJsonValue schema = top.value(QLatin1String("schema"));
    if (!schema.isDouble() || schema.toInteger(-1) != ContentsSchema)
        Fail(QString(_("The tool's output has schema %1; Crateview reads schema %2"))
                 .arg(schema.isUndefined() ? QStringLiteral("-") : schema.toVariant().toString())
                 .arg(ContentsSchema));
    return top;
}

std::optional<TToolError> ReadError(const QJsonObject &top)
{
    const QJsonValue value = top.value(QLatin1String("error"));
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isObject())
        WrongType(QString(), "error", N_("an object"));
    const QJsonObject object = value.toObject();
    const QString where = QStringLiteral("error");
    TToolError error;
    error.Kind = String(object, "kind", where).value_or(QString());
    error.Message = String(object, "message", where).value_or(QString());
    return error;
}

bool ReadSetup(const QJsonObject &top, TSetupSummary &setup)
{
    const QJsonValue value = top.value(QLatin1String("setup"));
    if (value.isUndefined())
        return false;
    if (!value.isObject())
        WrongType(QString(), "setup", N_("an object"));
    const QJsonObject object = value.toObject();
    const QString where = QStringLiteral("setup");
    setup.File = String(object, "file", where).value_or(QString());
    setup.Size = Integer(object, "size", where).value_or(-1);
    setup.DataVersion = String(object, "dataVersion", where).value_or(QString());
    setup.DataId = String(object, "dataId", where).value_or(QString());
    setup.Unicode = Bool(object, "unicode", where).value_or(true);
    setup.CompilerVersions = String(object, "compilerVersions", where).value_or(QString());
    setup.Compression = String(object, "compression", where).value_or(QString());
    setup.Solid = Bool(object, "solid", where).value_or(false);
    setup.Encryption = String(object, "encryption", where).value_or(QStringLiteral("none"));
    setup.Cipher = String(object, "cipher", where).value_or(QString());
    setup.PasswordNeeded = Bool(object, "passwordNeeded", where).value_or(false);
    setup.PasswordGiven = Bool(object, "passwordGiven", where).value_or(false);
    return true;
}

TContentsEntry ReadEntry(const QJsonValue &value, qsizetype index)
{
    const QString where = QStringLiteral("entries[%1]").arg(index);
    if (!value.isObject())
        Fail(QString(_("\"%1\" is not an object")).arg(where));
    const QJsonObject object = value.toObject();
    TContentsEntry entry;
    entry.Path = String(object, "path", where).value_or(QString());
    if (entry.Path.isEmpty())
        Fail(QString(_("\"%1\" has no path")).arg(where));
    if (const std::optional<QString> hex = String(object, "pathBytes", where)) {
        entry.PathBytes = QByteArray::fromHex(hex->toLatin1());
        if (entry.PathBytes.isEmpty() || entry.PathBytes.toHex() != hex->toLatin1().toLower())
            WrongType(where, "pathBytes", N_("hexadecimal bytes"));
    }
    const std::optional<qint64> size = Integer(object, "size", where);
    if (!size)
        Fail(QString(_("\"%1\" has no size")).arg(where));
    entry.Size = *size;
    if (const std::optional<QString> time = String(object, "time", where)) {
        entry.Time = QDateTime::fromString(*time, Qt::ISODate);
        if (!entry.Time.isValid())
            WrongType(where, "time", N_("an ISO 8601 time"));
        entry.Time = entry.Time.toUTC();
    }
    entry.Components = Strings(object, "components", where);
    entry.Tasks = Strings(object, "tasks", where);
    entry.Languages = Strings(object, "languages", where);
    entry.Check = String(object, "check", where).value_or(QString());
    entry.InstalledByDefault = Bool(object, "installedByDefault", where);
    if (const std::optional<qint64> first = Integer(object, "duplicateOf", where)) {
        if (*first >= index)
            Fail(QString(_("\"%1\" names no earlier entry")).arg(FieldName(where, "duplicateOf")));
        entry.DuplicateOf = int(*first);
    }
    entry.External = Bool(object, "external", where).value_or(false);
    entry.Encrypted = Bool(object, "encrypted", where).value_or(false);
    entry.Location = Integer(object, "location", where).value_or(-1);
    const QJsonValue checksum = object.value(QLatin1String("checksum"));
    if (!checksum.isUndefined()) {
        if (!checksum.isObject())
            WrongType(where, "checksum", N_("an object"));
        const QString inner = FieldName(where, "checksum");
        entry.ChecksumAlgorithm = String(checksum.toObject(), "algorithm", inner).value_or(QString());
        entry.ChecksumValue = String(checksum.toObject(), "value", inner).value_or(QString());
    }
    entry.Embedded = String(object, "embedded", where).value_or(QString());
    entry.Flags = Strings(object, "flags", where);
    return entry;
}

// Known keys of "info" in the order a reader of an installer looks at them.
const char *const InfoOrder[] = {
    "AppName", "AppVersion", "AppVerName", "AppPublisher", "AppPublisherURL", "AppSupportURL",
    "AppUpdatesURL", "AppId", "UninstallKey", "DefaultDirName", "DefaultGroupName", "PrivilegesRequired",
    "PrivilegesRequiredOverridesAllowed", "ArchitecturesAllowed", "ArchitecturesInstallIn64BitMode",
    "MinVersion", "OnlyBelowVersion", "Uninstallable", "CompilerVersions",
};

std::vector<TSetupLanguage> ReadLanguages(const QJsonValue &value)
{
    if (!value.isArray())
        WrongType(QStringLiteral("info"), "Languages", N_("an array of objects"));
    std::vector<TSetupLanguage> languages;
    const QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString where = QStringLiteral("info.Languages[%1]").arg(i);
        if (!array.at(i).isObject())
            Fail(QString(_("\"%1\" is not an object")).arg(where));
        const QJsonObject object = array.at(i).toObject();
        TSetupLanguage language;
        language.Name = String(object, "name", where).value_or(QString());
        language.LanguageName = String(object, "languageName", where).value_or(QString());
        language.LanguageId = Integer(object, "languageId", where).value_or(-1);
        language.CodePage = Integer(object, "codePage", where).value_or(-1);
        languages.push_back(language);
    }
    return languages;
}

} // namespace

TContentsListing ReadContentsListing(const QByteArray &json)
{
    TContentsListing listing;
    try {
        const QJsonObject top = ReadDocument(json);
        listing.Error = ReadError(top);
        listing.HasSetup = ReadSetup(top, listing.Setup);
        if (listing.Error)
            return listing;
        const QJsonValue entries = top.value(QLatin1String("entries"));
        if (!entries.isArray())
            WrongType(QString(), "entries", N_("an array"));
        const QJsonArray array = entries.toArray();
        listing.Entries.reserve(size_t(array.size()));
        for (qsizetype i = 0; i < array.size(); ++i)
            listing.Entries.push_back(ReadEntry(array.at(i), i));
    } catch (const TReadError &error) {
        listing.Problem = error.Message;
        listing.Entries.clear();
    }
    return listing;
}

TSetupInformation ReadSetupInformation(const QByteArray &json)
{
    TSetupInformation info;
    try {
        const QJsonObject top = ReadDocument(json);
        info.Error = ReadError(top);
        info.HasSetup = ReadSetup(top, info.Setup);
        if (info.Error)
            return info;
        const QJsonValue value = top.value(QLatin1String("info"));
        if (!value.isObject())
            WrongType(QString(), "info", N_("an object"));
        QJsonObject object = value.toObject();
        if (object.contains(QLatin1String("Languages"))) {
            info.Languages = ReadLanguages(object.value(QLatin1String("Languages")));
            object.remove(QLatin1String("Languages"));
        }
        for (const char *key : InfoOrder) {
            const QString name = QString::fromLatin1(key);
            if (object.contains(name)) {
                info.Items.emplace_back(name, object.value(name));
                object.remove(name);
            }
        }
        // Fields added later still show; QJsonObject keeps its keys sorted.
        for (auto it = object.begin(); it != object.end(); ++it)
            info.Items.emplace_back(it.key(), it.value());
    } catch (const TReadError &error) {
        info.Problem = error.Message;
        info.Items.clear();
        info.Languages.clear();
    }
    return info;
}
