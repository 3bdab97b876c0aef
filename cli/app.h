// zembra-cli as a function of its arguments and three file descriptors, so
// the tests can run it in-process as well as through the executable.
#pragma once

#include <string_view>
#include <vector>

namespace zembra::cli {

// The decimal separator of the user's locale (LC_ALL, LC_NUMERIC, LANG), or
// '.' when there is none or it is not one single byte. Leaves LC_NUMERIC at
// "C" afterwards.
char LocaleDecimalSeparator();
// The separator to use for a locale's decimal point text.
char SeparatorFromDecimalPoint(const char* decimal_point) noexcept;

// Runs the program on `args` (without the program name) and returns its exit
// status: 0 success, 1 a text that does not convert or an input/output
// failure, 2 a usage error.
int RunCli(const std::vector<std::string_view>& args, int in_fd, int out_fd, int err_fd);

}  // namespace zembra::cli
