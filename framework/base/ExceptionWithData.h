// ExceptionWithData.h: an exception that carries a data object (as json) with its message.
#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace Zantic::Zanlib {

class ExceptionWithData : public std::runtime_error {
public:
    // `message` may be empty; `data` is kept as DataObj.
    explicit ExceptionWithData(const std::string& message = {}, nlohmann::ordered_json data = nullptr);

    // The data object handed to the constructor.
    nlohmann::ordered_json DataObj;

    // The full type name, ": " and the message (no stack trace).
    std::string ToString() const;
    // The C++ name of the type.
    static constexpr const char* FullTypeName = "Zantic::Zanlib::ExceptionWithData";
};

} // namespace Zantic::Zanlib
