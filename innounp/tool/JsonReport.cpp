/*
 * Collects what a run reports and turns it into one JSON document. The callbacks fill a shared
 * Document: setupOpened() has to come before the others for the signature to be readable, then
 * listing(), information() or failure() add their part. write() builds a head object from that
 * state and appends the entries, which are kept as finished text, and the warnings.
 * OutcomeRecord() uses none of that state and makes one line for one entry.
 */
#include "tool/JsonReport.h"

#include "engines/SetupSignature.h"
#include "tool/Text.h"
#include "tool/ToolRun.h"

#include "base/RawNames.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <optional>
#include <unordered_map>

using Json = nlohmann::ordered_json;

namespace {

// Text from the installer is UTF-8; a name that is not is shown with U+FFFD.
std::string Shown(const std::string &text)
{
    return base::IsUtf8(text) ? text : base::ShownBytes(text);
}

std::string Hex(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char byte : bytes) {
        // The cast matters where char is signed: byte 0xE9 would otherwise be negative and index
        // in front of the table. With it the byte gives "e9".
        hex += digits[uint8_t(byte) >> 4];
        hex += digits[uint8_t(byte) & 15];
    }
    return hex;
}

// "2026-12-16T02:37:04Z"; fractions of a second only where there are some.
std::string IsoTime(const FileTime &time)
{
    const time_t seconds = time_t(time.seconds);
    struct tm fields;
    char text[64];
    // A time whose year does not fit `tm` ends here with an empty string.
    if (!gmtime_r(&seconds, &fields) || !std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &fields))
        return std::string();
    std::string iso = text;
    if (time.nanoseconds) {
        // Adding 1,000,000,000 and dropping the leading 1 keeps the zeros in front: 50,000,000 ns
        // becomes "1050000000", then "050000000", and without its trailing zeros "05". As the
        // value is not zero, a digit to stop at is found.
        std::string fraction = std::to_string(time.nanoseconds + 1'000'000'000u).substr(1);
        fraction.erase(fraction.find_last_not_of('0') + 1);
        iso += '.' + fraction;
    }
    return iso + 'Z';
}

// The engines describe them in words: "LZMA2", "none (stored)"; "files (ARC4)".
std::string FirstWordLowered(const std::string &text)
{
    // Without a space find() gives npos and the whole text is taken; an empty text stays empty.
    std::string word = text.substr(0, text.find(' '));
    for (char &c : word)
        c = char(std::tolower(uint8_t(c)));
    return word;
}

// Looks for the cipher in brackets anywhere in the text. An empty result makes setup() leave out
// "cipher".
std::string CipherOf(const std::string &encryption)
{
    if (encryption.find("(ARC4)") != std::string::npos)
        return "arc4";
    if (encryption.find("(XChaCha20)") != std::string::npos)
        return "xchacha20";
    return std::string();
}

