#include "resources/Resources.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE declares the registration function in the scope it is used
// in, so it must not be used inside a namespace.
static void initKvResources() {
    Q_INIT_RESOURCE(kvresources);
}

namespace kv {

void initResources() {
    initKvResources();
}

} // namespace kv
