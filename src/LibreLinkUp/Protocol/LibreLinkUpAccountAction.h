#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace LibreLinkUp {

/// What the service asks the account holder to do in the LibreLinkUp phone app before it
/// serves the account again.
class LibreLinkUpAccountAction {
public:
    enum class Kind { acceptTermsOfUse, acceptPrivacyPolicy, verifyEmail, unknown };

    /// Longest step name kept from the service, in characters.
    static constexpr std::size_t maximumStepLength = 40;

    static LibreLinkUpAccountAction acceptTermsOfUse() { return {Kind::acceptTermsOfUse, {}}; }
    static LibreLinkUpAccountAction acceptPrivacyPolicy() { return {Kind::acceptPrivacyPolicy, {}}; }
    static LibreLinkUpAccountAction verifyEmail() { return {Kind::verifyEmail, {}}; }
    /// A step this program does not know; the step is cut to its first 40 characters.
    static LibreLinkUpAccountAction unknown(std::optional<std::string_view> step = std::nullopt);

    /// Reads the service's step type: "tou", "pp" and "verifyemail" (trimmed, any letter
    /// case) are the known actions; any other non-empty text an unknown step with that text
    /// trimmed, in its case as received; empty or missing an unknown step without a name.
    static LibreLinkUpAccountAction fromStepType(std::optional<std::string_view> stepType);

    Kind kind() const { return kind_; }
    /// The service's name of an unknown step; absent for the known actions.
    const std::optional<std::string>& step() const { return step_; }

    /// Localized title, e.g. "Accept the updated Terms of Use".
    QString title() const;
    /// Localized advice on how to clear the step, ending in "then choose Try Again."
    QString recoverySuggestion() const;

    /// A name safe to log: "tou", "pp", "verifyEmail", "unnamed", or the unknown step reduced
    /// to the characters A-Z a-z 0-9 _ . - (at most 40; "unnamed" when none is left).
    std::string logName() const;

    bool operator==(const LibreLinkUpAccountAction&) const = default;

private:
    LibreLinkUpAccountAction(Kind kind, std::optional<std::string> step)
        : kind_(kind)
        , step_(std::move(step))
    {
    }

    Kind kind_;
    std::optional<std::string> step_;
};

} // namespace LibreLinkUp

template <>
struct std::hash<LibreLinkUp::LibreLinkUpAccountAction> {
    std::size_t operator()(const LibreLinkUp::LibreLinkUpAccountAction& action) const noexcept;
};
