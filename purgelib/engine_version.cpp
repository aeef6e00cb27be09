// The engine's own version, set by the build from the project's version.
#include "purgelib.h"

extern "C" int32_t qn_engine_version(void)
{
    return QN_ENGINE_VERSION_MAJOR * 10000 + QN_ENGINE_VERSION_MINOR * 100 + QN_ENGINE_VERSION_PATCH;
}
