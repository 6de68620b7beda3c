/*
 * Implements SettingsKey on top of QSettings and turns its silent failure status into StoreError.
 * Reads check the status first; writes only hand the value to QSettings, so a failure to store it
 * is reported by flush, which callers need in order to learn of it.
 */
#include "core/placement/SettingsKey.h"

#include "core/placement/SettingsFormat.h"

#include <QSettings>

namespace core {
namespace {

QSettings::Format userSettingsFormat()
{
#ifdef Q_OS_WIN
    // The registry keeps REG_DWORD and REG_SZ apart by itself.
    return QSettings::NativeFormat;
#else
    return typedSettingsFormat();
#endif
}

// The path serves for display and error messages; the values are found through the group opened in
// the constructor.
class QSettingsKey final : public SettingsKey
{
public:
    explicit QSettingsKey(const QString &keyName)
        : m_path(settingsKeyPath(keyName))
        , m_settings(userSettingsFormat(), QSettings::UserScope, QString::fromLatin1(SETTINGS_ORGANISATION),
                     QString::fromLatin1(SETTINGS_APPLICATION))
    {
        // The registry key has no system-wide or organisation-wide fallbacks.
        m_settings.setFallbacksEnabled(false);
        m_settings.beginGroup(keyName);
    }
    Q_DISABLE_COPY_MOVE(QSettingsKey)

    QString path() const override { return m_path; }

    QVariant value(const QString &name) override
    {
        // QSettings reads the file when it is made and remembers the failure.
        if (m_settings.status() != QSettings::NoError)
            throw StoreError(QStringLiteral("Unable to open key '%1'").arg(m_path).toStdString());
        // A name that is not stored gives an invalid QVariant, not an exception.
        return m_settings.value(name);
    }

    // The variant holds an int, which holdsInteger recognises, so the typed file stores it as a
    // dword.
    void writeInteger(const QString &name, qint32 value) override { m_settings.setValue(name, QVariant(value)); }
    void writeText(const QString &name, const QString &text) override { m_settings.setValue(name, QVariant(text)); }

    void flush() override
    {
        // The status is checked after the sync because that is when the file is written.
        m_settings.sync();
        if (m_settings.status() != QSettings::NoError)
            throw StoreError(QStringLiteral("Unable to create key '%1'").arg(m_path).toStdString());
    }

private:
    QString m_path;
    QSettings m_settings;
};

} // namespace

QString settingsKeyPath(const QString &keyName)
{
    // One call fills all three markers at once, so a "%1" inside keyName stays as it is.
    return QStringLiteral("Software\\%1\\%2\\%3")
        .arg(QLatin1StringView(SETTINGS_ORGANISATION), QLatin1StringView(SETTINGS_APPLICATION), keyName);
}

std::unique_ptr<SettingsKey> openUserSettingsKey(const QString &keyName)
{
    return std::make_unique<QSettingsKey>(keyName);
}

} // namespace core
