# Compiles tests/vm/xlat_refused.cpp once per case (syntax only): case 0 must
# compile, every other case must be refused for its own reason, which the
# compiler's message names. Run with
#   cmake -DCXX=<compiler> -DROOT=<source tree> -P compile_refused.cmake
set(reasons
  "is not a constant expression"                  # 1 a far pointer into a word
  "is not a constant expression"                  # 2 a 32-bit value into a word
  "literal_does_not_fit"                          # 3 a literal wider than a word
  "Arg<short"                                     # 4 a real into a word (g++ says short int, clang short)
  "is not a constant expression"                  # 5 narrowing through a far call
  "fixed_call_site_of_another_callee"             # 6
  "not_a_fixed_call_site"                         # 7
  "synthetic_site_collides_with_a_fixed_address"  # 8
  "statement_ordinal_not_above_zero"              # 9
  "is not a constant expression"                  # 10 an ordinal not a constant
  "statement_call_sites_meet_a_fixed_address"     # 11
  "is not a constant expression"                  # 12 a far pointer into a word, from a statement
  "is not a constant expression"                  # 13 narrowing through a far call, from a statement
)
set(case 0)
foreach(reason "" ${reasons})
  execute_process(
    COMMAND ${CXX} -std=c++20 -fsyntax-only -I${ROOT} -DCASE=${case}
            ${ROOT}/tests/vm/xlat_refused.cpp
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(case EQUAL 0)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "the allowed forms (case 0) do not compile:\n${err}")
    endif()
  elseif(rc EQUAL 0)
    message(FATAL_ERROR "case ${case} compiled, but the vocabulary must refuse it")
  else()
    string(FIND "${err}" "${reason}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "case ${case} was refused, but not for \"${reason}\":\n${err}")
    endif()
  endif()
  math(EXPR case "${case} + 1")
endforeach()
message(STATUS "case 0 compiles; every other case is refused for its reason")
