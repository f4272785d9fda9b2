#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace CorlaEngine {

// One case of a settings choice: its stored raw value and the title shown for it.
template <typename E>
struct SettingChoiceCase {
    E value;
    std::string_view rawValue;
    std::string_view title;
};

// Specialised by every choice type stored by its raw value text: `cases` lists every case in
// its declared order.
template <typename E>
struct SettingChoiceTable;

template <typename E>
concept SettingChoice = requires { SettingChoiceTable<E>::cases; };

template <SettingChoice E>
constexpr auto allCases()
{
    std::array<E, SettingChoiceTable<E>::cases.size()> result{};
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = SettingChoiceTable<E>::cases[i].value;
    return result;
}

template <SettingChoice E>
constexpr std::string_view rawValue(E value)
{
    for (const auto& c : SettingChoiceTable<E>::cases)
        if (c.value == value)
            return c.rawValue;
    return {};
}

// The identity of a case in a list of choices: its raw value.
template <SettingChoice E>
constexpr std::string_view id(E value)
{
    return rawValue(value);
}

template <SettingChoice E>
constexpr std::string_view title(E value)
{
    for (const auto& c : SettingChoiceTable<E>::cases)
        if (c.value == value)
            return c.title;
    return {};
}

// The case whose raw value equals `raw` exactly, letter case included; none otherwise.
template <SettingChoice E>
constexpr std::optional<E> fromRawValue(std::string_view raw)
{
    for (const auto& c : SettingChoiceTable<E>::cases)
        if (c.rawValue == raw)
            return c.value;
    return std::nullopt;
}

} // namespace CorlaEngine
