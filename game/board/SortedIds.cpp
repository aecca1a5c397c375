/*
 * Inserts without searching: the caller supplies the index that keeps order.
 */
#include "game/board/SortedIds.h"

namespace Solvane {

void InsertIdAt(std::vector<uint64_t>& ids, size_t at, uint64_t id) { ids.insert(ids.begin() + std::ptrdiff_t(at), id); }

} // namespace Solvane
