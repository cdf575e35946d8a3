// The text form of the kernel's battle fields (hmdata kbattle pack) made of any bytes,
// applied to the sections of a small kernel. What it accepts dumps to a text that
// applies back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel_battle_writer.h"

namespace {

// Commands, attacks, the battle rules, items, weapons, armour, accessories and orbs, each
// with a few zeroed records; section 3 has no battle fields.
std::vector<kernel_section> kernel_sections() {
    std::vector<kernel_section> sections;
    kernel_battle_spec rules;
    std::vector<uint8_t> rules_bytes;
    std::string error;
    kernel_battle_build(rules, &rules_bytes, &error);
    for (uint16_t id = 0; id <= 8; id++)
        sections.push_back({id, id == 2 ? rules_bytes : std::vector<uint8_t>(512, 0)});
    return sections;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 17)) return 0;
    static const std::vector<kernel_section> pristine = kernel_sections();
    std::vector<kernel_section> sections = pristine;
    std::string error;
    if (!kernel_battle_from_text(std::string(reinterpret_cast<const char *>(data), size), &sections,
                                 &error)) {
        if (error.empty()) abort(); // a refusal always says why
        return 0;
    }
    std::vector<kernel_section> again = pristine;
    if (!kernel_battle_from_text(kernel_battle_text(sections), &again, &error)) abort();
    for (size_t i = 0; i < sections.size(); i++)
        if (again[i].data != sections[i].data) abort();
    return 0;
}
