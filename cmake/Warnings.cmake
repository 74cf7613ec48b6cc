# The one place that sets the warnings of every target.
function(bg_set_warnings target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
                           -Wno-unused-parameter -Wno-missing-field-initializers)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # g++ 12 reports false positives inside libstdc++'s string and vector code at -O2/-O3.
      target_compile_options(${target} PRIVATE -Wshadow=local)
      target_compile_options(${target} PRIVATE -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow
                             -Wno-stringop-overread)
    endif()
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      # The classes' init(directory, file) beside the engine's init() is the create pattern, not a mistake;
      # g++'s -Wall does not ask for this either.
      target_compile_options(${target} PRIVATE -Wno-shadow-field-in-constructor -Wno-gnu-zero-variadic-macro-arguments
                             -Wno-overloaded-virtual)
    endif()
    if(BG_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()
