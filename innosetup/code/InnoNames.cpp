#include "code/InnoNames.h"

#include "code/CompiledCode.h"
#include "script/LanguageFile.h"
#include "util/Text.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace inno {

namespace {

struct Entry {
    std::string_view key; // upper case; class members "CLASS|MEMBER"
    HostDeclaration host;
    uint8_t first; // the tables (TableReleases) that have this entry
    uint8_t last;
};

#include "code/InnoNamesTable.inc"

constexpr size_t TableCount = std::size(TableReleases);

// The table for a setup data ID: see the header for the rule.
size_t TableOf(const DataVersion &version)
{
    // The first ID each table answers for.
    static constexpr uint32_t From[] = {
        0, // 5.5.6, and the IDs before it
        DataVersion::make(5, 5, 7), // 5.6.1 (ID 5.5.7: 5.5.7 - 5.6.1)
        DataVersion::make(6, 0, 0), // 6.0.5 (ID 6.0.0: 6.0.0 - 6.0.5)
        DataVersion::make(6, 1, 0), // 6.2.0 (ID 6.1.0: 6.1.0 - 6.2.2)
        DataVersion::make(6, 3, 0), // 6.3.1 (ID 6.3.0)
        DataVersion::make(6, 4, 0), // 6.4.1 (ID 6.4.0.1), and the IDs up to 6.6.0
        DataVersion::make(6, 6, 1), // 6.6.1 and later
    };
    static_assert(std::size(From) == TableCount);
    size_t table = 0;
    for (size_t t = 0; t < TableCount; ++t)
        if (version.packed >= From[t])
            table = t;
    return table;
}

template <size_t N>
const HostDeclaration *Lookup(const Entry (&entries)[N], std::string_view key, const DataVersion &version)
{
    const size_t table = TableOf(version);
    const Entry *at = std::lower_bound(
        std::begin(entries), std::end(entries), key, [](const Entry &e, std::string_view k) { return e.key < k; });
    for (; at != std::end(entries) && at->key == key; ++at)
        if (at->first <= table && table <= at->last)
            return &at->host;
    return nullptr;
}

// "(mbInformation, mbConfirmation)" -> its value names; empty for a type that
// is no enumeration.
std::vector<std::string_view> EnumValues(std::string_view declaration)
{
    std::vector<std::string_view> values;
    if (declaration.size() < 2 || declaration.front() != '(' || declaration.back() != ')')
        return values;
    declaration = declaration.substr(1, declaration.size() - 2);
    while (!declaration.empty()) {
        const size_t comma = std::min(declaration.find(','), declaration.size());
        std::string_view value = declaration.substr(0, comma);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        while (!value.empty() && value.back() == ' ')
            value.remove_suffix(1);
        values.push_back(value);
        declaration.remove_prefix(std::min(comma + 1, declaration.size()));
    }
    return values;
}

// TSetupMessageID is the message enumeration: msg + each message name, in
// the release's order (MessageNames keeps those lists).
std::string_view MessageIdName(uint32_t ordinal, const DataVersion &version)
{
    const std::span<const char *const> names = NewestMessageNames(version);
    if (ordinal >= names.size())
        return {};
    static std::mutex lock;
    static std::map<std::string_view, std::string> spelled; // message name -> "msg" + name
    const std::lock_guard<std::mutex> guard(lock);
    auto [at, added] = spelled.try_emplace(names[ordinal]);
    if (added)
        at->second = std::string("msg") + names[ordinal];
    return at->second;
}

} // namespace

const HostDeclaration *FindSupportFunction(std::string_view upperName, const DataVersion &version)
{
    return Lookup(Functions, upperName, version);
}

const HostDeclaration *FindClass(std::string_view upperClass, const DataVersion &version)
{
    return Lookup(Classes, upperClass, version);
}

const HostDeclaration *FindClassMember(std::string_view upperClass, std::string_view upperMember,
    const DataVersion &version)
{
    std::string owner(upperClass);
    // The class tree is a few levels deep; the bound only guards against a
    // cycle.
    for (int depth = 0; depth < 32 && !owner.empty(); ++depth) {
        if (const HostDeclaration *member = Lookup(Members, owner + '|' + std::string(upperMember), version))
            return member;
        const HostDeclaration *cls = Lookup(Classes, owner, version);
        if (!cls)
            break;
        owner = AsciiUpper(cls->declaration);
    }
    return nullptr;
}

const HostDeclaration *FindType(std::string_view upperName, const DataVersion &version)
{
    return Lookup(Types, upperName, version);
}

std::string_view EnumValueName(std::string_view upperType, uint32_t ordinal, const DataVersion &version)
{
    if (upperType == "TSETUPMESSAGEID")
        return MessageIdName(ordinal, version);
    const HostDeclaration *type = FindType(upperType, version);
    if (!type)
        return {};
    const std::vector<std::string_view> values = EnumValues(type->declaration);
    return ordinal < values.size() ? values[ordinal] : std::string_view();
}

const HostDeclaration *FindConstant(std::string_view upperName, const DataVersion &version)
{
    return Lookup(Constants, upperName, version);
}

const HostDeclaration *FindEvent(std::string_view upperName, const DataVersion &version)
{
    return Lookup(Events, upperName, version);
}

std::string_view NamesTableRelease(const DataVersion &version)
{
    return TableReleases[TableOf(version)];
}

// Declared with the compiled code's reader; any release's event counts, as
// the callers have no release at hand.
const char *EventFunctionNamed(std::string_view name)
{
    const std::string upper = AsciiUpper(name);
    for (const Entry &event : Events)
        if (event.key == upper)
            return event.host.name.data(); // a literal, so terminated
    return nullptr;
}

} // namespace inno
