// What a default installation would do with the [Files] entries: the first
// setup type's components, the tasks not marked unchecked, the first
// language. [Code] checks cannot be run and count as true.
#pragma once

#include <string>
#include <vector>

namespace inno {

struct SetupData;

// Evaluates a Components/Tasks expression ("a or (b and not c)", also the old
// forms "a b" for "a or b" and "!a"), names compared without letter case.
// An expression that does not parse counts as true.
bool EvaluateSelection(const std::string &expression, const std::vector<std::string> &selected);

// The names an expression or a list mentions, as written, each once (letter
// case ignored), in their order: "a or (b and not c)" gives a, b, c.
std::vector<std::string> NamesIn(const std::string &expression);

// Per file entry: installed by a default installation.
std::vector<bool> DefaultInstallation(const SetupData &data);

} // namespace inno
