// An environment variable set (or, with nullptr, unset) for as long as the
// object lives, then as it was before.
#pragma once

#include <cstdlib>
#include <string>

class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : name(name) {
        const char* now = std::getenv(name);
        had = now != nullptr;
        before = had ? now : "";
        Set(value);
    }
    ~EnvironmentVariable() { Set(had ? before.c_str() : nullptr); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    void Set(const char* value) {
        if (value == nullptr) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value, 1);
        }
    }

    std::string name;
    bool had;
    std::string before;
};
