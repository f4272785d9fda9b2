/*
 * Stores the sign-in pair and gives it printers and a hash. The stream and debug printers write
 * the same constant and leave their argument unnamed, so no field can slip into the text.
 */
#include "LibreLinkUp/Protocol/LibreLinkUpCredentials.h"

#include "LibreLinkUp/TextTrimming.h"

#include <ostream>

namespace LibreLinkUp {

LibreLinkUpCredentials::LibreLinkUpCredentials(std::string_view email, std::string password)
    : email_(Text::trimWhitespaceAndNewlines(email))
    , password_(std::move(password))
{
}

std::ostream& operator<<(std::ostream& stream, const LibreLinkUpCredentials&)
{
    return stream << LibreLinkUpCredentials::description;
}

QDebug operator<<(QDebug debug, const LibreLinkUpCredentials&)
{
    // Restores the caller's quoting and spacing settings on return, since the next line changes
    // them.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << QLatin1StringView(LibreLinkUpCredentials::description.data(),
        static_cast<qsizetype>(LibreLinkUpCredentials::description.size()));
    return debug;
}

void PrintTo(const LibreLinkUpCredentials& credentials, std::ostream* stream)
{
    *stream << credentials;
}

} // namespace LibreLinkUp

// Covers both fields, as operator== does. The mixing is not symmetric, so swapping e-mail and
// password generally gives another hash.
std::size_t std::hash<LibreLinkUp::LibreLinkUpCredentials>::operator()(
    const LibreLinkUp::LibreLinkUpCredentials& credentials) const noexcept
{
    const std::size_t a = std::hash<std::string>{}(credentials.email());
    const std::size_t b = std::hash<std::string>{}(credentials.password());
    return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}
