/*
 * Reads a window's placement from a settings key and writes it back. Reading checks the stored
 * version first, then lays the stored values over the caller's current placement and hands the
 * result on only when positions were found and suit this screen. Saving takes two calls, each with
 * its own flush: writeStoredVersion, then writeStoredPlacement. Position texts are kept under two
 * names, one with a suffix made from the primary screen's size and one plain.
 */
#include "core/placement/StoredPlacement.h"

#include <tuple>

namespace core {
namespace {

QString nameOf(const char *valueName)
{
    return QString::fromLatin1(valueName);
}

// The value under the name with the current resolution's suffix if it exists,
// else the one under the plain name; empty when neither does.
QString resolutionText(SettingsKey &key, const char *valueName, const QString &suffix)
{
    // isValid tells a missing value from an empty one: a suffixed value that exists but is empty
    // is still chosen, and the plain name is not tried.
    const QVariant suffixed = key.value(nameOf(valueName) + suffix);
    return textValue(suffixed.isValid() ? suffixed : key.value(nameOf(valueName)));
}

void writeResolutionText(SettingsKey &key, const char *valueName, const QString &suffix, const QString &text)
{
    // The plain name takes the latest save at whatever screen size, so a size without a suffixed
    // value of its own starts from those positions.
    key.writeText(nameOf(valueName) + suffix, text);
    key.writeText(nameOf(valueName), text);
}

} // namespace

RestoredPlacement readStoredPlacement(SettingsKey &key, const DisplayMetrics &display, const WindowPlacement &current)
{
    namespace names = placement_names;
    RestoredPlacement restored;
    // A missing version falls back to the current one, so a store without it is still read.
    if (integerValue(key.value(nameOf(names::FORM_VERSION)), FORM_VERSION) < 0)
        return restored;
    restored.versionAccepted = true;

    WindowPlacement placement = current;
    placement.flags = integerValue(key.value(nameOf(names::FLAGS)), placement.flags);
    const QString suffix = resolutionSuffix(display.primaryScreenSize);
    const QString minMax = resolutionText(key, names::MIN_MAX_POS, suffix);
    const QString normPos = resolutionText(key, names::NORM_POS, suffix);
    if (!minMax.isEmpty())
        std::tie(placement.minPosition, placement.maxPosition) = minMaxFromText(minMax);
    if (!normPos.isEmpty())
        placement.normalRect = normalRectFromText(normPos, placement.normalRect);

    // Positions saved at another pixel density would land elsewhere on
    // screen; the show state still holds.
    if ((!minMax.isEmpty() || !normPos.isEmpty())
        && integerValue(key.value(nameOf(names::PIXELS_PER_INCH)), display.pixelsPerInch) == display.pixelsPerInch
        && placement.normalRect.right > placement.normalRect.left)
        restored.placement = placement;

    restored.showCommand = integerValue(key.value(nameOf(names::SHOW_CMD)), 0);
    return restored;
}

void writeStoredVersion(SettingsKey &key)
{
    key.writeInteger(nameOf(placement_names::FORM_VERSION), FORM_VERSION);
    key.flush();
}

void writeStoredPlacement(SettingsKey &key, const DisplayMetrics &display, const WindowPlacement &placement)
{
    namespace names = placement_names;
    const QString suffix = resolutionSuffix(display.primaryScreenSize);
    key.writeInteger(nameOf(names::SHOW_CMD), placement.showCommand);
    key.writeInteger(nameOf(names::FLAGS), placement.flags);
    key.writeInteger(nameOf(names::PIXELS_PER_INCH), display.pixelsPerInch);
    writeResolutionText(key, names::MIN_MAX_POS, suffix, minMaxText(placement.minPosition, placement.maxPosition));
    writeResolutionText(key, names::NORM_POS, suffix, normalRectText(placement.normalRect));
    key.flush();
}

} // namespace core
