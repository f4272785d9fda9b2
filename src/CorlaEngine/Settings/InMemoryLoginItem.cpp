/*
 * Simulates a login item by assigning a status field; refused calls leave it alone but are still
 * counted.
 */
#include "CorlaEngine/Settings/InMemoryLoginItem.h"

namespace CorlaEngine {

std::expected<void, LoginItemError> InMemoryLoginItem::setEnabled(bool enabled)
{
    ++setEnabledCount_;
    if (failure_)
        return std::unexpected(*failure_);
    status_ = enabled ? LoginItemStatus::enabled : LoginItemStatus::disabled;
    return {};
}

} // namespace CorlaEngine
