/*
 * Cuts a face down to the glyphs in use by way of HarfBuzz. The tables needed are copied from the
 * face into a small font file in memory, which is then subset, and the result is handed back as
 * bytes with a map from old glyph ids to new ones. The TrueType and CFF entry points differ only
 * in the tables they gather, the flags they pass and whether they take the whole file or one
 * table.
 */
#include "pdf/FontSubset.h"

#include <hb-subset.h>

#include <memory>

#include "pdf/FontTables.h"

namespace impaginatore::host::pdf {

namespace {
constexpr uint32_t kCffVersion = 0x4F54544F;  // 'OTTO'

// The destroy function is part of the type, so the pointers below carry no state for it and
// release their HarfBuzz object on every early return.
template <typename T, void (*Destroy)(T*)>
struct Deleter {
    void operator()(T* object) const { Destroy(object); }
};
using Blob = std::unique_ptr<hb_blob_t, Deleter<hb_blob_t, hb_blob_destroy>>;
using Face = std::unique_ptr<hb_face_t, Deleter<hb_face_t, hb_face_destroy>>;
using Input =
    std::unique_ptr<hb_subset_input_t, Deleter<hb_subset_input_t, hb_subset_input_destroy>>;
using Plan = std::unique_ptr<hb_subset_plan_t, Deleter<hb_subset_plan_t, hb_subset_plan_destroy>>;

// A font file of the face's tables named by `tags` (those it has).
std::string ProgramOf(const QRawFont& face, std::initializer_list<const char*> tags,
                      uint32_t version) {
    std::vector<FontTable> tables;
    for (const char* tag : tags) {
        const QByteArray data = face.fontTable(tag);
        // A table the face lacks is left out of the directory rather than written with no bytes.
        if (!data.isEmpty())
            tables.push_back({{tag[0], tag[1], tag[2], tag[3]},
                              std::string(data.constData(), static_cast<size_t>(data.size()))});
    }
    return AssembleTrueType(std::move(tables), version);
}

SubsetProgram Subset(const std::string& program, const std::vector<bool>& used, unsigned flags,
                     hb_tag_t table) {
    SubsetProgram subset;
    // The blob refers to the bytes of `program` without copying them, so the string must outlive
    // the face and the plan made from it; both callers hold it in a local until this returns.
    const Blob blob(hb_blob_create(program.data(), static_cast<unsigned>(program.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    const Face face(hb_face_create(blob.get(), 0));
    const Input input(hb_subset_input_create_or_fail());
    if (!input)
        return subset;
    // The set belongs to the input and must not be destroyed here.
    hb_set_t* glyphs = hb_subset_input_glyph_set(input.get());
    hb_set_add(glyphs, 0);
    for (uint32_t g = 0; g < used.size(); ++g) {
        if (used[g])
            hb_set_add(glyphs, g);
    }
    // Kept: .notdef's outline, the box drawn for characters no face has. Dropped: hinting.
    hb_subset_input_set_flags(input.get(),
                              flags | HB_SUBSET_FLAGS_NO_HINTING | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    const Plan plan(hb_subset_plan_create_or_fail(face.get(), input.get()));
    if (!plan)
        return subset;
    const hb_map_t* oldToNew = hb_subset_plan_old_to_new_glyph_mapping(plan.get());
    // Glyphs not in `used` stay at 0, even components the subsetter adds by itself. With glyphs 3
    // and 7 used, neither having components, the default flags give 3 -> 1 and 7 -> 2, while
    // retained ids give 3 -> 3 and 7 -> 7.
    subset.oldToNew.assign(used.size(), 0);
    for (uint32_t g = 0; g < used.size(); ++g) {
        const hb_codepoint_t mapped = hb_map_get(oldToNew, g);
        if (used[g] && mapped != HB_MAP_VALUE_INVALID)
            subset.oldToNew[g] = mapped;
    }
    const Face result(hb_subset_plan_execute_or_fail(plan.get()));
    // The map is already filled at this point, so failure shows only in `data` being empty.
    if (!result)
        return subset;
    const Blob bytes(table == 0 ? hb_face_reference_blob(result.get())
                                : hb_face_reference_table(result.get(), table));
    unsigned length = 0;
    const char* data = hb_blob_get_data(bytes.get(), &length);
    if (data && length > 0)
        subset.data.assign(data, length);
    return subset;
}
}  // namespace

SubsetProgram SubsetTrueType(const QRawFont& face, const std::vector<bool>& used) {
    const std::string program =
        ProgramOf(face, {"glyf", "head", "hhea", "hmtx", "loca", "maxp"}, 0x00010000);
    return Subset(program, used, HB_SUBSET_FLAGS_DEFAULT, 0);
}

SubsetProgram SubsetCff(const QRawFont& face, const std::vector<bool>& used, bool keepGlyphIds) {
    const std::string program =
        ProgramOf(face, {"CFF ", "head", "hhea", "hmtx", "maxp"}, kCffVersion);
    return Subset(program, used,
                  keepGlyphIds ? HB_SUBSET_FLAGS_RETAIN_GIDS : HB_SUBSET_FLAGS_DEFAULT,
                  HB_TAG('C', 'F', 'F', ' '));
}

}  // namespace impaginatore::host::pdf
