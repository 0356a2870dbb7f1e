// A value or the reason there is none. Used where a failure must be reported, not thrown.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace kb {

template <typename T>
class Result {
public:
    static Result Ok(T value) {
        Result r;
        r.value_ = std::move(value);
        return r;
    }
    static Result Fail(std::string reason) {
        Result r;
        r.error_ = std::move(reason);
        if (r.error_.empty()) r.error_ = "unknown error";
        return r;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only valid when ok().
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T* operator->() const { return &*value_; }

    // Empty when ok().
    const std::string& error() const { return error_; }

private:
    Result() = default;
    std::optional<T> value_;
    std::string error_;
};

}  // namespace kb
