// Plain string helpers shared by every layer: option matching for the
// command line, the quoting rule for tool arguments, list cutting, trimming,
// the one-line "delimited text" form of a string list, and errno texts.
#pragma once

#include <QString>
#include <QStringList>

enum TTextChange { tcNone, tcLower, tcUpper };

bool IsEmptyStr(const QString &text);
QString PadRight(const QString &text, int width);
QString ReplaceChar(QString text, QChar find, QChar replacement);

// Remove leading and trailing characters of code 32 or below: control
// characters count as blanks here, Unicode spaces beyond ASCII do not.
QStringView TrimControls(QStringView text);
QString TrimControls(const QString &text);
QString TrimRightControls(const QString &text);

// The C library's text for an errno value, decoded from the locale's encoding.
QString ErrnoText(int error);

// Returns the text before the first separator and removes it, with the
// separator, from `list`. Without a separator the whole list is taken.
QString CutFirst(QString &list, QChar separator);

// Encloses `text` in double quotes (inner quotes doubled) when it holds one of
// `chars`, or always when `chars` is empty. An empty text stays empty.
QString QuoteIfContains(const QString &text, const QString &chars);

// The quoting rule for every path on the tool's command line. Besides the
// blank, a tab or a double quote also forces quotes: without them the command
// line splitter would cut such a name apart.
QString QuoteIfBlank(const QString &text);

// True when `arg` (any letter case) is a leading part of `name`.
bool MatchesOption(const QString &arg, const QString &name);

// "name:value" options: on a match `arg` becomes the value after the first ':'.
bool TakeOptionValue(QString &arg, const QString &name);

QString ChangeCase(const QString &text, TTextChange change);

// One-line form of a string list (filters, default lists). Non-strict mode
// also separates at control characters and blanks and skips them around items.
QStringList ReadDelimitedText(const QString &text, QChar delimiter = u',', bool strict = false);
QString WriteDelimitedText(const QStringList &items, QChar delimiter = u',', bool strict = false);
