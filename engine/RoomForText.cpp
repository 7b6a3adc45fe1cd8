#include "engine/RoomForText.h"

namespace impaginatore {

bool HasRoomForText(Impaginatore& engine, const SurfacePtr& object) {
    // The query fails only when no line fits in the room it measures.
    int32_t lastChar = 0;
    return object ? engine.GetNextPageForObject(U"A", 1, lastChar, object)
                  : engine.GetNextPage(U"A", 1, lastChar, false);
}

}  // namespace impaginatore
