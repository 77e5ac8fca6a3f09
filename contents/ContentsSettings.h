// What the Contents window remembers between runs, in a section of its own
// of the settings file: its size, the splitter, the column widths and the
// folder of the last extraction. Read and written with the main window's
// settings, once each.
#pragma once

#include <QList>
#include <QSize>
#include <QString>

class TMemIniFile;

struct TContentsSettings {
    QSize Size;           // invalid: the designed size
    QList<int> Splitter;  // tree, details; empty: designed
    QList<int> Columns;   // widths after the name's (which takes what is left); empty: designed
    QString LastFolder;   // empty: beside the setup file

    bool operator==(const TContentsSettings &other) const = default;
};

inline constexpr char ContentsSection[] = "Contents";

// Values that make no sense (negative, absurd sizes) are left out.
TContentsSettings ReadContentsSettings(const TMemIniFile &ini);
void WriteContentsSettings(TMemIniFile &ini, const TContentsSettings &settings);
