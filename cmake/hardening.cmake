# Debian's hardening, for every target of the build: the package's programs
# and the tests that run them are the same code. These are the flags
# dpkg-buildflags gives a package with hardening=+all (scripts/test_package.sh
# compares), written out rather than asked of dpkg-buildflags at configure
# time: the same list has to serve every cross-build (other architectures,
# whose sets differ from the host's, and Windows), so it holds only generic
# GCC flags. PIE is the compiler's default.
#
# Fortification needs the optimiser: a Debug build goes without it rather
# than warn in every file.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
if(WIN32)
  # MinGW-w64 takes the guard's functions from GCC's libssp, which the driver
  # links only when it sees the option.
  add_link_options(-fstack-protector-strong)
else()
  # Relocations resolved at start, then the tables made read-only: ELF only.
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
