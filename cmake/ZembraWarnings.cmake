# zembra_strict_warnings(target): the warning set every target of the project
# is built with; warnings become errors with ZEMBRA_WERROR (set in CI).
function(zembra_strict_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${ZEMBRA_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wconversion -Wshadow
                           $<$<BOOL:${ZEMBRA_WERROR}>:-Werror>)
  endif()
endfunction()
