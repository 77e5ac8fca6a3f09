// Selection of installer entries by wildcard masks. Install paths use "\" as
// delimiter; masks may use "\" or "/".
#pragma once

#include <QString>
#include <QStringList>

// Case-insensitive wildcard match of a whole text: "*" any run (delimiters
// included), "?" one character.
bool WildcardMatch(const QString &pattern, const QString &text);

class FileMasks {
public:
    explicit FileMasks(const QStringList &masks = {});

    // No masks select everything; several masks select their union.
    bool selects(const QString &installPath) const;
    bool isEmpty() const { return m_masks.isEmpty(); }

private:
    struct Mask {
        QString pattern; // case-folded, "\" delimited
        bool wholePath;
    };
    QList<Mask> m_masks;
};
