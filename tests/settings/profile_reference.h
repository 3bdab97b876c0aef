// The settings file's text rules on a whole text in memory, one key at a
// time: the reference the streaming reader and writer are compared with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zembra::reference {

std::optional<std::string> profile_read(std::string_view file_bytes, std::string_view section,
                                        std::string_view key);
std::optional<std::string> profile_write(std::string_view file_bytes, std::string_view section,
                                         std::string_view key, std::string_view value);

}  // namespace zembra::reference