std::vector<std::string> Words(const std::string &text)
{
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
        const size_t end = text.find(' ', at);
        // For the last word `end` is npos: the length then runs past the text and is cut to the
        // rest, and the next search starts at npos and ends the loop. Runs of spaces yield no
        // empty words.
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

Json EntryObject(const SetupEntry &entry, bool detailed, std::optional<size_t> duplicateOf)
{
    Json object;
    object["path"] = Shown(entry.path);
    // The shown path has lost the bytes that are not UTF-8, so the exact name goes along in hex.
    if (!base::IsUtf8(entry.path))
        object["pathBytes"] = Hex(entry.path);
    if (entry.size)
        object["size"] = *entry.size;
    // Written only when false; a reader takes a missing member as an exact size.
    if (!entry.sizeExact)
        object["sizeExact"] = false;
    if (entry.time) {
        object["time"] = IsoTime(*entry.time);
        if (entry.timeIsLocal)
            object["timeLocal"] = true;
    }
    if (detailed) {
        object["components"] = entry.components;
        object["tasks"] = entry.tasks;
    }
    // The innoextract engine knows the language text only.
    object["languages"] = entry.languages.empty() ? Words(entry.language) : entry.languages;
    if (detailed && !entry.check.empty())
        object["check"] = entry.check;
    // An embedded entry is reported as not installed, whatever its own flag says.
    if (detailed)
        object["installedByDefault"] = entry.installedByDefault && !entry.embedded;
    if (duplicateOf)
        object["duplicateOf"] = *duplicateOf;
    object["external"] = entry.external;
    object["encrypted"] = entry.encrypted;
    // A negative location means there is none to report.
    if (entry.location >= 0)
        object["location"] = entry.location;
    if (!entry.checksumAlgorithm.empty())
        object["checksum"] = { { "algorithm", entry.checksumAlgorithm }, { "value", Hex(entry.checksum) } };
    if (entry.embedded && !entry.embeddedKind.empty())
        object["embedded"] = entry.embeddedKind;
    if (detailed && !entry.embedded)
        object["flags"] = entry.flags;
    if (!entry.damage.empty())
        object["damage"] = entry.damage;
    return object;
}

Json DirectiveValue(const SetupDirective &directive)
{
    switch (directive.kind) {
    case SetupDirective::Kind::Boolean: return directive.boolean;
    case SetupDirective::Kind::Number: return directive.number;
    case SetupDirective::Kind::Words: return directive.words;
    case SetupDirective::Kind::Text: break;
    }
    // Text leaves the switch by its break; the other kinds have returned as a JSON boolean, number
    // or array.
    return directive.text;
}

Json LanguagesOf(const SetupSummary &summary)
{
    Json languages = Json::array();
    for (const SetupLanguage &language : summary.languageList) {
        Json object { { "name", language.name }, { "languageName", language.languageName } };
        if (language.languageId)
            object["languageId"] = *language.languageId;
        if (language.codePage)
            object["codePage"] = *language.codePage;
        languages.push_back(std::move(object));
    }
    // The structured list wins, and the plain texts below are used only when it is empty.
    if (!summary.languageList.empty())
        return languages;
    // "en: English", as the innoextract engine has them.
    for (const std::string &text : summary.languages) {
        const size_t colon = text.find(": ");
        // For "en: English" the colon is at 2, so the name is "en" and the language name starts at
        // 4, behind colon and space. A text without ": " is all name.
        languages.push_back(colon == std::string::npos
                ? Json { { "name", text } }
                : Json { { "name", text.substr(0, colon) }, { "languageName", text.substr(colon + 2) } });
    }
    return languages;
}

} // namespace

// What the run has told so far. Unset optionals, a null Json and empty strings stand for things
// not reported, and their members are left out of the output.
struct JsonReport::Document {
    bool passwordGiven = false;
    std::optional<std::string> file;
    std::optional<uint64_t> size;
    int fd = -1; // the setup file, open while the run lasts
    std::optional<SetupSignature> signature;
    std::optional<SetupSummary> summary; // a copy: the engine may go first
    std::optional<FailureKind> failure;
    Json error;
    std::string entries; // the array as text, made entry by entry
    Json info;
    std::vector<std::string> warnings;

    // The data ID as the tool reads it itself: for an engine that names none
    // (innoextract), and for a setup no engine read.
    void readSignature()
    {
        // Needs the descriptor from setupOpened(), and `summary` stored beforehand where there is
        // one, since a data ID in it makes the read needless. A signature already held is not read
        // again.
        if (!signature && fd >= 0 && (!summary || summary->dataId.empty()))
            signature = ReadSetupSignature(fd);
    }

