/*
 * Answers from memory once the identifier is known, otherwise from the file, otherwise by drawing
 * a new one and writing it out. A failed write is only logged, so the drawn identifier still
 * serves this run.
 */
#include "engine/DeviceIdentifier.h"

#include <algorithm>
#include <fstream>
#include <random>

#include "engine/FileReplace.h"
#include "engine/Logger.h"

namespace Velmor::Engine {

namespace {

constexpr std::size_t Digits = 32;

// Upper-case digits are refused too, so a stored identifier has just one accepted spelling.
bool WellFormed(const std::string& text) {
    return text.size() == Digits && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string Drawn() {
    std::random_device source;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string text;
    for (std::size_t i = 0; i < Digits; ++i) {
        text += "0123456789abcdef"[digit(source)];
    }
    return text;
}

}  // namespace

const std::string& DeviceIdentifier::Value() {
    if (!value.empty()) {
        return value;
    }
    std::ifstream in(file);
    std::string stored;
    if (in && std::getline(in, stored) && WellFormed(stored)) {
        value = stored;
        return value;
    }
    // A missing or empty file leaves the stream failed and gives no warning; only a line that was
    // read but is malformed does.
    if (in) {
        Logger::Warning("Device identifier " + file.string() + " is unreadable; drawing a new one");
    }
    value = Drawn();
    std::string error;
    if (!ReplaceFile(file, value + "\n", error)) {
        Logger::Error("Cannot keep the device identifier: " + error);
    }
    return value;
}

}  // namespace Velmor::Engine
