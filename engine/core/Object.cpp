/*
 * Gives each object an id, starting at 1, and a life token; destruction clears the token's flag,
 * so Ref::Get returns null.
 */
#include "engine/core/Object.h"

#include "engine/async/Assert.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> gNextId{0};
}

Object::Object() : id_(++gNextId), token_(std::make_shared<LifeToken>()) { ENGINE_ASSERT_MAIN_THREAD(); }

Object::~Object() {
    ENGINE_ASSERT_MAIN_THREAD();
    token_->alive = false;
}

} // namespace engine
