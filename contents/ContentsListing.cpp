/*
 * Turns the tool's JSON output into a contents listing or a setup information, refusing anything
 * of the wrong shape. Both public readers take the same path: parse and check the schema, read the
 * tool's own error object, read the setup summary, and go on to the entries or the info values
 * when the tool reported no error. The helpers signal a refusal by throwing, and the two public
 * readers catch it and turn it into the Problem text. A caller therefore looks at Problem first,
 * then at Error, and then at the data.
 */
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

// Every refusal ends here. The helpers may be called just below one of the two public readers,
// whose catch blocks are the only ones for this exception.
[[noreturn]] void Fail(const QString &message)
{
    throw TReadError{message};
}

// Where in the document a field is: "entries[12].checksum". Put into words
// only for a message, so reading costs nothing for it.
struct TWhere {
    // An Index of -1 means no index, so index 0 still prints as "[0]". A default TWhere stands for
    // the top of the document.
    QString Base = {};
    qsizetype Index = -1;
    // A view that owns nothing: the text behind it must outlive this object, as the string literal
    // passed for "checksum" does.
    QStringView Sub = {};

    QString Text() const
    {
        QString text = Base;
        if (Index >= 0)
            text += QStringLiteral("[%1]").arg(Index);
        if (!Sub.isEmpty())
            text += u'.' + Sub.toString();
        return text;
    }
};

// At the top of the document the base text is empty, and the key stands alone: "entries", not
// ".entries". Below it the parts are joined, as in "entries[12].size".
QString FieldName(const TWhere &where, QStringView key)
{
    const QString base = where.Text();
    return base.isEmpty() ? key.toString() : base + u'.' + key.toString();
}

// `expected` completes the sentence "... is not ...", so it has to be a phrase such as "a string".
// Callers mark it with N_ and it is translated here, when the message is really needed.
[[noreturn]] void WrongType(const TWhere &where, QStringView key, const char *expected)
{
    Fail(QString(_("\"%1\" is not %2")).arg(FieldName(where, key), _(expected)));
}

// The fields of one object of the document, looked up by name. It counts
// the fields it found, so a reader can leave out the rare ones once every
// field of the object is accounted for.
class TFields {
public:
    TFields(const QJsonObject &object, const TWhere &where)
        : FObject(object)
        , FWhere(where)
    {
    }

    QJsonValue Value(QStringView key)
    {
        // Counts successful lookups, not distinct keys. Asking twice for the same key would count
        // it twice and could make AllSeen true while another field is still unread. A JSON null is
        // not undefined: it counts as found and then fails the type check of the typed readers.
        QJsonValue value = FObject.value(key);
        if (!value.isUndefined())
            ++FSeen;
        return value;
    }
    // A key that no reader knows keeps this false, which costs some further lookups but loses
    // nothing.
    bool AllSeen() const { return FSeen >= FObject.size(); }
    const TWhere &Where() const { return FWhere; }

    // An exact non-negative integer. QJsonValue keeps integers up to
    // 2^63 - 1 exactly; a fraction or a number beyond that is refused.
    std::optional<qint64> Integer(QStringView key)
    {
        const QJsonValue value = Value(key);
        if (value.isUndefined())
            return std::nullopt;
        // The default can't be mistaken for a good value, as negative numbers are refused anyway.
        // 1.5 comes back as this default and -3 as itself; both are refused, while 0 passes.
        constexpr qint64 none = std::numeric_limits<qint64>::min();
        const qint64 number = value.toInteger(none);
        if (!value.isDouble() || number == none || number < 0)
            WrongType(FWhere, key, N_("a non-negative integer"));
        return number;
    }

    std::optional<QString> String(QStringView key)
    {
        const QJsonValue value = Value(key);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isString())
            WrongType(FWhere, key, N_("a string"));
        return value.toString();
    }

    std::optional<bool> Bool(QStringView key)
    {
        const QJsonValue value = Value(key);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isBool())
            WrongType(FWhere, key, N_("true or false"));
        return value.toBool();
    }

    // Unlike the readers above, this one does not tell a missing field from an empty array: both
    // give an empty list. One item that is not a string refuses the whole document.
    QStringList Strings(QStringView key)
    {
        const QJsonValue value = Value(key);
        if (value.isUndefined())
            return {};
        if (!value.isArray())
            WrongType(FWhere, key, N_("an array of strings"));
        QStringList list;
        const QJsonArray array = value.toArray();
        list.reserve(array.size());
        for (const QJsonValue &item : array) {
            if (!item.isString())
                WrongType(FWhere, key, N_("an array of strings"));
            list.append(item.toString());
        }
        return list;
    }

