// Registration of the stand-in routine host, so that a scene file can place it.
#include "framework/ui/QUIRoutineHost.h"

#include "engine/core/TypeRegistry.h"

BS_REGISTER_COMPONENT(QUIRoutineHost);
