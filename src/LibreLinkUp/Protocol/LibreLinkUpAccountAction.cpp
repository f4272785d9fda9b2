/*
 * Maps the step type sent by the service to a known action or to an unknown step that keeps a
 * shortened name. The kind then selects the localized title, the advice and the log name. Equality
 * and the hash use both the kind and the step name, so two unknown steps with different names are
 * different actions.
 */
#include "LibreLinkUp/Protocol/LibreLinkUpAccountAction.h"

#include "LibreLinkUp/TextTrimming.h"

#include <QCoreApplication>

namespace LibreLinkUp {

LibreLinkUpAccountAction LibreLinkUpAccountAction::unknown(std::optional<std::string_view> step)
{
    if (!step)
        return {Kind::unknown, std::nullopt};
    // Cutting by grapheme clusters keeps a character made of several bytes or code points whole,
    // so the stored string can be longer than 40 bytes.
    return {Kind::unknown, std::string(Text::prefixGraphemeClusters(*step, maximumStepLength))};
}

LibreLinkUpAccountAction LibreLinkUpAccountAction::fromStepType(
    std::optional<std::string_view> stepType)
{
    if (!stepType)
        return unknown();
    const std::string_view trimmed = Text::trimWhitespaceAndNewlines(*stepType);
    // Blank text takes the same path as a missing type, so both give equal actions without a step
    // name.
    if (trimmed.empty())
        return unknown();
    const std::string lowered = Text::asciiLowercased(trimmed);
    if (lowered == "tou")
        return acceptTermsOfUse();
    if (lowered == "pp")
        return acceptPrivacyPolicy();
    if (lowered == "verifyemail")
        return verifyEmail();
    // Passes on the trimmed text, not the lowered copy, which serves only for matching: " NewStep
    // " is kept as "NewStep".
    return unknown(trimmed);
}

// The third argument of each translate call is the disambiguation, which Qt uses in the lookup
// along with the context and the source text. Changing either text therefore also calls for an
// update of the translations.
QString LibreLinkUpAccountAction::title() const
{
    switch (kind_) {
    case Kind::acceptTermsOfUse:
        return QCoreApplication::translate("LibreLinkUpAccountAction",
            "Accept the updated Terms of Use",
            "LibreLinkUp asks the account holder to accept new terms in its app.");
    case Kind::acceptPrivacyPolicy:
        return QCoreApplication::translate("LibreLinkUpAccountAction",
            "Accept the updated Privacy Policy",
            "LibreLinkUp asks the account holder to accept a new privacy policy in its app.");
    case Kind::verifyEmail:
        return QCoreApplication::translate("LibreLinkUpAccountAction",
            "Confirm your email address",
            "LibreLinkUp asks the account holder to confirm their email address in its app.");
    // Unknown leaves the switch for the general text below, so the function returns a title for
    // every kind. The step name from the service is not shown in it.
    case Kind::unknown:
        break;
    }
    return QCoreApplication::translate("LibreLinkUpAccountAction", "Finish a step in LibreLinkUp",
        "LibreLinkUp asks for a step this app doesn't know.");
}

QString LibreLinkUpAccountAction::recoverySuggestion() const
{
    switch (kind_) {
    case Kind::acceptTermsOfUse:
        return QCoreApplication::translate("LibreLinkUpAccountAction",
            "Open the LibreLinkUp app on your phone, accept the updated Terms of Use, then "
            "choose Try Again.",
            "How to clear LibreLinkUp's request to accept new terms. Try Again is the button "
            "that retries.");
    case Kind::acceptPrivacyPolicy:
        return QCoreApplication::translate("LibreLinkUpAccountAction",
            "Open the LibreLinkUp app on your phone, accept the updated Privacy Policy, then "
            "choose Try Again.",
            "How to clear LibreLinkUp's request to accept a new privacy policy. Try Again is "
            "the button that retries.");
    case Kind::verifyEmail:
        return QCoreApplication::translate("LibreLinkUpAccountAction",
            "Open the LibreLinkUp app on your phone and confirm your email address, then "
            "choose Try Again.",
            "How to clear LibreLinkUp's request to confirm the email address. Try Again is the "
            "button that retries.");
    case Kind::unknown:
        break;
    }
    return QCoreApplication::translate("LibreLinkUpAccountAction",
        "Open the LibreLinkUp app on your phone and complete the step it shows, then choose "
        "Try Again.",
        "How to clear a step LibreLinkUp asks for in its app. Try Again is the button that "
        "retries.");
}

// Known kinds return fixed names. For an unknown step the name is filtered byte by byte: "New
// step: 2" becomes "Newstep2".
std::string LibreLinkUpAccountAction::logName() const
{
    switch (kind_) {
    case Kind::acceptTermsOfUse:
        return "tou";
    case Kind::acceptPrivacyPolicy:
        return "pp";
    case Kind::verifyEmail:
        return "verifyEmail";
    case Kind::unknown:
        break;
    }
    std::string safe;
    if (step_) {
        for (char c : *step_) {
            // Explicit ranges keep the test independent of the locale. The bytes of a non-ASCII
            // character match none of them, so such a character disappears completely.
            const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
                || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
            // Here the limit counts the bytes kept, not the characters read, so dropped ones use
            // up none of the 40.
            if (allowed && safe.size() < maximumStepLength)
                safe.push_back(c);
        }
    }
    // Reached with an empty result when there is no step name, or when nothing in it was allowed.
    return safe.empty() ? "unnamed" : safe;
}

} // namespace LibreLinkUp

// Combines the same two fields that operator== compares, so equal actions hash alike. A field
// added to the class belongs here only if equality compares it too.
std::size_t std::hash<LibreLinkUp::LibreLinkUpAccountAction>::operator()(
    const LibreLinkUp::LibreLinkUpAccountAction& action) const noexcept
{
    std::size_t seed = static_cast<std::size_t>(action.kind()) * 0x9e3779b97f4a7c15ULL;
    // An absent step leaves the seed as the kind alone; the added constant helps to set an empty
    // name apart from an absent one.
    if (action.step())
        seed ^= std::hash<std::string>{}(*action.step()) + 0x7f4a7c15ULL + (seed << 6);
    return seed;
}
