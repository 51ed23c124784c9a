// A number the running player module reports through its property export
// (for instance "time-pos"), read by the benchmarks beside the engine; NaN
// when the module has no such value. VIDPLAY2_MODULE names the module file.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <dlfcn.h>

inline double playerNumber(const char* name) {
    using PropertyFn = bool (*)(const char*, char*, size_t);
    static auto property = reinterpret_cast<PropertyFn>(
        dlsym(dlopen(VIDPLAY2_MODULE, RTLD_NOW | RTLD_LOCAL), "vidplay2_property"));
    char text[256];
    return property && property(name, text, sizeof text) ? std::strtod(text, nullptr) : NAN;
}
