// HostBridge: the interface to the host application that embeds the game. The game looks
// up a class of the host by name, reads a static object from it (the host's current
// activity) and calls that object's methods by name with boxed arguments. The host answers
// later by sending a message to a named scene object (see HostModule), on the main thread,
// between frames.
//
//   std::shared_ptr<HostClass> player = host.FindClass(kHostPlayerClass);
//   std::shared_ptr<HostObject> activity = player ? player->GetStatic("currentActivity") : nullptr;
//   if (activity) activity->Call("Pay", {6.0f, "300金币", "购买获得300金币", "gold_300"});
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

/// The host-side class that the runtime's player lives in; its static "currentActivity"
/// is the activity the game runs in.
inline constexpr const char* kHostPlayerClass = "engine.host.Player";

/// A boxed value passed to or returned by a host call. monostate is "no value" (void).
using HostValue = std::variant<std::monostate, bool, int, float, std::string>;

/// A short text of a boxed value for logs ("6.0", "\"gold_300\"").
std::string HostValueText(const HostValue& v);

/// A handle to an object that lives on the host side.
class HostObject {
public:
    virtual ~HostObject() = default;
    /// Calls the method `method` with `args`. Returns the host's result, or monostate when the
    /// method returns nothing or is unknown (the host logs why). Never throws.
    virtual HostValue Call(const std::string& method, const std::vector<HostValue>& args) = 0;
};

/// A handle to a class of the host.
class HostClass {
public:
    virtual ~HostClass() = default;
    /// The object held in the static field `field`, or nullptr.
    virtual std::shared_ptr<HostObject> GetStatic(const std::string& field) = 0;
};

/// The host application.
class HostApplication {
public:
    virtual ~HostApplication() = default;
    /// The class named `name`, or nullptr when the host has none.
    virtual std::shared_ptr<HostClass> FindClass(const std::string& name) = 0;
};

/// Implemented by components that take messages from the host. The host addresses a scene
/// object by name and a method by name; every receiver on that object is asked in turn.
class HostMessageReceiver {
public:
    /// Handles `message` sent to `method`; false when this receiver has no such method.
    virtual bool OnHostMessage(const std::string& method, const std::string& message) = 0;
    virtual ~HostMessageReceiver() = default;
};

}  // namespace engine
