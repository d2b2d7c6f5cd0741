// Coverage-guided fuzzing of the INP import: every input is taken as the text of an INP
// file; what it builds must keep the model's rules, and what it refuses must say why.
// Build with `make fuzz` (clang's libFuzzer).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/inp_import.h"
#include "model/invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto model = std::make_unique<korvan::Model>();
  std::vector<std::string> messages;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (korvan::import_inp(text, *model, messages)) {
    const std::string broken = korvan::first_model_violation(*model);
    if (!broken.empty()) {
      std::fprintf(stderr, "model inconsistent after import: %s\n", broken.c_str());
      std::abort();
    }
  } else if (messages.empty()) {
    std::fprintf(stderr, "import refused without a message\n");
    std::abort();
  }
  return 0;
}