    Json setup() const
    {
        Json object;
        if (file)
            object["file"] = Shown(*file);
        if (size)
            object["size"] = *size;
        std::string version, id;
        bool unicode = false;
        // The signature read from the file goes before the engine's words. With neither, `version`
        // stays empty and the data version, ID and "unicode" are all left out.
        if (signature && signature->found) {
            version = signature->version;
            id = signature->text;
            // From 6.3.0 every installer is Unicode and the ID says no more.
            unicode = signature->unicode || CompareVersions(version, "6.3.0") >= 0;
        } else if (summary && !summary->dataVersion.empty()) {
            // "5.5.7 (unicode)", as the engine read it.
            version = summary->dataVersion.substr(0, summary->dataVersion.find(' '));
            id = summary->dataId;
            unicode = summary->dataVersion.find("(unicode)") != std::string::npos;
        }
        if (!version.empty()) {
            object["dataVersion"] = version;
            if (!id.empty())
                object["dataId"] = Shown(id);
            object["unicode"] = unicode;
        }
        if (summary) {
            if (!summary->releaseRange.empty())
                object["compilerVersions"] = summary->releaseRange;
            if (!summary->compression.empty()) {
                object["compression"] = FirstWordLowered(summary->compression);
                object["solid"] = summary->solid;
            }
            const std::string encryption = FirstWordLowered(summary->encryption);
            if (!encryption.empty()) {
                object["encryption"] = encryption;
                if (!CipherOf(summary->encryption).empty())
                    object["cipher"] = CipherOf(summary->encryption);
            }
            // An empty encryption text counts as no encryption, just as "none" does.
            object["passwordNeeded"] = !encryption.empty() && encryption != "none";
            object["passwordProtected"] = summary->passworded;
        } else if (failure == FailureKind::PasswordNeeded || failure == FailureKind::WrongPassword) {
            // Refused at the headers: encrypted as a whole ("full"), or a wrong password.
            if (failure == FailureKind::PasswordNeeded)
                object["encryption"] = "full";
            object["passwordNeeded"] = true;
        }
        if (file)
            object["passwordGiven"] = passwordGiven;
        return object;
    }
};

