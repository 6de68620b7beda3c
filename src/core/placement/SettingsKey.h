#pragma once
// One key of the per-user settings store: named values that are either 32-bit
// integers or texts. On Windows it is the registry key
// HKEY_CURRENT_USER\Software\kelvra\LUMA-KIT\<name>; elsewhere the section
// <name> of the file kelvra/LUMA-KIT.keys in the user's configuration folder
// (QSettings::setPath on typedSettingsFormat() moves it, for tests).

#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>

namespace core {

inline constexpr const char *SETTINGS_ORGANISATION = "kelvra";
inline constexpr const char *SETTINGS_APPLICATION = "LUMA-KIT";

// A failure of the store, carrying the text the user is shown.
class StoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class SettingsKey
{
public:
    virtual ~SettingsKey() = default;

    // The key as the registry names it, e.g. "Software\kelvra\LUMA-KIT\Form1".
    virtual QString path() const = 0;
    // An invalid QVariant when the value does not exist; an int or a QString
    // otherwise. Throws StoreError when the key cannot be opened.
    virtual QVariant value(const QString &name) = 0;
    // Writes are held until flush().
    virtual void writeInteger(const QString &name, qint32 value) = 0;
    virtual void writeText(const QString &name, const QString &text) = 0;
    // Takes the writes so far to the store, creating the key if need be;
    // throws StoreError when the key cannot be created or written.
    virtual void flush() = 0;
};

// "Software\kelvra\LUMA-KIT\<keyName>"
QString settingsKeyPath(const QString &keyName);

// The per-user key <keyName> under Software\kelvra\LUMA-KIT. Opening reads
// nothing yet and never fails; a missing key reads as missing values.
std::unique_ptr<SettingsKey> openUserSettingsKey(const QString &keyName);

} // namespace core
