#pragma once

#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/SensorInfo.h"
#include "CorlaCore/TargetRange.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace corla {

/// A person who shares their readings with the signed-in account.
struct Patient {
    /// The service's identifier of the person; the person's identity.
    std::string id{};
    /// Given name, possibly empty.
    std::string firstName{};
    /// Family name, possibly empty.
    std::string lastName{};
    /// The person's target range in mg/dL.
    TargetRange targetRange{};
    /// The unit of the person's own account; absent when the source did not say.
    std::optional<GlucoseUnit> accountUnit = std::nullopt;
    /// The current sensor; absent when the source reports none.
    std::optional<SensorInfo> sensor = std::nullopt;

    /// First and last name, each left out when empty, joined by one space. Nothing is
    /// trimmed; empty when both names are empty.
    std::string displayName() const;

    friend bool operator==(const Patient&, const Patient&) = default;
};

} // namespace corla

template <>
struct std::hash<corla::Patient> {
    std::size_t operator()(const corla::Patient& patient) const noexcept;
};
