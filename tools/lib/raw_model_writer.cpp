// Raw battle model files.
#include "raw_model_writer.h"

#include "bytes/bytes.h"

raw_bytes raw_sections_bytes(const std::vector<raw_bytes> &sections) {
    raw_bytes out;
    byte_writer w(&out);
    w.u32(uint32_t(sections.size()));
    // Offsets count from the start of the file, past the count and the table itself: two sections
    // of 10 and 6 bytes get 12 and 22.
    uint32_t at = uint32_t(4 + 4 * sections.size());
    for (const raw_bytes &s : sections) {
        w.u32(at);
        at += uint32_t(s.size());
    }
    for (const raw_bytes &s : sections)
        w.bytes(s.data(), s.size());
    return out;
}

// Appends to out without clearing it, so after a failure the sections ahead of the bad one are
// already there.
int raw_sections_split(const raw_bytes &file, std::vector<raw_bytes> *out, std::string *error) {
    byte_reader r(file.data(), file.size());
    const uint32_t count = r.u32();
    // Widened to 64 bits so that a huge count cannot wrap and pass the test.
    if (!r.ok() || uint64_t(count) * 4 > r.left()) {
        *error = "the section table does not fit the file";
        return 0;
    }
    std::vector<uint32_t> offsets;
    for (uint32_t i = 0; i < count; i++)
        offsets.push_back(r.u32());
    for (uint32_t i = 0; i < count; i++) {
        // A section ends where the next begins, the last at the end of the file. Offsets must
        // therefore not descend; two equal ones give an empty section.
        const uint64_t end = i + 1 < count ? offsets[i + 1] : file.size();
        if (offsets[i] > end || end > file.size()) {
            *error = "section " + std::to_string(i) + " lies outside the file";
            return 0;
        }
        out->emplace_back(file.begin() + offsets[i], file.begin() + long(end));
    }
    return 1;
}

raw_bytes mdl_section_bytes(const raw_mdl &model) {
    raw_bytes out;
    byte_writer w(&out);
    const size_t n = model.bones.size();
    w.u32(uint32_t(n));
    w.u32(0);
    // Parts start after three header words and 8 bytes a bone: with two bones the first part lies
    // at 28.
    uint32_t at = uint32_t(12 + 8 * n);
    w.u32(n == 0 && !model.root.empty() ? at : 0);
    for (const raw_mdl_bone &b : model.bones) {
        // Shifted by one so that the root's -1 is stored as 0.
        w.i16(int16_t(b.parent + 1));
        w.i16(b.length);
        // An empty part takes offset 0 and does not move the running position.
        w.u32(b.part.empty() ? 0 : at);
        at += uint32_t(b.part.size());
    }
    if (n == 0) w.bytes(model.root.data(), model.root.size());
    for (const raw_mdl_bone &b : model.bones)
        w.bytes(b.part.data(), b.part.size());
    return out;
}

std::vector<raw_bytes> raw_enemy_sections(const raw_enemy_file &f) {
    std::vector<raw_bytes> s{mdl_section_bytes(f.body), f.header};
    s.insert(s.end(), f.anims.begin(), f.anims.end());
    if (f.has_weapon) {
        s.insert(s.end(), f.weapon_anims.begin(), f.weapon_anims.end());
        s.push_back(mdl_section_bytes(f.weapon));
    }
    // The image data comes last here, with or without a weapon.
    s.push_back(f.tim);
    return s;
}

std::vector<raw_bytes> raw_party_sections(const raw_party_file &f) {
    std::vector<raw_bytes> s{mdl_section_bytes(f.body), f.header};
    s.insert(s.end(), f.anims.begin(), f.anims.end());
    // Without image data the list ends here, and weapon animations and weapon models are left out
    // as well.
    if (!f.has_tim) return s;
    s.insert(s.end(), f.weapon_anims.begin(), f.weapon_anims.end());
    s.push_back(f.tim);
    for (const raw_mdl &w : f.weapons)
        s.push_back(mdl_section_bytes(w));
    return s;
}
