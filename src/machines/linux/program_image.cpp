// program_image.cpp - keeping and putting back the core's variables.
#include "machines/linux/program_image.h"

#include <cstdlib>

// The bounds of the two sections, defined by the linker where they exist
// (weak: null in a binary without them).
extern "C" {
extern char __start_lumo_core_data[] __attribute__((weak));
extern char __stop_lumo_core_data[] __attribute__((weak));
extern char __start_lumo_core_bss[] __attribute__((weak));
extern char __stop_lumo_core_bss[] __attribute__((weak));
}

namespace machine {
namespace {

char* kept_data = nullptr;  // the initial values, taken before main

std::size_t data_size() {
  return __start_lumo_core_data ? std::size_t(__stop_lumo_core_data - __start_lumo_core_data) : 0;
}
std::size_t bss_size() {
  return __start_lumo_core_bss ? std::size_t(__stop_lumo_core_bss - __start_lumo_core_bss) : 0;
}

// Byte copies that AddressSanitizer does not check: the sections hold its
// red zones between the variables, which only the sanitizer's own code may
// touch otherwise.  Volatile, so that no compiler turns the loops into calls
// of memcpy or memset (which the sanitizer does check).
__attribute__((no_sanitize("address"))) void copy_bytes(volatile char* to,
                                                        const volatile char* from, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
}
__attribute__((no_sanitize("address"))) void zero_bytes(volatile char* to, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) to[i] = 0;
}

// Takes the image before main.  (The core's variables are constant-
// initialised, so they hold their load values before any constructor runs.)
__attribute__((constructor)) void keep_image_at_load() {
  std::size_t n = data_size();
  if (n == 0) return;
  kept_data = static_cast<char*>(std::malloc(n));
  if (kept_data) copy_bytes(kept_data, __start_lumo_core_data, n);
}

}  // namespace

bool program_image_present() { return kept_data != nullptr || bss_size() != 0; }
std::size_t program_image_size() { return data_size() + bss_size(); }

void program_image_load() {
  if (kept_data) copy_bytes(__start_lumo_core_data, kept_data, data_size());
  if (bss_size()) zero_bytes(__start_lumo_core_bss, bss_size());
}

}  // namespace machine
