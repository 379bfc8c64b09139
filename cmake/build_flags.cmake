# Compiler and linker flags of the build.
#
# navmeld_warnings is an interface target that each of the project's own
# targets links, so that third-party code built inside the project
# (GoogleTest for the Windows test programs) keeps its own warnings.
#
# Hardening applies to everything the build links: the programs read files
# that come from anyone. It needs the optimizer for _FORTIFY_SOURCE, so a
# Debug build goes without that one; the sanitizer and fuzzing builds turn
# hardening off (NAVMELD_HARDENING=OFF) so that the sanitizers see the plain
# library calls.

add_library(navmeld_warnings INTERFACE)
if(MSVC)
  target_compile_options(navmeld_warnings INTERFACE /W4)
else()
  target_compile_options(navmeld_warnings INTERFACE -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)
endif()

if(NAVMELD_HARDENING AND NOT MSVC)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)  # so that executables link as PIE too
  add_compile_options(-fstack-protector-strong
    # Some compilers define it already, at another level.
    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")
  # MinGW-w64 links its stack protector and fortify functions (libssp) only
  # when the link has the flag too.
  add_link_options(-fstack-protector-strong)
  if(NOT WIN32)
    add_compile_options(-fstack-clash-protection)
    # Full RELRO: the relocations resolved at start, then made read-only.
    add_link_options(LINKER:-z,relro LINKER:-z,now)
  endif()
endif()

# The same sources give the same programs in any build folder: the paths of
# the source and build folders are left out of what the compiler writes
# (debug information, __FILE__; the build folder's mapping comes last, so
# it wins inside the sources), and the MinGW linker writes no time stamp
# into a program.
if(NOT MSVC)
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
endif()
if(MINGW)
  add_link_options(LINKER:--no-insert-timestamp)
endif()