namespace {

// Strings are UTF-8 already; the replacement only guards the output.
std::string Dump(const Json &value)
{
    // Indent -1 keeps the value on one line, which OutcomeRecord() relies on. With the default
    // handler dump() would throw on bytes that are not UTF-8.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

std::string OutcomeRecord(const EntryOutcome &outcome, const SetupEntry *entry)
{
    const char *word = "failed";
    bool written = false; // the outcome names a file below the destination
    switch (outcome.outcome) {
    case Outcome::Extracted: word = "extracted"; written = true; break;
    case Outcome::Replaced: word = "replaced"; written = true; break;
    case Outcome::Kept: word = "kept"; written = true; break;
    case Outcome::Duplicate: word = "duplicate"; break;
    case Outcome::Checked: word = "checked"; break;
    case Outcome::Failed: word = "failed"; break;
    }
    Json object;
    object["outcome"] = word;
    if (entry && outcome.entry >= 0)
        object["entry"] = outcome.entry;
    // `outcome.path` has two roles: with an entry it is the file written, given below as "file";
    // without one it is the list line that matched nothing.
    const std::string &path = entry ? entry->path : outcome.path;
    object["path"] = Shown(path);
    if (!base::IsUtf8(path))
        object["pathBytes"] = Hex(path);
    if (written)
        object["file"] = Shown(outcome.path);
    if (outcome.outcome == Outcome::Failed)
        object["reason"] = Shown(outcome.reason);
    return Dump(object);
}

JsonReport::JsonReport(bool passwordGiven) : m_document(std::make_unique<Document>())
{
    m_document->passwordGiven = passwordGiven;
}

// Defined here because unique_ptr needs the complete Document to delete it, and the header only
// declares that type.
JsonReport::~JsonReport() = default;

void JsonReport::write(const std::function<void(std::string_view)> &out) const
{
    const Document &d = *m_document;
    Json head;
    head["schema"] = 1;
    head["tool"] = { { "name", "innounp" }, { "version", ToolVersion() } };
    const Json setup = d.setup();
    // A run that ended before a setup was opened may have nothing to say here, and the member is
    // then missing rather than null.
    if (!setup.empty())
        head["setup"] = setup;
    // An error takes the place of the results: neither "info" nor "entries" is written beside it.
    // Warnings still are.
    if (!d.error.is_null())
        head["error"] = d.error;
    else if (d.entries.empty() && !d.info.is_null())
        head["info"] = d.info;
    // The head object, then the members written as text already, each
    // after a comma in place of its closing brace.
    std::string text = Dump(head);
    // The head always holds "schema" and "tool", so a comma after the removed brace is always
    // valid.
    text.pop_back();
    // Sends the text so far, then the value straight from where it is stored, so the long entries
    // text is not copied. Clearing `text` leaves just the next member or the closing brace to be
    // written.
    const auto member = [&text, &out](const char *name, std::string_view value) {
        text += ',' + Dump(name) + ':';
        out(text);
        out(value);
        text.clear();
    };
    // A listing without entries is the text "[]", not an empty string, so it still appears as an
    // empty array.
    if (d.error.is_null() && !d.entries.empty())
        member("entries", d.entries);
    if (!d.warnings.empty())
        member("warnings", Dump(d.warnings));
    out(text + "}\n");
}

std::string JsonReport::document() const
{
    std::string text;
    write([&text](std::string_view piece) { text += piece; });
    return text;
}

void JsonReport::failure(FailureKind kind, const std::string &message, const std::string &)
{
    Document &d = *m_document;
    if (d.failure)
        return; // the first one ended the run
    d.failure = kind;
    d.error = { { "kind", FailureKindWord(kind) }, { "message", Shown(message) } };
    // The engine may have given no summary, so the data ID is read from the file, which must still
    // be open at this point.
    d.readSignature();
}

void JsonReport::warning(const std::string &message)
{
    m_document->warnings.push_back(Shown(message));
}

void JsonReport::setupOpened(const SetupFile &setup, uint64_t size)
{
    m_document->file = setup.path;
    m_document->size = size;
    // Only borrowed: the report reads through the descriptor and does not close it.
    m_document->fd = setup.fd;
}

void JsonReport::listing(const SetupView &setup)
{
    Document &d = *m_document;
    // Stored before readSignature(), which looks in it for a data ID.
    d.summary = *setup.summary;
    d.readSignature();
    const bool detailed = setup.summary->detailed;
    // Each entry is written at once: 100,000 entries never stand as one tree.
    d.entries.reserve(setup.entries->size() * 512 + 2); // touched only as far as it is used
    d.entries = "[";
    std::unordered_map<std::string, size_t> first; // by path, letter case folded
    for (size_t i = 0; i < setup.entries->size(); ++i) {
        const SetupEntry &entry = (*setup.entries)[i];
        // emplace() keeps the index already there, so when entries 2, 5 and 7 share a path, both 5
        // and 7 report "duplicateOf" 2.
        const auto [found, added] = first.emplace(FoldCase(entry.path), i);
        if (i)
            d.entries += ',';
        d.entries += Dump(EntryObject(entry, detailed, added ? std::nullopt : std::optional(found->second)));
    }
    d.entries += ']';
}

void JsonReport::information(const SetupView &setup)
{
    Document &d = *m_document;
    d.summary = *setup.summary;
    d.readSignature();
    const SetupSummary &summary = *setup.summary;
    d.info = Json::object();
    // Assigning by name means that a repeated directive keeps its first position but takes the
    // last value.
    for (const SetupDirective &directive : summary.directives)
        d.info[directive.name] = DirectiveValue(directive);
    if (!summary.uninstallKey.empty())
        d.info["UninstallKey"] = summary.uninstallKey;
    d.info["Languages"] = LanguagesOf(summary);
    if (!summary.releaseRange.empty())
        d.info["CompilerVersions"] = summary.releaseRange;
}

void JsonReport::stopped(int signal)
{
    // Replaces an earlier error. Since write() drops the results once an error is set, a listing
    // collected before the signal is not written.
    m_document->error = { { "kind", "stopped" },
        { "message", "Stopped by signal " + std::to_string(signal) + "; partial files were removed." } };
}
