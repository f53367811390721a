# The project's warnings, one set per compiler, as the interface target
# skyvane_warnings that every target of the source tree links (through
# link_libraries in the top CMakeLists.txt). The sets are the same today:
# both compilers build the tree without a warning under all of them; a flag
# one of them lacks or misreads goes into its own branch.
add_library(skyvane_warnings INTERFACE)
set(skyvane_common_warnings -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
target_compile_options(skyvane_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU>:${skyvane_common_warnings}>
  $<$<CXX_COMPILER_ID:Clang>:${skyvane_common_warnings}>)