private:
    // Both are references, so the object and its place must be named locals of the caller that
    // live as long as the reader.
    const QJsonObject &FObject;
    const TWhere &FWhere;
    qsizetype FSeen = 0;
};

QJsonObject ReadDocument(const QByteArray &json, std::shared_ptr<const QJsonDocument> *keep = nullptr)
{
    QJsonParseError error{};
    auto parsed = std::make_shared<QJsonDocument>(QJsonDocument::fromJson(json, &error));
    const QJsonDocument &document = *parsed;
    if (error.error != QJsonParseError::NoError)
        Fail(QString(_("The tool's output is no JSON document (%1 at byte %2)"))
                 .arg(error.errorString())
                 .arg(error.offset));
    if (!document.isObject())
        Fail(_("The tool's output is no JSON object"));
    const QJsonObject top = document.object();
    const QJsonValue schema = top.value(u"schema");
    // A missing schema is undefined, hence no number, and shows as "-" in the message. A fraction
    // such as 1.5 turns into -1 and is refused too.
    if (!schema.isDouble() || schema.toInteger(-1) != ContentsSchema)
        Fail(QString(_("The tool's output has schema %1; Crateview reads schema %2"))
                 .arg(schema.isUndefined() ? QStringLiteral("-") : schema.toVariant().toString())
                 .arg(ContentsSchema));
    // Handed over only after the schema check, so a refused document is never kept.
    if (keep)
        *keep = parsed;
    return top;
}

// No value means the tool reported no error. An error object without kind or message still counts
// as an error, with empty texts.
std::optional<TToolError> ReadError(const QJsonObject &top)
{
    const QJsonValue value = top.value(u"error");
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isObject())
        WrongType(TWhere(), u"error", N_("an object"));
    const QJsonObject object = value.toObject();
    const TWhere where{QStringLiteral("error")};
    TFields fields(object, where);
    TToolError error;
    error.Kind = fields.String(u"kind").value_or(QString());
    error.Message = fields.String(u"message").value_or(QString());
    return error;
}

// False when the document has no setup object; `setup` then keeps its defaults. A missing size
// becomes -1 and a missing encryption "none", whereas the encryption of a summary that was never
// read stays empty.
bool ReadSetup(const QJsonObject &top, TSetupSummary &setup)
{
    const QJsonValue value = top.value(u"setup");
    if (value.isUndefined())
        return false;
    if (!value.isObject())
        WrongType(TWhere(), u"setup", N_("an object"));
    const QJsonObject object = value.toObject();
    const TWhere where{QStringLiteral("setup")};
    TFields fields(object, where);
    setup.File = fields.String(u"file").value_or(QString());
    setup.Size = fields.Integer(u"size").value_or(-1);
    setup.DataVersion = fields.String(u"dataVersion").value_or(QString());
    setup.DataId = fields.String(u"dataId").value_or(QString());
    setup.Unicode = fields.Bool(u"unicode").value_or(true);
    setup.CompilerVersions = fields.String(u"compilerVersions").value_or(QString());
    setup.Compression = fields.String(u"compression").value_or(QString());
    setup.Solid = fields.Bool(u"solid").value_or(false);
    setup.Encryption = fields.String(u"encryption").value_or(QStringLiteral("none"));
    setup.Cipher = fields.String(u"cipher").value_or(QString());
    setup.PasswordNeeded = fields.Bool(u"passwordNeeded").value_or(false);
    setup.PasswordGiven = fields.Bool(u"passwordGiven").value_or(false);
    return true;
}

