// The modification time an installation gives a file, from the FILETIME the
// installer stores: UTC when the entry says so, else the wall-clock time of
// the machine that built it, which Setup applies as local time on the
// machine it installs on.
#pragma once

#include "engines/UnpackEngine.h"

#include <cstdint>
#include <optional>

// `ticks`: 100 ns since 1601-01-01. None for 0 (no time stored) or a time
// the system cannot hold.
std::optional<FileTime> FileTimeOf(int64_t ticks, bool utc);
