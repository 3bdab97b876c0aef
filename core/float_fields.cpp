/*
 * Maps each FloatClass value to a fixed lower-case name, returned as a view of a string literal,
 * so it stays valid for the whole run.
 */
#include "float_fields.h"

namespace zembra {

std::string_view ClassName(FloatClass value_class) noexcept {
  switch (value_class) {
    case FloatClass::zero:
      return "zero";
    case FloatClass::subnormal:
      return "subnormal";
    case FloatClass::normal:
      return "normal";
    case FloatClass::infinity:
      return "infinity";
    case FloatClass::quiet_nan:
      return "quiet_nan";
    case FloatClass::signalling_nan:
      return "signalling_nan";
    case FloatClass::pseudo_denormal:
      return "pseudo_denormal";
    case FloatClass::invalid:
      return "invalid";
  }
  // Reached only by a value that matches no case, such as an out-of-range cast.
  return "";
}

}  // namespace zembra
