#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace Velmor::Testing {

// An environment variable set for the life of a test and given its old value back however the
// test ends, so a failed assertion leaves nothing behind for the tests after it.
class ScopedEnvironment {
public:
    // A null value unsets the variable.
    ScopedEnvironment(std::string name, const char* value) : name(std::move(name)) {
        if (const char* old = std::getenv(this->name.c_str())) {
            saved = old;
        }
        Set(value);
    }
    ~ScopedEnvironment() { Set(saved ? saved->c_str() : nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void Set(const char* value) const {
        if (value != nullptr) {
            ::setenv(name.c_str(), value, 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

    std::string name;
    std::optional<std::string> saved;
};

}  // namespace Velmor::Testing
