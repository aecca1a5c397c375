// ExceptionWithData.cpp
#include "framework/base/ExceptionWithData.h"

namespace Zantic::Zanlib {

// Passes the message to std::runtime_error and stores the json beside it; ToString later reads the
// message back through what().
ExceptionWithData::ExceptionWithData(const std::string& message, nlohmann::ordered_json data)
    : std::runtime_error(message), DataObj(std::move(data)) {}

std::string ExceptionWithData::ToString() const { return std::string(FullTypeName) + ": " + what(); }

} // namespace Zantic::Zanlib
