// Object identity and life tokens.
#include "engine/core/Object.h"

namespace engine {

static uint64_t g_nextId = 1;

Object::Object() : id_(g_nextId++), life_(std::make_shared<const char>(0)) {}
Object::Object(const Object&) : Object() {}
Object& Object::operator=(const Object&) {
    return *this;
}
Object::~Object() = default;

}  // namespace engine
