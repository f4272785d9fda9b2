#pragma once

#include <string>
#include <string_view>

namespace LibreLinkUp {

/// Lower-case hexadecimal SHA-256 of the service's user id, exactly as received (64
/// characters). Sent with every authorised request.
std::string accountIDDigest(std::string_view userID);

} // namespace LibreLinkUp
