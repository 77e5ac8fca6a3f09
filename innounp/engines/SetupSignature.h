// Reads the Inno Setup data version from an installer ourselves, so that a
// setup the engine refuses can still be named.
#pragma once

#include <string>
#include <string_view>

struct SetupSignature {
    bool found = false;
    std::string version; // "6.4.0.1"
    bool unicode = false;
    std::string text;    // the whole signature, "Inno Setup Setup Data (6.1.0) (u)"
    // Some mark of Inno Setup was seen (the offset table or a signature's
    // beginning), or the file is a Windows program cut short: without one
    // the file is no Inno Setup installer at all, with one but no signature
    // it is a damaged one.
    bool marked = false;
};

// Looks for the loader's offset table ("rDlPtS" marker) and reads the data
// signature it points to; falls back to a bounded scan for the signature.
// Reads `fd` by position, so its file offset stays where it was.
SetupSignature ReadSetupSignature(int fd);

// Parses a signature text; `found` is false when it is not one.
SetupSignature ParseSetupSignature(std::string_view text);

// Compares dotted versions numerically ("6.1.0" < "6.10").
int CompareVersions(std::string_view a, std::string_view b);
