#pragma once

#include "CorlaCore/CorlaError.h"

#include <string>

namespace LibreLinkUp {

/// A short text for logs that names the kind of failure and at most a number or a version;
/// it never holds a text that the service or the system supplied.
std::string logSummary(const corla::CorlaError& error);

} // namespace LibreLinkUp
