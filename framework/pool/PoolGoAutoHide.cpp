// PoolGoAutoHide: the delayed return of a lent object to its pool.
#include "framework/pool/PoolGoAutoHide.h"

#include "engine/core/TypeRegistry.h"
#include "framework/pool/QPoolSingleton.h"

// Runs one named timer per object, which StartAutoHide sets and EndAutoHide cancels, and hands the
// object back through the pool manager when it fires.
BS_REGISTER_COMPONENT(PoolGoAutoHide);

namespace {
constexpr const char* kHideMySelf = "HideMySelf";
}

void PoolGoAutoHide::StartAutoHide(const std::string& _GoName, float _Timer) {
    // An object lent again after 2 of 3 seconds gets the full 3 from now.
    EndAutoHide();
    _goName = _GoName;
    _autoHideTimer = _Timer;
    Invoke(kHideMySelf, _Timer, [this] { HideMySelf(); });
}

void PoolGoAutoHide::EndAutoHide() {
    CancelInvoke(kHideMySelf);
}

void PoolGoAutoHide::HideMySelf() {
    QPoolSingleton::Instance()->DisSpawnGo(_goName, gameObject());
}
