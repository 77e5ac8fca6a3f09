// Copies an open file's data to another open file, for the POSIX code that
// works on descriptors (no-follow opens) rather than on paths.
#pragma once

// Reads `from` to its end and writes everything to `to`, retrying
// interrupted calls and short writes. Returns 0, or the errno that stopped it.
int CopyFileData(int from, int to);
