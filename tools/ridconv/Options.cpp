/*
 * Checks at compile time that the option table follows the enum's order, and finds options by
 * name.
 */
#include "Options.h"

namespace ridconv {
namespace {

[[nodiscard]] constexpr bool listedInOrder() {
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    if (indexOf(kOptions[i].id) != i) return false;
  }
  return true;
}
static_assert(listedInOrder(), "kOptions[indexOf(id)] is the option `id`");

}  // namespace

const OptionDefinition* findOption(std::string_view name) {
  for (const OptionDefinition& definition : kOptions) {
    // Without the emptiness test, an empty `name` would match --version, which has no short name.
    if (name == definition.name || (!definition.shortName.empty() && name == definition.shortName))
      return &definition;
  }
  return nullptr;
}

}  // namespace ridconv
