/*
 * Checks the settings table at compile time, then reads and writes single items through it. The
 * static_asserts stop the build when rows clash, which lets the lookups by code and by key take
 * the first match as the sole one. The access functions visit a row's place, whose member pointers
 * lead to the field in UnitSettings and to the optional one in SettingChanges, so nothing here
 * switches on the item. An answer lands through apply, a person's changes through applyTo, and
 * both store with holdValue.
 */
#include "core/settings/SettingTable.h"

namespace core {
namespace {

// There are as many numbers to find as there are rows, so once each number is found exactly once
// no row is left over: eight rows must hold 0 to 7. That makes an item's number usable as an index
// below SETTING_COUNT.
constexpr bool eachItemOnceByNumber()
{
    for (std::size_t number = 0; number < SETTING_COUNT; ++number)
        if (std::count_if(SETTING_TABLE.begin(), SETTING_TABLE.end(),
                          [number](const SettingDescriptor &row) { return std::size_t(row.item) == number; })
            != 1)
            return false;
    return true;
}
static_assert(eachItemOnceByNumber(), "an item has no row, two rows, or a number past the table's end");

// A row also counts itself, so a count of 1 means no other row has its code. Zero is refused as
// well, so a row whose code was left at its default fails the build.
constexpr bool codesTellItemsApart()
{
    for (const SettingDescriptor &row : SETTING_TABLE)
        if (row.code == 0 || row.code >= QUERY_OFFSET
            || std::count_if(SETTING_TABLE.begin(), SETTING_TABLE.end(), [&row](const SettingDescriptor &other) {
                   return other.code == row.code;
               }) != 1)
            return false;
    return true;
}
// A query adds QUERY_OFFSET to the code: a code at or past it would read as
// a query.
static_assert(codesTellItemsApart(), "two items share a code, or a code is no item's");

constexpr bool keysTellItemsApart()
{
    for (const SettingDescriptor &row : SETTING_TABLE)
        if (row.key.empty()
            || std::count_if(SETTING_TABLE.begin(), SETTING_TABLE.end(), [&row](const SettingDescriptor &other) {
                   return other.key == row.key;
               }) != 1)
            return false;
    return true;
}
// Files and JSON know an item by its key alone.
static_assert(keysTellItemsApart(), "two items share a key, or an item has none");

constexpr bool optionsOfSettableItemsOnly()
{
    // Two conditions joined: the row has an option exactly when its item can be set, and it has
    // help text exactly when it has an option.
    return std::all_of(SETTING_TABLE.begin(), SETTING_TABLE.end(), [](const SettingDescriptor &row) {
        return isSettable(row.item) == !row.option.empty() && row.option.empty() == row.optionHelp.empty();
    });
}
static_assert(optionsOfSettableItemsOnly(), "`set` has an option for exactly the items a unit can be given");

} // namespace

// Codes of rows lie between 1 and QUERY_OFFSET - 1, so 0 or the code of a query finds nothing.
std::optional<SettingItem> itemWithCode(std::uint8_t code)
{
    for (const SettingDescriptor &row : SETTING_TABLE)
        if (row.code == code)
            return row.item;
    return std::nullopt;
}

std::optional<SettingItem> itemWithKey(std::string_view key)
{
    for (const SettingDescriptor &row : SETTING_TABLE)
        if (row.key == key)
            return row.item;
    return std::nullopt;
}

// The visit knows the field's type, so the variant returned holds the alternative that matches the
// item's kind.
SettingValue heldValue(const UnitSettings &settings, SettingItem item)
{
    return std::visit([&settings](const auto &place) { return SettingValue(settings.*place.held); },
                      descriptor(item).place);
}

void holdValue(UnitSettings &settings, SettingItem item, const SettingValue &value)
{
    std::visit(
        [&settings, &value](const auto &place) {
            using Value = std::remove_reference_t<decltype(settings.*place.held)>;
            // std::get throws std::bad_variant_access when the value is of another kind, and does
            // so before the assignment, so the settings stay as they were.
            settings.*place.held = std::get<Value>(value);
        },
        descriptor(item).place);
}

bool sameHeldValue(const UnitSettings &a, const UnitSettings &b, SettingItem item)
{
    return std::visit([&a, &b](const auto &place) { return a.*place.held == b.*place.held; }, descriptor(item).place);
}

void UnitSettings::apply(const ItemAnswer &answer)
{
    holdValue(*this, answer.item, answer.value);
}

// Tests whether a value is present, not what it is: asking for DHCP off counts as a change.
bool SettingChanges::any() const
{
    return std::any_of(SETTABLE_ITEMS.begin(), SETTABLE_ITEMS.end(),
                       [this](SettingItem item) { return value(item).has_value(); });
}

void SettingChanges::applyTo(UnitSettings &settings) const
{
    for (const SettingItem item : SETTABLE_ITEMS)
        if (const auto asked = value(item))
            holdValue(settings, item, *asked);
}

std::optional<SettingValue> SettingChanges::value(SettingItem item) const
{
    return std::visit(
        [this](const auto &place) -> std::optional<SettingValue> {
            // The null test must come first: an item that is only read has no member pointer to
            // follow.
            if (place.asked == nullptr || !(this->*place.asked))
                return std::nullopt;
            return *(this->*place.asked);
        },
        descriptor(item).place);
}

void SettingChanges::setValue(SettingItem item, const std::optional<SettingValue> &value)
{
    std::visit(
        [this, &value](const auto &place) {
            // For an item that is only read there is nowhere to keep a request, so the call has no
            // effect.
            if (place.asked == nullptr)
                return;
            using Value = typename std::remove_reference_t<decltype(this->*place.asked)>::value_type;
            auto &asked = this->*place.asked;
            // An empty optional and a value of the wrong kind both end in the reset, so an earlier
            // request does not survive either.
            if (value && std::holds_alternative<Value>(*value))
                asked = std::get<Value>(*value);
            else
                asked.reset();
        },
        descriptor(item).place);
}

} // namespace core
