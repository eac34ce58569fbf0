// The home platform writes each newline as a carriage return and a line
// feed, and its users end their lines the same way: ZADANIA_NEWLINE=crlf
// types and expects that.
#pragma once

#include <cstdlib>
#include <string>

inline bool platform_uses_crlf() {
    const char* newline = std::getenv("ZADANIA_NEWLINE");
    return newline != nullptr && std::string(newline) == "crlf";
}

inline std::string with_platform_newlines(const std::string& text) {
    if (!platform_uses_crlf()) {
        return text;
    }
    std::string converted;
    for (const char c : text) {
        converted += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return converted;
}

// The text with each CR LF as a plain newline.
inline std::string without_platform_newlines(const std::string& text) {
    std::string converted;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            converted += text[i];
        }
    }
    return converted;
}
