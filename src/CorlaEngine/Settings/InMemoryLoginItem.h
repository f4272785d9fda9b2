#pragma once

#include "CorlaEngine/Settings/LoginItem.h"

#include <optional>

namespace CorlaEngine {

// A login item held in memory, for previews and tests. With a failure it refuses every change.
class InMemoryLoginItem final : public LoginItem {
public:
    explicit InMemoryLoginItem(LoginItemStatus status = LoginItemStatus::disabled,
                               std::optional<LoginItemError> failure = std::nullopt)
        : status_(status), failure_(std::move(failure))
    {
    }

    LoginItemStatus status() const override { return status_; }
    std::expected<void, LoginItemError> setEnabled(bool enabled) override;

    void setStatus(LoginItemStatus status) { status_ = status; }
    void setFailure(std::optional<LoginItemError> failure) { failure_ = std::move(failure); }
    int setEnabledCount() const { return setEnabledCount_; }

private:
    LoginItemStatus status_;
    std::optional<LoginItemError> failure_;
    int setEnabledCount_ = 0;
};

} // namespace CorlaEngine
