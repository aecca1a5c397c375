#include "engine/core/Object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> gNextId{0};
}

Object::Object() : id_(++gNextId), token_(std::make_shared<LifeToken>()) {}

Object::~Object() { token_->alive = false; }

} // namespace engine
