// Reads the Inno Setup data version from an installer ourselves, so that a
// setup the engine refuses can still be named.
#pragma once

#include <QString>

struct SetupSignature {
    bool found = false;
    QString version; // "6.4.0.1"
    bool unicode = false;
    QString text;    // the whole signature, "Inno Setup Setup Data (6.1.0) (u)"
};

// Looks for the loader's offset table ("rDlPtS" marker) and reads the data
// signature it points to; falls back to a bounded scan for the signature.
// Reads `fd` by position, so its file offset stays where it was.
SetupSignature ReadSetupSignature(int fd);

// Parses a signature text; `found` is false when it is not one.
SetupSignature ParseSetupSignature(const QByteArray &text);

// Compares dotted versions numerically ("6.1.0" < "6.10").
int CompareVersions(const QString &a, const QString &b);
