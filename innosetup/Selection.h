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

// Per file entry: installed by a default installation.
std::vector<bool> DefaultInstallation(const SetupData &data);

} // namespace inno
