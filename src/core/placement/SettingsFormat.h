#pragma once
// A QSettings file format that keeps 32-bit integers and texts apart, as the
// Windows registry does; Qt's INI format writes both as untyped text. One value
// a line, names and texts quoted, sections named by the group path:
//
//   [Form1]
//   "FormVersion"=dword:00000000
//   "NormPos(1280x1024)"="120,80,844,446"
//
// Inside quotes, \\ \" \n and \r stand for a backslash, a quote, a line feed
// and a carriage return. A line that does not parse is left out, so a damaged
// file reads as missing values and the next write drops the damage.

#include <QIODevice>
#include <QSettings>

namespace core {

// Whether a value read from a store is one of its integers rather than a text.
bool holdsInteger(const QVariant &value);

// Registered with QSettings on first use; files end in ".keys".
QSettings::Format typedSettingsFormat();

bool readTypedSettings(QIODevice &device, QSettings::SettingsMap &map);
// Integers of any width are written as their low 32 bits; every other value as its text.
bool writeTypedSettings(QIODevice &device, const QSettings::SettingsMap &map);

} // namespace core
