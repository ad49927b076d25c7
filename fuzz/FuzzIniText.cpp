// Random bytes as the local configuration's INI text: parsed, then looked up by the names the
// configuration reads and by names taken from the text itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/IniText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Velmor::IniText ini = Velmor::IniText::Parse(text);
    std::vector<std::string> names{"server", "url", "client", "version", ""};
    // A few words of the text as section and key names, so lookups that hit are tried too.
    for (std::size_t start = 0; start < text.size() && names.size() < 16;) {
        const std::size_t end = text.find_first_of("[]=\n", start);
        names.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        start = end == std::string_view::npos ? text.size() : end + 1;
    }
    for (const std::string& section : names) {
        for (const std::string& key : names) {
            (void)ini.Get(section, key, "default");
        }
    }
    return 0;
}
