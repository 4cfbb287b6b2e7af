// The advert service's registration, so that a scene can hold it.
#include "services/QSDKManager.h"

#include "engine/core/TypeRegistry.h"

BS_REGISTER_COMPONENT(QSDKManager);