// Milliseconds since 1970 UTC. The tool's own form, "2026-12-16T02:37:04Z",
// is read directly: QDateTime's parser would cost more than the rest of an
// entry together.
qint64 TimeOf(const QString &text)
{
    auto digits = [&text](qsizetype at, qsizetype count) {
        int value = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    // Once the text has this shape, the answer is decided here and Qt's parser is not tried.
    // "2026-12-16T24:00:00Z" gives NoTime, because hours end at 23. The size test comes first and
    // keeps the indexing below within the text.
    if (text.size() == 20 && text.at(4) == u'-' && text.at(7) == u'-' && text.at(10) == u'T' && text.at(13) == u':'
        && text.at(16) == u':' && text.at(19) == u'Z') {
        const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
        const int h = digits(11, 2), m = digits(14, 2), s = digits(17, 2);
        // 2440588 is the Julian day of 1970-01-01, so the difference is days since then.
        // 1970-01-02T00:00:01Z gives (1 * 86400 + 1) * 1000 = 86401000. The Julian day is a 64-bit
        // number, which keeps the whole sum in 64 bits.
        if (date.isValid() && h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 60)
            return ((date.toJulianDay() - 2440588) * 86400 + h * 3600 + m * 60 + s) * 1000;
        return TContentsEntry::NoTime;
    }
    // Other ISO forms, such as one with an offset from UTC. Qt takes a text without any zone as
    // local time.
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    return time.isValid() ? time.toMSecsSinceEpoch() : TContentsEntry::NoTime;
}

// Only path and size are required, and an empty path counts as missing; the other fields fall back
// to defaults. `index` serves the messages and the check of duplicateOf.
TContentsEntry ReadEntry(const QJsonValue &value, qsizetype index)
{
    const TWhere where{QStringLiteral("entries"), index};
    if (!value.isObject())
        Fail(QString(_("\"%1\" is not an object")).arg(where.Text()));
    const QJsonObject object = value.toObject();
    TFields fields(object, where);
    TContentsEntry entry;
    entry.Path = fields.String(u"path").value_or(QString());
    if (entry.Path.isEmpty())
        Fail(QString(_("\"%1\" has no path")).arg(where.Text()));
    const std::optional<qint64> size = fields.Integer(u"size");
    if (!size)
        Fail(QString(_("\"%1\" has no size")).arg(where.Text()));
    entry.Size = *size;
    entry.SizeExact = fields.Bool(u"sizeExact").value_or(true);
    // A missing time leaves NoTime, but one that is present and unreadable refuses the document.
    if (const std::optional<QString> time = fields.String(u"time")) {
        entry.TimeMs = TimeOf(*time);
        if (entry.TimeMs == TContentsEntry::NoTime)
            WrongType(where, u"time", N_("an ISO 8601 time"));
    }
    entry.Components = fields.Strings(u"components");
    entry.Tasks = fields.Strings(u"tasks");
    entry.Languages = fields.Strings(u"languages");
    // Stays optional, so "not told" remains distinct from false.
    entry.InstalledByDefault = fields.Bool(u"installedByDefault");
    entry.Location = fields.Integer(u"location").value_or(-1);
    const QJsonValue checksum = fields.Value(u"checksum");
    if (!checksum.isUndefined()) {
        if (!checksum.isObject())
            WrongType(where, u"checksum", N_("an object"));
        // Gives messages such as "entries[12].checksum.value". The inner object has its own count
        // of fields; for the entry the whole checksum is one field.
        const TWhere inner{where.Base, where.Index, u"checksum"};
        const QJsonObject checksumObject = checksum.toObject();
        TFields checksumFields(checksumObject, inner);
        entry.ChecksumAlgorithm = checksumFields.String(u"algorithm").value_or(QString());
        entry.ChecksumValue = checksumFields.String(u"value").value_or(QString());
    }
    entry.Flags = fields.Strings(u"flags");
    // The rare fields; most entries have none of them.
    if (fields.AllSeen())
        return entry;
    // Reached only when the object has a key not looked up so far. An entry with just path, size
    // and flags has found 3 of 3 and has already returned. A new rare field can be read down here,
    // since its presence alone keeps AllSeen false.
    if (const std::optional<QString> hex = fields.String(u"pathBytes")) {
        entry.PathBytes = QByteArray::fromHex(hex->toLatin1());
        // fromHex skips characters that are not hexadecimal, so the bytes are turned back and
        // compared. "C3A9" passes, as both sides end up in lower case; "c3 a9" comes back as
        // "c3a9" and is refused, as is the odd "abc", which comes back as "0abc".
        if (entry.PathBytes.isEmpty() || entry.PathBytes.toHex() != hex->toLatin1().toLower())
            WrongType(where, u"pathBytes", N_("hexadecimal bytes"));
    }
    entry.Check = fields.String(u"check").value_or(QString());
    if (const std::optional<qint64> first = fields.Integer(u"duplicateOf")) {
        // The first copy must come earlier: entry 5 may name 2, but not 5 or 7. Following
        // DuplicateOf therefore always leads backwards and can't loop.
        if (*first >= index)
            Fail(QString(_("\"%1\" names no earlier entry")).arg(FieldName(where, u"duplicateOf")));
        entry.DuplicateOf = int(*first);
    }
    entry.External = fields.Bool(u"external").value_or(false);
    entry.Encrypted = fields.Bool(u"encrypted").value_or(false);
    entry.Embedded = fields.String(u"embedded").value_or(QString());
    return entry;
}

// Known keys of "info" in the order a reader of an installer looks at them.
const char *const InfoOrder[] = {
    "AppName", "AppVersion", "AppVerName", "AppPublisher", "AppPublisherURL", "AppSupportURL",
    "AppUpdatesURL", "AppId", "UninstallKey", "DefaultDirName", "DefaultGroupName", "PrivilegesRequired",
    "PrivilegesRequiredOverridesAllowed", "ArchitecturesAllowed", "ArchitecturesInstallIn64BitMode",
    "MinVersion", "OnlyBelowVersion", "Uninstallable", "CompilerVersions",
};

// All four fields are optional, with -1 for a missing number. A wrong one is named like
// "info.Languages[2].codePage".
std::vector<TSetupLanguage> ReadLanguages(const QJsonValue &value)
{
    if (!value.isArray())
        WrongType(TWhere{QStringLiteral("info")}, u"Languages", N_("an array of objects"));
    std::vector<TSetupLanguage> languages;
    const QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const TWhere where{QStringLiteral("info.Languages"), i};
        if (!array.at(i).isObject())
            Fail(QString(_("\"%1\" is not an object")).arg(where.Text()));
        const QJsonObject object = array.at(i).toObject();
        TFields fields(object, where);
        TSetupLanguage language;
        language.Name = fields.String(u"name").value_or(QString());
        language.LanguageName = fields.String(u"languageName").value_or(QString());
        language.LanguageId = fields.Integer(u"languageId").value_or(-1);
        language.CodePage = fields.Integer(u"codePage").value_or(-1);
        languages.push_back(language);
    }
    return languages;
}

} // namespace

