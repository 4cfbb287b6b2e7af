// The host's activity and player class.
#include "engine/host/HostActivity.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
// Answers calls made by string name: the player class hands out the activity, which notes each
// call and passes "Pay" to the callback it was given. ReadPayArguments then turns the loose
// argument list into a typed request.
template <class T>
const T* Arg(const std::vector<HostValue>& args, size_t i) {
    return i < args.size() ? std::get_if<T>(&args[i]) : nullptr;
}
}  // namespace

HostValue HostActivity::Call(const std::string& method, const std::vector<HostValue>& args) {
    // This check must come before module_ and pay_ are used, since DesktopHost's callback holds a
    // plain pointer to the host.
    if (alive_.expired()) {
        Log::Warning("host: the activity's host is gone; \"" + method + "\" is dropped");
        return {};
    }
    module_->RecordCall(method);
    if (method == "login" || method == "Check") {
        Log::Info("host: " + method);
        return {};
    }
    if (method == "Pay") return pay_(args);
    Log::Warning("host: the activity has no method \"" + method + "\"");
    return {};
}

std::shared_ptr<HostObject> HostPlayerClass::GetStatic(const std::string& field) {
    if (field == "currentActivity") return activity_;
    Log::Warning("host: the player class has no static \"" + field + "\"");
    return nullptr;
}

bool ReadPayArguments(const std::vector<HostValue>& args, HostPurchaseRequest& out) {
    const float* price = Arg<float>(args, 0);
    const std::string* name = Arg<std::string>(args, 1);
    const std::string* description = Arg<std::string>(args, 2);
    const std::string* key = Arg<std::string>(args, 3);
    // Types must match exactly, as std::get_if does not convert. out is written only after all
    // four arguments pass, so a refused request leaves it unchanged.
    if (args.size() != 4 || !price || !name || !description || !key) {
        Log::Warning("host: Pay expects (price, name, description, key); the request is dropped");
        return false;
    }
    out.price = *price;
    out.name = *name;
    out.description = *description;
    out.key = *key;
    return true;
}

}  // namespace engine
