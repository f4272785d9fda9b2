#pragma once

#include <QDebug>

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace LibreLinkUp {

/// An account's e-mail and password as the user typed them. Never printed: every text form
/// is "LibreLinkUpCredentials(<redacted>)".
class LibreLinkUpCredentials {
public:
    /// Trims white space and line breaks from both ends of the e-mail; keeps the password
    /// exactly as typed.
    LibreLinkUpCredentials(std::string_view email, std::string password);

    const std::string& email() const { return email_; }
    const std::string& password() const { return password_; }

    /// Both the e-mail and the password are non-empty (a password of spaces counts).
    bool isComplete() const { return !email_.empty() && !password_.empty(); }

    bool operator==(const LibreLinkUpCredentials&) const = default;

    /// "LibreLinkUpCredentials(<redacted>)".
    static constexpr std::string_view description = "LibreLinkUpCredentials(<redacted>)";

private:
    std::string email_;
    std::string password_;
};

std::ostream& operator<<(std::ostream& stream, const LibreLinkUpCredentials& credentials);
QDebug operator<<(QDebug debug, const LibreLinkUpCredentials& credentials);
/// GoogleTest's printer: the same redacted text, so a failing assertion never shows secrets.
void PrintTo(const LibreLinkUpCredentials& credentials, std::ostream* stream);

} // namespace LibreLinkUp

template <>
struct std::hash<LibreLinkUp::LibreLinkUpCredentials> {
    std::size_t operator()(const LibreLinkUp::LibreLinkUpCredentials& credentials) const noexcept;
};