TContentsListing ReadContentsListing(const QByteArray &json)
{
    TContentsListing listing;
    try {
        const QJsonObject top = ReadDocument(json, &listing.Document);
        listing.Error = ReadError(top);
        listing.HasSetup = ReadSetup(top, listing.Setup);
        // A document with an error need not have entries, so it is no Problem. What was read of
        // the setup is returned with it.
        if (listing.Error)
            return listing;
        const QJsonValue entries = top.value(u"entries");
        if (!entries.isArray())
            WrongType(TWhere(), u"entries", N_("an array"));
        const QJsonArray array = entries.toArray();
        listing.Entries.reserve(size_t(array.size()));
        // Entries are added in array order without leaving any out, so DuplicateOf, an index into
        // the array, is also one into Entries.
        for (qsizetype i = 0; i < array.size(); ++i)
            listing.Entries.push_back(ReadEntry(array.at(i), i));
    } catch (const TReadError &error) {
        // A refusal at a late entry drops the earlier ones as well: no partial listing is
        // returned. Error and Setup keep what was read before.
        listing.Problem = error.Message;
        listing.Entries.clear();
        listing.Document.reset();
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
            WrongType(TWhere(), u"info", N_("an object"));
        // A working copy: each value placed elsewhere is removed from it, so what remains at the
        // end is what has no place yet. `top` is not changed by this.
        QJsonObject object = value.toObject();
        if (object.contains(QLatin1String("Languages"))) {
            info.Languages = ReadLanguages(object.value(QLatin1String("Languages")));
            object.remove(QLatin1String("Languages"));
        }
        // The order comes from InfoOrder, not from the document. The keys Zeta, AppVersion, Beta
        // and AppName come out as AppName, AppVersion, Beta, Zeta.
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
