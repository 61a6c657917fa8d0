# The language and floating-point flags of every build of the project: the main build and the
# fuzz build include this one file, so a finding in one is a finding in the other.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

# Results depend on the exact order and width of every floating-point operation: nothing may
# reorder or contract them.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)

# The release build is what the Debian package carries, so it is hardened as Debian builds its
# own programs: checked string and memory functions (which need the optimiser), a stack guard,
# and relocations resolved at start and then made read-only. The programs are position-
# independent already: Debian's compiler makes PIE by default, and scripts/package.sh checks it
# (asking for it here would give the libraries -fPIC, which keeps GCC from inlining their
# exported functions). None of these touches floating-point code generation.
add_compile_options("$<$<CONFIG:Release>:-D_FORTIFY_SOURCE=2;-fstack-protector-strong>")
add_link_options("$<$<CONFIG:Release>:LINKER:-z,relro,-z,now>")
